// The Razur store's roads (rewards account, signed-in legacy player, the device), the store
// catalogue cache and the artwork cache's leftovers.

#include "app/core/preferences.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "tests/arcade/arcade_store_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadeCosmetic;
using arcade::DodarAderur;
using arcade::RazurStore;
using test::StoreArcade;

namespace {

// Every purchase the rewards account handles for this learner is posted to this one path, so
// counting its requests shows how many commands were sent, including those whose answer was lost.
const QString kCommands = QStringLiteral("/students/ana/rewards/commands");

} // namespace

// The first purchase runs to the end and gives the count of one that the refusals must not change.
// Look 2 costs 2 Razur, and balances are kept in thousandths: 4000 units minus 2000 leaves 2000.
TEST(RazurStoreRewardsRoad, BuysStoreLooksOnlyWhileTheStoreOffersThem) {
    StoreArcade a;
    a.sync();
    RazurStore store = a.store();
    const DodarAderur after = test::runTask(store.purchaseProduct(a.look(2, 2)));
    EXPECT_TRUE(after.owns(a.look(2, 2)));
    EXPECT_EQ(after.balanceUnits(), 2000);

    // Look 3 is refused for two separate reasons: one copy is marked as no longer offered, as a
    // look read from the catalogue cache is, and the other can only be unlocked. Both are set on
    // the item passed in, not on the server.
    ArcadeCosmetic cached = a.look(3, 9);
    cached.available = false;
    ArcadeCosmetic discovery = a.look(3, 9);
    discovery.acquisitionMode = QStringLiteral("UNLOCK_ONLY");
    // QCoro tasks start as soon as they are called, so all four attempts begin while this array is
    // being filled; the loop below only collects their outcomes. The failure column is a part of
    // the expected message, which is why "itemId" alone is enough for the last row.
    struct {
        const char* name;
        QCoro::Task<DodarAderur> task;
        QString failure;
    } cases[] = {
        {"a cached look", store.purchaseProduct(cached), RazurStore::kRefreshBeforeBuying},
        {"a discovery", store.purchaseProduct(discovery), RazurStore::kEarnedThroughDiscovery},
        {"a crew avatar", store.purchase(QStringLiteral("lumarok_reze")),
         RazurStore::kExploreToEarn},
        {"an id that is not built in", store.purchase(QStringLiteral("store_x")),
         QStringLiteral("itemId")},
    };
    // The loop variable is a non-const reference because a task can only be moved, and moving it
    // out empties the row. The name is read afterwards and is still intact.
    for (auto& c : cases)
        EXPECT_TRUE(StoreArcade::failureOf(std::move(c.task)).contains(c.failure)) << c.name;
    // One command and one journal entry belong to the purchase of look 2. The four refusals left
    // neither behind, so they were decided before anything was recorded or applied.
    EXPECT_EQ(a.fake.server().appliedCommands(), 1);
    EXPECT_EQ(a.journal(), u"done");
}

TEST(RazurStoreRewardsRoad, TheSameChoiceSharesOneCommandAndAnotherIsRefused) {
    StoreArcade a;
    a.sync();
    RazurStore store = a.store();
    // Holding the answers back keeps the first command open while the next two calls are made.
    // With an immediate answer the calls could run one after another and the sharing would not be
    // tested.
    a.fake.delayAnswers(300);
    // All three tasks are started before any is awaited. The second repeats the item and price of
    // the first and joins it; the third names another look and has to be turned away.
    auto first = store.purchaseProduct(a.look(2, 2));
    auto same = store.purchaseProduct(a.look(2, 2));
    auto other = store.purchaseProduct(a.look(3, 9));
    EXPECT_EQ(StoreArcade::failureOf(std::move(other)),
              QStringLiteral("Your previous store choice is still being confirmed."));
    const DodarAderur one = test::runTask(std::move(first));
    const DodarAderur two = test::runTask(std::move(same));
    // Both callers receive a wallet that owns the look, although only one request was posted and
    // the journal holds a single entry.
    EXPECT_TRUE(one.owns(a.look(2, 2)) && two.owns(a.look(2, 2)));
    EXPECT_EQ(a.fake.requestsTo(kCommands).size(), 1);
    EXPECT_EQ(a.journal(), u"done");
}

TEST(RazurStoreRewardsRoad, ACrashBetweenSendAndStoreResendsTheSameEvent) {
    StoreArcade a;
    a.sync();
    // From here the answers to the store's requests are lost, so the device cannot tell whether
    // the purchase was applied. That is why the journal entry must stay pending: marking it as
    // rejected could hide a look that has been paid for.
    a.fake.loseAnswers(100);
    EXPECT_EQ(StoreArcade::failureOf(a.store().purchaseProduct(a.look(2, 2))),
              arcade::ArcadeCloudService::kCouldNotConnect);
    a.fake.loseAnswers(0);
    EXPECT_EQ(a.journal(), u"pending");

    // A new run: the open purchase goes first with its event id, the new choice is refused.
    a.service = a.make();
    // Asking for look 3 first settles the open purchase of look 2. The new choice is then refused
    // even though the confirmation succeeded, because the balance the learner chose by is out of
    // date.
    EXPECT_EQ(StoreArcade::failureOf(a.store().purchaseProduct(a.look(3, 9))),
              QStringLiteral("Your previous store choice is confirmed. Review your wallet before "
                             "choosing another item."));
    const auto posts = a.fake.requestsTo(kCommands);
    // At least one post came from the run that lost its answers and one from the new run; how
    // often a run retries is left open. Without this assertion an empty list would pass the loop
    // unnoticed.
    ASSERT_GE(posts.size(), 2);
    for (const auto& post : posts) {
        // The event id is what makes resending harmless: the server sees the repeats as one
        // command. A fresh id for each attempt could charge the learner twice.
        EXPECT_EQ(post.json()["eventId"], posts.first().json()["eventId"]);
        EXPECT_EQ(post.json()["itemId"], test::storeItemId(2));
    }
    // Several posts, one applied command: 4000 units minus 2000 for look 2 leaves 2000. Look 3, at
    // 9 Razur, was never charged.
    EXPECT_EQ(a.fake.server().appliedCommands(), 1);
    EXPECT_EQ(a.balance(), 2000);
    EXPECT_EQ(a.journal(), u"done");
}

TEST(RazurStoreRewardsRoad, PriceChangesOwnedLooksAndShortBalances) {
    StoreArcade a;
    a.sync();
    RazurStore store = a.store();
    // The server now asks 8 while the learner still holds an offer of 9. The purchase is refused
    // even though the new price is lower, since the command carries the price the learner saw.
    a.fake.server().setPrice(test::storeItemId(3), 8);
    EXPECT_EQ(StoreArcade::failureOf(store.purchaseProduct(a.look(3, 9))),
              QStringLiteral("The price changed. Refresh the store before buying; no Razur was "
                             "spent."));
    EXPECT_EQ(a.journal(), u"rejected:REWARDS_PRICE_CHANGED");
    // The next attempt is a new command at the new price; 4 Razur do not cover it, and the
    // refreshed account is stored all the same.
    EXPECT_EQ(StoreArcade::failureOf(store.purchaseProduct(a.look(3, 8))),
              QStringLiteral("You need more Razur for this look. Your balance has been "
                             "refreshed."));
    // Entries are listed in order. The second attempt ends as "done" although nothing was bought,
    // because the server gave a final answer and the account that came with it was stored.
    EXPECT_EQ(a.journal(), u"rejected:REWARDS_PRICE_CHANGED,done");
    EXPECT_EQ(a.balance(), 4000);
    // Bought before: "already_owned" is a success and costs nothing.
    const DodarAderur owned = test::runTask(store.purchaseProduct(a.look(1, 1)));
    // Look 1 costs 1 Razur, yet the balance stays at 4000 units. The count of applied commands
    // covers all three attempts of this test, so a repeat of an owned look does not count as
    // applied either.
    EXPECT_EQ(owned.balanceUnits(), 4000);
    EXPECT_EQ(a.fake.server().appliedCommands(), 0);
}

namespace {

// Writes the row straight into the table, past the store and its checks, so that a test can start
// from any earnings or purchases. The JSON is stored exactly as given, including odd types.
void legacyRecord(StoreArcade& a, const QString& slug, const QString& game, const char* json) {
    a.tmp.exec(QStringLiteral("INSERT OR REPLACE INTO arcade_game_progress (student_slug, "
                              "game_id, data_json) VALUES (?, ?, ?)"),
               {slug, game, QString::fromUtf8(json)});
}

// Returns the stored text unparsed. The tests compare it as a whole, so a rewrite that only
// changed a time or the worn look would also be noticed.
QString cosmeticsOf(StoreArcade& a, const QString& slug) {
    return a.tmp
        .value(QStringLiteral("SELECT data_json FROM arcade_game_progress WHERE student_slug = ? "
                              "AND game_id = 'arcade_cosmetics'"),
               {slug})
        .toString();
}

} // namespace

TEST(RazurStoreDeviceRoad, GuestsAndFamilyPlayersBuyOnTheDevice) {
    StoreArcade a;
    const QString guest = QStringLiteral("arcade_guest");
    legacyRecord(a, guest, QStringLiteral("memory_match"), R"({"total_xp": 3})");
    // The points are text here and a number in the record above, and both count: 3 + 2 gives the
    // balance of 5 that the test reads after taking the free title.
    legacyRecord(a, guest, QStringLiteral("hangman"), R"({"total_xp": "2"})");
    // A blank slug is the guest; a guest buys on the device even while someone is signed in.
    RazurStore store = a.store(QStringLiteral("  "));
    EXPECT_EQ(store.slug(), guest);
    // Taken before the failing purchase. The frame costs 80 and the guest has 5, so the attempt
    // must throw and leave the record exactly as it was.
    const QString untouched = cosmeticsOf(a, guest);
    EXPECT_THROW(test::runTask(store.purchase(QStringLiteral("frame_orbit"))),
                 arcade::NotEnoughRazur);
    EXPECT_EQ(cosmeticsOf(a, guest), untouched);
    // Free looks are always owned: nothing to write.
    EXPECT_EQ(test::runTask(store.purchase(QStringLiteral("title_cadet"))).balance(), 5);
    EXPECT_FALSE(cosmeticsOf(a, guest).contains(QStringLiteral("title_cadet")));

    // Earnings rise to 3 + 2 + 95 = 100, and the frame takes 80, which leaves 20. The balance is
    // worked out from earnings and purchases, so no stored total has to be adjusted here.
    legacyRecord(a, guest, QStringLiteral("spelling_bee"), R"({"total_xp": 95})");
    const DodarAderur bought = test::runTask(store.purchase(QStringLiteral("frame_orbit")));
    EXPECT_EQ(bought.balance(), 20);
    // Buying a look on the device also puts it on; no separate call to equip is needed.
    EXPECT_EQ(bought.selected(arcade::CosmeticKind::frame).id, u"frame_orbit");
    const QString record = cosmeticsOf(a, guest);
    // The price paid is kept with the purchase. The pattern stops at the opening quote of the
    // time, as its value differs from run to run.
    EXPECT_TRUE(record.contains(QStringLiteral(R"("frame_orbit":{"price":80,"purchased_at":")")))
        << record.toStdString();
    // Bought again: the record stays as it was.
    test::runTask(store.equip(QStringLiteral("frame_classic")));
    // Read while the classic frame is worn. The repeated purchase must leave this text alone, so
    // it neither charges again nor puts the orbit frame back on.
    const QString worn = cosmeticsOf(a, guest);
    test::runTask(store.purchase(QStringLiteral("frame_orbit")));
    EXPECT_EQ(cosmeticsOf(a, guest), worn);

    // Without a session a family player buys on the device; a school learner cannot, and nor can
    // a family player bound to the cloud.
    a.token.clear();
    const QString family = QStringLiteral("arcade_player:7");
    // This player has no game records, so the 100 in the cosmetics record itself must count as
    // earnings for the purchase below to succeed.
    legacyRecord(a, family, QStringLiteral("arcade_cosmetics"), R"({"lessonEarned": 100})");
    EXPECT_TRUE(test::runTask(a.store(family).purchase(QStringLiteral("title_moon")))
                    .owns(arcade::cosmeticById(QStringLiteral("title_moon"))));
    EXPECT_EQ(StoreArcade::failureOf(a.store(QStringLiteral("pieter")).purchase("frame_orbit")),
              RazurStore::kSignInToSpend);
    // The binding table has to exist before the row can be inserted, hence this step first. The
    // row then turns the same player that has just bought on the device into one that must sign
    // in.
    test::runTask(a.service->cloudDatabase().ensureArcadeCloudTables());
    a.tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_bindings (student_slug, owner_key, "
                              "remote_id, remote_revision) VALUES (?, 'parent:u1', 'r1', 0)"),
               {family});
    EXPECT_EQ(StoreArcade::failureOf(a.store(family).purchase("frame_orbit")),
              RazurStore::kSignInToSpend);
}

// The device's own figures are the learner's for the guest and without a session; a signed-in
// learner's are known only once the rewards account has reached the device.
TEST(RazurStoreDeviceRoad, KnowsTheBalanceOnlyWhereTheDeviceHoldsIt) {
    StoreArcade a;
    EXPECT_TRUE(test::runTask(a.store(QStringLiteral("arcade_guest")).knowsBalance()));
    // The store still answers a read with "0" in this state, so a caller has to ask knowsBalance
    // before showing the figure as the learner's own.
    EXPECT_FALSE(test::runTask(a.store().knowsBalance())) << "signed in, no account yet";
    EXPECT_EQ(test::runTask(a.store().read()).formattedBalance(), u"0")
        << "the shared read keeps its local figure";
    // The token is kept so that the very same session can return after the signed-out check.
    // Nothing else changes between the two answers for this learner, so the difference comes from
    // the session alone.
    const QString token = a.token;
    a.token.clear();
    EXPECT_TRUE(test::runTask(a.store().knowsBalance())) << "no session";
    a.token = token;
    a.sync();
    EXPECT_TRUE(test::runTask(a.store().knowsBalance())) << "the account is on the device";
}

TEST(RazurStoreDeviceRoad, ALegacyChangeIsRefusedOnceARewardsAccountAppears) {
    StoreArcade a;
    // Signed out, a school learner changes its look on the device.
    const QString token = a.token;
    a.token.clear();
    // The record holds a purchase but no earnings. Equipping works all the same, as it needs
    // ownership and not a balance.
    legacyRecord(a, QStringLiteral("ana"), QStringLiteral("arcade_cosmetics"),
                 R"({"purchases": {"frame_orbit": {"price": 80}}})");
    EXPECT_EQ(test::runTask(a.store().equip(QStringLiteral("frame_orbit")))
                  .selected(arcade::CosmeticKind::frame)
                  .id,
              u"frame_orbit");
    // Read after the equip, so it holds both the purchase and the chosen frame. Everything that
    // follows must leave this text unchanged.
    const QString before = cosmeticsOf(a, QStringLiteral("ana"));

    // The learner's rewards account appears: the legacy record is kept and never changed.
    a.token = token;
    a.sync();
    // The built-in look now goes through the rewards account, which does not sell it.
    EXPECT_EQ(StoreArcade::failureOf(a.store().purchase(QStringLiteral("frame_nebula"))),
              QStringLiteral("This cosmetic is currently unavailable. No Razur was spent."));
    // The change function returns the record as it is, and the write is still refused. The
    // database helper therefore guards the record itself, whatever the change, and does not rely
    // on the store taking the other road.
    EXPECT_THROW(test::runTask(a.tmp.helper().updateGameProgress(QStringLiteral("ana"),
                                                                 QStringLiteral("arcade_cosmetics"),
                                                                 [](const Json& r) { return r; })),
                 std::exception);
    EXPECT_EQ(cosmeticsOf(a, QStringLiteral("ana")), before);
}

TEST(RazurStoreOnlineRoad, ASignedInLegacyPlayerBuysOnItsCloudPlayer) {
    StoreArcade a;
    // The 200 points sit on the server's player and the device has no record for maya, so a
    // purchase that stayed on the device would find nothing to spend.
    a.fake.server().addStudentPlayer("t1", "maya", Json{{"gameXp", 200}});
    const DodarAderur wallet =
        test::runTask(a.store(QStringLiteral("maya")).purchase(QStringLiteral("frame_orbit")));
    const auto posts = a.fake.http().requests();
    // The service may send other requests around the purchase, so only the cosmetics ones are
    // kept. There must be exactly one, with equipOnly false: a purchase that also wears the look,
    // not a purchase followed by an equip.
    QList<Json> choices;
    for (const auto& r : posts)
        if (r.path.endsWith(QStringLiteral("/cosmetics")))
            choices << r.json();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first(), (Json{{"itemId", "frame_orbit"}, {"equipOnly", false}}));
    EXPECT_TRUE(wallet.owns(arcade::cosmeticById(QStringLiteral("frame_orbit"))));
    EXPECT_EQ(wallet.selected(arcade::CosmeticKind::frame).id, u"frame_orbit");
}

// ---- the catalogue cache -----------------------------------------------------------------------

TEST(StoreCatalogueCache, KeepsTheLastCatalogueOfEachScopeAndPlayerAsNotOffered) {
    StoreArcade a;
    // The cache asks for the gateway through a function that refers to this variable, so assigning
    // to it later moves the same cache to another back-end without building a new one.
    QString gateway = QStringLiteral("https://gateway.example");
    arcade::StoreCatalogueCache cache(a.tmp.helper(), [&gateway] { return gateway; });
    const QString scope = QStringLiteral(R"(["u1","t1","c1"])");
    const Json rules = Json::array({Json{{"rewardId", test::storeItemId(2)},
                                         {"active", true},
                                         {"xp", 50},
                                         {"title", "Found"},
                                         {"description", "A find."}}});
    QList<ArcadeCosmetic> looks;
    for (int n = 1; n <= 3; ++n)
        looks << a.look(n, n);
    test::runTask(cache.write(scope, "ana", arcade::StoreCatalogue(looks, rules)));

    const arcade::StoreCatalogue read = test::runTask(cache.read(scope, "ana"));
    ASSERT_EQ(read.size(), 3);
    // The looks were on offer when written but come back as not available. A cached catalogue can
    // be shown, but a purchase from it is refused until the store has been refreshed.
    for (const ArcadeCosmetic& look : read)
        EXPECT_FALSE(look.available) << look.id.toStdString();
    // Compares the complete JSON of the third look, so a field lost in storage shows up.
    // Availability is the one difference allowed.
    EXPECT_EQ(read.at(2).toStoreJson().dump(), [&] {
        ArcadeCosmetic expected = looks.at(2);
        expected.available = false;
        return expected.toStoreJson().dump();
    }());
    ASSERT_TRUE(read.discoveryRules());
    EXPECT_EQ(*read.discoveryRules(), rules);
    // Another player, scope or gateway has its own entry.
    EXPECT_TRUE(test::runTask(cache.read(scope, "ben")).isEmpty());
    EXPECT_TRUE(test::runTask(cache.read(QStringLiteral(R"(["u2","t1","c1"])"), "ana")).isEmpty());
    gateway = QStringLiteral("https://other.example");
    EXPECT_TRUE(test::runTask(cache.read(scope, "ana")).isEmpty());
    gateway = QStringLiteral("https://gateway.example");
    // Fixes the form of the key: the prefix plus the SHA-256, in hex, of a compact JSON array of
    // gateway, scope and player. The scope is JSON text itself and goes in as a string, hence the
    // escaped quotes. Any change here would orphan the entries already stored.
    EXPECT_EQ(
        arcade::StoreCatalogueCache::keyFor(gateway, scope, "ana"),
        QStringLiteral("store_catalogue_v1_") +
            QString::fromLatin1(
                QCryptographicHash::hash(
                    QByteArray(R"(["https://gateway.example","[\"u1\",\"t1\",\"c1\"]","ana"])"),
                    QCryptographicHash::Sha256)
                    .toHex()));

    // A shorter plain list replaces the entry whole and carries no rules.
    test::runTask(cache.write(scope, "ana", QList<ArcadeCosmetic>{looks.at(0)}));
    const arcade::StoreCatalogue shorter = test::runTask(cache.read(scope, "ana"));
    ASSERT_EQ(shorter.size(), 1);
    EXPECT_FALSE(shorter.discoveryRules());

    // Beyond the limits nothing is written and the entry stays.
    QList<ArcadeCosmetic> many;
    // 501 looks are one too many, and the list is refused whole instead of being cut to 500. The
    // single look written before is still there.
    for (int n = 1; n <= 501; ++n)
        many << a.look(n, 1);
    test::runTask(cache.write(scope, "ana", many));
    EXPECT_EQ(test::runTask(cache.read(scope, "ana")).size(), 1);
    many.removeLast();
    // 500 looks with 500 characters of description each come to 250,000 characters and are still
    // accepted, so this list becomes the entry that the next write must not replace.
    for (ArcadeCosmetic& look : many)
        look.description = QString(500, QLatin1Char('d'));
    test::runTask(cache.write(scope, "ana", many));
    EXPECT_EQ(test::runTask(cache.read(scope, "ana")).size(), 500);
    // Now the number of looks is allowed but the size is not: 500 times 4000 characters is
    // 2,000,000 for the artwork alone.
    for (ArcadeCosmetic& look : many)
        look.artwork = Json{{"note", std::string(4000, 'x')}};
    test::runTask(cache.write(scope, "ana", many));
    EXPECT_EQ(test::runTask(cache.read(scope, "ana")).size(), 500);
    // The count is 500 for both the old and the refused list, so only the missing artwork proves
    // that the old entry stayed.
    EXPECT_FALSE(test::runTask(cache.read(scope, "ana")).at(0).artwork);

    // One look that no longer reads makes the whole entry unusable.
    a.tmp.exec(QStringLiteral("UPDATE arcade_document_entries SET body = '{\"id\":\"x\"}' WHERE "
                              "entry_key = '007'"));
    // One row of the 500 was damaged. The reader returns nothing rather than 499 looks, so a
    // catalogue with gaps is never shown as complete.
    EXPECT_TRUE(test::runTask(cache.read(scope, "ana")).isEmpty());
}

// ---- the artwork cache's leftovers
// ---------------------------------------------------------------

TEST(StoreAssetCacheLeftovers, TemporaryFilesOfEarlierRunsGoWhenTheFolderIsFirstUsed) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("store-artwork-v1"));
    QDir().mkpath(folder);
    const auto leave = [&](const QString& name) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(1000, 'x'));
    };
    // Three kinds of file: a temporary one with a number far below this run's start, a temporary
    // one with no number, and a finished picture. Only the first two may go.
    leave(QStringLiteral("aa.png.1000.part"));
    leave(QStringLiteral("bb.png.part"));
    leave(QStringLiteral("cc.png"));
    test::FakeHttpServer origin;
    arcade::StoreAssetCache::Options o;
    o.folder = folder;
    o.gateway = QUrl(origin.baseUrl());
    o.transport = std::make_shared<http::HttpTransport>();
    // The start time is read from the cache below, so the file of this run can only be named once
    // the cache exists. It is written after construction and before first use, when the clearing
    // takes place.
    arcade::StoreAssetCache cache(o);
    // One written by this run stays.
    leave(QStringLiteral("dd.png.") + QString::number(cache.startedMicros() + 5) +
          QStringLiteral(".part"));
    const QString artwork = origin.baseUrl() + QStringLiteral("/store/assets/") +
                            QString(64, QLatin1Char('a')) + QStringLiteral(".png");
    // The origin has been given no such picture, so nothing is resolved. The call matters because
    // it is the first use of the folder, and the clearing happens even though the fetch fails.
    EXPECT_FALSE(test::runTask(cache.resolve(artwork)));
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("cc.png"),
                           QStringLiteral("dd.png.") + QString::number(cache.startedMicros() + 5) +
                               QStringLiteral(".part")}));
}
