/*
 * Checks the reward galaxy at three levels: the pure function that turns a RewardGalaxyTileInput
 * into ordered tiles, the RewardGalaxy widget that shows them, and the JSON reader for the home
 * answer. Small builder functions make rewards, store items and wallets, so a table row states
 * just the value that matters to its case. The widget tests share a fixture that owns the window
 * and records sent family requests. They drive the interface through object names: click a tile
 * button, answer the dialog, then wait for the galaxy to stop being busy. Renaming a widget object
 * therefore breaks these tests even when behaviour is unchanged.
 */
#include "app/features/family_presentation/reward_galaxy_tiles.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/reward_galaxy.h"
#include "app/services/scope_changes.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using arcade::ArcadeCosmetic;
using arcade::DodarAderur;

// Builds one family reward row as JSON. The title is derived from the id, so id "f0" gives "Reward
// f0", which the dialog test expects word for word.
Json galaxyReward(const QString& id, qint64 stars, const char* status = "AVAILABLE") {
    return Json{{"id", json::toStd(id)},
                {"title", json::toStd(QStringLiteral("Reward ") + id)},
                {"stars", stars},
                {"status", status},
                {"visualId", "reward_ice_cream"}};
}

// Leaves availability at its default, so a test that needs an unavailable item must clear the flag
// itself.
ArcadeCosmetic galaxyItem(const QString& id, qint64 price, bool server = true) {
    ArcadeCosmetic c;
    c.id = id;
    c.name = QStringLiteral("Look ") + id;
    c.kind = arcade::CosmeticKind::frame;
    c.price = price;
    c.serverItem = server;
    return c;
}

// Builds a wallet whose balance is given in units, not in the prices of store items: the button
// table shows that price 5 needs 5000 units. Owned ids become purchase entries with price 0, since
// ownership is what the tests look at and not what was paid.
DodarAderur galaxyWallet(qint64 balanceUnits, bool purchase = true, bool equip = true,
                         QStringList owned = {}, QList<ArcadeCosmetic> store = {}) {
    DodarAderur::Fields f;
    // Earned minus spent equals the balance, so the three figures agree with one another.
    f.accountEarnedUnits = balanceUnits;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = balanceUnits;
    f.usesRewardAccount = true;
    f.canPurchase = purchase;
    f.canEquip = equip;
    for (const QString& id : owned)
        f.purchases[json::toStd(id)] = Json{{"price", 0}};
    f.storeItems = std::move(store);
    return DodarAderur(f);
}

// Strips the key prefix to leave bare ids that can be joined and compared as one string.
// "galaxy-family-" has 14 characters and the prefix of the other tiles has 13, so changing either
// prefix means changing these numbers.
QStringList galaxyKeys(const QList<RewardGalaxyTile>& tiles) {
    QStringList out;
    for (const auto& t : tiles)
        out << t.key.mid(t.family ? 14 : 13);
    return out;
}

// The result points into the given list, so that list must outlive it. Passing a temporary works
// only when the pointer is used within the same full expression. Returns null when no tile has the
// id.
const RewardGalaxyTile* galaxyTile(const QList<RewardGalaxyTile>& tiles, const QString& id) {
    for (const auto& t : tiles)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Family and store tiles alternate while both last, then the longer list runs on: three family
// rewards and five store items give f1,r1,f2,r2,f3,r3 and then r4,r5. Within each group the input
// order is kept.
TEST(RewardGalaxyTiles, OrderAndFilters) {
    RewardGalaxyTileInput in;
    in.canAct = true;
    in.zovuBalance = 50;
    for (const char* id : {"f1", "f2", "f3"})
        in.familyRewards << galaxyReward(QString::fromLatin1(id), 5);
    // Three entries must appear under no filter: this archived reward, the unavailable item, and
    // "avatar_fox", which is built just like the shown items and so is dropped because of its id.
    in.familyRewards << galaxyReward(QStringLiteral("archived"), 5, "ARCHIVED");
    for (const char* id : {"r1", "r2", "r3", "r4", "r5"})
        in.storeItems << galaxyItem(QString::fromLatin1(id), 3);
    ArcadeCosmetic unavailable = galaxyItem(QStringLiteral("gone"), 3);
    unavailable.available = false;
    in.storeItems << unavailable << galaxyItem(QStringLiteral("avatar_fox"), 3);
    struct Row {
        const char* filter;
        const char* order;
    };
    for (const Row row : {Row{"All", "f1,r1,f2,r2,f3,r3,r4,r5"}, Row{"Family", "f1,f2,f3"},
                          Row{"Tessaly", "r1,r2,r3,r4,r5"}}) {
        SCOPED_TRACE(row.filter);
        in.filter = QString::fromLatin1(row.filter);
        EXPECT_EQ(galaxyKeys(rewardGalaxyTiles(in)).join(u','), QString::fromLatin1(row.order));
    }
}

TEST(RewardGalaxyTiles, ButtonsFollowBalancesRequestsAndTheWallet) {
    struct Row {
        const char* name;
        // An empty balance means unknown, which is not the same as zero: the label then asks for a
        // check instead of counting missing Raviz.
        std::optional<qint64> zovu;
        bool requested;
        std::optional<DodarAderur> wallet;
        QString id;
        const char* label;
        bool enabled;
        const char* source;
    };
    const QString price5 = QStringLiteral("price5");
    const QString owned = QStringLiteral("owned");
    // The rows sit on both sides of each limit. A cost of 10 with a balance of 7 leaves 3 to earn,
    // while exactly 10 is enough. A pending request wins over a balance of 100. For an owned item
    // the price of 400 no longer counts: it can be used with 0 units and no purchase right, yet
    // stays disabled with 900000 units when the wallet may not equip.
    const Row rows[] = {
        {"10 Raviz with 7", 7, false, std::nullopt, "f10", "3 more Raviz", false,
         "From your parent"},
        {"10 Raviz with 10", 10, false, std::nullopt, "f10", "Ask for it", true,
         "From your parent"},
        {"no known balance", std::nullopt, false, std::nullopt, "f10", "Check Raviz online", false,
         "From your parent"},
        {"a requested reward", 100, true, std::nullopt, "f10", "Request sent", false,
         "Waiting for parent approval"},
        {"price 5 with 4,999 units", 0, false, galaxyWallet(4999), price5, "Get it", false,
         "Tessaly"},
        {"price 5 with 5,000 units", 0, false, galaxyWallet(5000), price5, "Get it", true,
         "Tessaly"},
        {"5,000 units but no purchases", 0, false, galaxyWallet(5000, false), price5, "Get it",
         false, "Tessaly"},
        {"an owned item may be used", 0, false, galaxyWallet(0, false, true, {owned}), owned,
         "Use it", true, "Tessaly"},
        {"an owned item the wallet may not equip", 0, false,
         galaxyWallet(900000, true, false, {owned}), owned, "Use it", false, "Tessaly"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh input for each row keeps the flags changed at the end of the loop from leaking
        // into the next case.
        RewardGalaxyTileInput in;
        in.canAct = true;
        in.canChooseRazur = true;
        in.zovuBalance = row.zovu;
        in.wallet = row.wallet;
        in.familyRewards << galaxyReward(QStringLiteral("f10"), 10);
        if (row.requested)
            in.requestedRewardIds.insert(QStringLiteral("f10"));
        in.storeItems << galaxyItem(price5, 5) << galaxyItem(owned, 400);
        // Kept in a named variable because the tile pointer below refers into it.
        const auto tiles = rewardGalaxyTiles(in);
        const RewardGalaxyTile* t = galaxyTile(tiles, row.id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->label, QString::fromUtf8(row.label));
        EXPECT_EQ(t->enabled, row.enabled);
        EXPECT_EQ(t->source, QString::fromUtf8(row.source));
        // Nothing is enabled while the owner forbids actions or one is being sent.
        in.canAct = false;
        EXPECT_FALSE(galaxyTile(rewardGalaxyTiles(in), row.id)->enabled);
        // Restored so that the busy flag alone must disable the button in the next check.
        in.canAct = true;
        in.busy = true;
        EXPECT_FALSE(galaxyTile(rewardGalaxyTiles(in), row.id)->enabled);
    }
}

TEST(RewardGalaxyTiles, AStoreItemTakesItsCatalogueItemsPlace) {
    RewardGalaxyTileInput in;
    ArcadeCosmetic mine = galaxyItem(QStringLiteral("frame_orbit"), 80, true);
    mine.name = QStringLiteral("Store orbit");
    in.wallet = galaxyWallet(0);
    // With no store items the result is the built-in catalogue, which gives the position and the
    // size to compare against.
    const auto before = galaxyRazurItems(in.wallet, {});
    qsizetype place = -1;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i].id == u"frame_orbit")
            place = i;
    // Stops the test if the catalogue has no such item, before -1 could be used as an index.
    ASSERT_GE(place, 0);
    const auto merged = galaxyRazurItems(in.wallet, {mine});
    // An equal size shows that the store item replaced the entry with the same id and was not
    // appended beside it.
    ASSERT_EQ(merged.size(), before.size());
    EXPECT_EQ(merged[place].name, QStringLiteral("Store orbit"));
    for (const auto& item : merged)
        EXPECT_FALSE(arcade::retiredAvatar(item));
}

class RewardGalaxyWidgetTest : public test::ProcessStateFixture {
protected:
    std::unique_ptr<test::Components> components = std::make_unique<test::Components>();
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt parenting, so this pointer is valid only while that window
    // exists.
    RewardGalaxy* galaxy = nullptr;
    QList<Json> requested;

    // The window goes first, while the services and the request list that its callbacks use are
    // still alive. Member destruction alone would not do this, because the list is declared after
    // the window and would be destroyed before it.
    void TearDown() override {
        window.reset();
        ProcessStateFixture::TearDown();
    }

    // Calling this again replaces the window and deletes the previous galaxy with it, so pointers
    // to earlier widgets must not be kept.
    RewardGalaxy* open(RewardGalaxyInput in, int width = 900) {
        window = std::make_unique<QWidget>();
        window->resize(width, 720);
        auto* box = new QVBoxLayout(window.get());
        galaxy = new RewardGalaxy(components->services(), std::move(in), window.get());
        box->addWidget(galaxy);
        window->show();
        test::pump(20);
        return galaxy;
    }
    // Returns null when the button is absent, which tests also use to prove that it has gone.
    QPushButton* button(const QString& name) const { return galaxy->findChild<QPushButton*>(name); }
    // Tile buttons share one object name, so the tile is found by its key first and the search
    // continues inside it.
    QPushButton* tileButton(const QString& key) const {
        QWidget* tile = galaxy->findChild<QWidget*>(key);
        return tile ? tile->findChild<QPushButton*>(QStringLiteral("galaxy-tile-button")) : nullptr;
    }
    // Each reward costs 5 against a balance of 100, so the tiles can be asked for. Callers may
    // replace the callback before opening the galaxy.
    RewardGalaxyInput familyInput(int rewards) {
        RewardGalaxyInput in;
        in.canAct = true;
        in.zovuBalance = 100;
        for (int i = 0; i < rewards; ++i)
            in.familyRewards << galaxyReward(QStringLiteral("f%1").arg(i), 5);
        in.onRequestFamily = [this](Json row) -> QCoro::Task<void> {
            requested << row;
            co_return;
        };
        return in;
    }
};

TEST_F(RewardGalaxyWidgetTest, ThirtyTilesShowTwentyFourThenAll) {
    open(familyInput(30));
    EXPECT_EQ(galaxy->findChildren<ZovuPanel*>(QRegularExpression("^galaxy-family-")).size(), 24);
    ASSERT_TRUE(button(QStringLiteral("reward-galaxy-more")));
    button(QStringLiteral("reward-galaxy-more"))->click();
    test::pump(20);
    EXPECT_EQ(galaxy->findChildren<ZovuPanel*>(QRegularExpression("^galaxy-family-")).size(), 30);
    EXPECT_FALSE(button(QStringLiteral("reward-galaxy-more")));
    // A filter shows the first page again; "Tessaly" has no tiles here.
    button(QStringLiteral("reward-galaxy-filter-Tessaly"))->click();
    test::pump(20);
    // This is the page limit and not the number of tiles on screen: it is back at 24 while the
    // filtered list is empty.
    EXPECT_EQ(galaxy->visibleCount(), 24);
    EXPECT_TRUE(galaxy->findChild<QWidget*>(QStringLiteral("reward-galaxy-empty")));
    EXPECT_EQ(galaxy->columns(), 2);
    // The content must not force the window to be taller than the 720 it was opened with.
    EXPECT_LT(window->minimumSizeHint().height(), 720);
}

TEST_F(RewardGalaxyWidgetTest, TheDialogsThreeAnswers) {
    struct Row {
        const char* name;
        std::function<void(QWidget*)> answer;
        int sent;
    };
    const Row rows[] = {
        {"Not now",
         [](QWidget* d) {
             d->findChild<QPushButton*>(QStringLiteral("galaxy-dialog-no"))->click();
         },
         0},
        {"dismissed",
         [](QWidget* d) { static_cast<support::ModalLayer*>(d)->finish(std::nullopt); }, 0},
        {"Send request",
         [](QWidget* d) {
             d->findChild<QPushButton*>(QStringLiteral("galaxy-dialog-yes"))->click();
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows run inside one test and share the fixture, so requests from the previous row
        // must be cleared.
        requested.clear();
        open(familyInput(1));
        tileButton(QStringLiteral("galaxy-family-f0"))->click();
        test::pump(20);
        QWidget* dialog = window->findChild<QWidget*>(QStringLiteral("galaxy-dialog"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("galaxy-dialog-text"))->text(),
                  QStringLiteral("Ask your parent for Reward f0? 5 Raviz are charged only after "
                                 "your parent approves. Your parent provides this reward."));
        row.answer(dialog);
        ASSERT_TRUE(test::waitUntil([&] { return !galaxy->busy(); }));
        // Gives a late request time to arrive, otherwise the rows that expect 0 could pass too
        // early.
        test::pump(50);
        EXPECT_EQ(requested.size(), row.sent);
        EXPECT_FALSE(galaxy->busy());
    }
}

TEST_F(RewardGalaxyWidgetTest, AFailedLoadKeepsTheFamilyRewardsAndAFailedChoiceSaysSo) {
    RewardGalaxyInput in = familyInput(2);
    in.loadStoreItems = []() -> QCoro::Task<QList<ArcadeCosmetic>> {
        throw std::runtime_error("offline");
        // Never reached, but the co_return makes the lambda a coroutine, so the exception travels
        // through the task to whoever awaits it and is not thrown by the call itself.
        co_return QList<ArcadeCosmetic>{};
    };
    in.onRequestFamily = [](Json) -> QCoro::Task<void> {
        throw std::runtime_error("not confirmed");
        co_return;
    };
    open(std::move(in));
    ASSERT_TRUE(test::waitUntil([&] { return !galaxy->loading() && galaxy->error(); }));
    test::pump(20);
    EXPECT_EQ(*galaxy->error(), QStringLiteral("Tessaly rewards could not refresh. Your family "
                                               "rewards are still here."));
    EXPECT_TRUE(galaxy->findChild<QWidget*>(QStringLiteral("galaxy-family-f0")));
    EXPECT_TRUE(galaxy->findChild<QWidget*>(QStringLiteral("galaxy-family-f1")));
    EXPECT_EQ(button(QStringLiteral("reward-galaxy-refresh"))->text(),
              QStringLiteral("Refresh rewards"));
    tileButton(QStringLiteral("galaxy-family-f0"))->click();
    test::pump(20);
    window->findChild<QPushButton*>(QStringLiteral("galaxy-dialog-yes"))->click();
    // Waits for the beginning of the new message, because the refresh error seen earlier would
    // already satisfy a check for any error.
    ASSERT_TRUE(test::waitUntil(
        [&] { return galaxy->error() && galaxy->error()->startsWith(u"That reward"); }));
    EXPECT_EQ(*galaxy->error(),
              QStringLiteral("That reward was not confirmed. Connect and retry the same request."));
    // A scope change empties the galaxy for good.
    SessionScopeChanges::sessionChanged(true);
    test::pump(20);
    EXPECT_FALSE(galaxy->findChild<QWidget*>(QStringLiteral("galaxy-family-f0")));
    // The widget itself still exists here and can be queried; it just reports that it is no longer
    // current.
    EXPECT_FALSE(galaxy->current());
}

// The page shows a balance only when the answer gives a whole number in range.
TEST(RewardGalaxyHome, ReadsThePlayerRewardsAndWholeBalances) {
    const Json rewards = Json::array({galaxyReward(QStringLiteral("a"), 5)});
    const RewardGalaxyHome home =
        RewardGalaxyHome::fromJson(Json{{"player", {{"playerId", "p-1"}}},
                                        {"rewards", {{"items", rewards}}},
                                        {"earned", {{"balance", 40}}},
                                        {"progress", {{"balanceRazurUnits", 2500}}}});
    EXPECT_EQ(home.playerId, "p-1");
    ASSERT_EQ(home.familyRewards.size(), 1);
    EXPECT_EQ(home.familyRewards[0], rewards[0]);
    EXPECT_EQ(home.zovuBalance, 40);
    EXPECT_EQ(home.razurUnits, 2500);

    // Each bad value falls back on its own. A numeric player id reads as empty text, missing
    // rewards give an empty list, and 40.5 gives no balance instead of being cut to 40. The last
    // number is 2^64 - 1, which would turn into -1 if forced into a signed 64-bit integer.
    const RewardGalaxyHome odd = RewardGalaxyHome::fromJson(
        Json{{"player", {{"playerId", 7}}},
             {"earned", {{"balance", 40.5}}},
             {"progress", {{"balanceRazurUnits", 18446744073709551615ull}}}});
    EXPECT_EQ(odd.playerId, "");
    EXPECT_TRUE(odd.familyRewards.isEmpty());
    EXPECT_FALSE(odd.zovuBalance);
    EXPECT_FALSE(odd.razurUnits) << "beyond the signed range";
}

} // namespace
} // namespace tessaly::family
