/*
 * Exercises the Razur store's looks from their JSON form, through the merge with built-in looks
 * and discovery rules, up to buying one in the team shop. The early tests call parsing and merging
 * directly. The next group runs the arcade service against a fake rewards server, and
 * RazurLooksTest drives the shop model with a store loader whose result each test releases by
 * hand. The last tests talk HTTP to a development back-end started inside the test. Several rule
 * sets are written as tables whose rows carry a name, so that a failing row can be told from the
 * output. The presentation cache and the session scope are shared state, so the fixture resets
 * both around its tests.
 */
#include "app/core/http/http_transport.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_presentation/kid_appearance_controller.h"
#include "app/features/family_team_shop/team_shop_razur_looks.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_catalogue.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/services/scope_changes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/reward_documents.h"
#include "tests/support/temp_database.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_store_catalogue.h"

#include <QCoroFuture>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

using namespace tessaly;
using arcade::ArcadeCosmetic;
using arcade::DodarAderur;
using arcade::StoreCatalogue;

namespace {

// A look of the store in its JSON form.
Json razurStoreLook(int n, int price, const char* kind = "frame") {
    // The name is derived from n, so look 2 is "Look 2", and the summaries and messages expected
    // further down spell that out. Changing the pattern breaks those expectations.
    Json item = test::storeItem(test::storeItemId(n), price);
    item.erase("ignored");
    item["kind"] = kind;
    item["name"] = "Look " + std::to_string(n);
    return item;
}

// Goes through fromStoreJson instead of filling fields, so a look made here has passed the same
// parsing as one from a store answer. Without unlockXp the key is left as the base item has it,
// and the tests rely on such a look having no XP unlock.
ArcadeCosmetic razurLook(int n, int price, std::optional<qint64> unlockXp = std::nullopt,
                         const char* mode = "PURCHASE_ONLY") {
    Json item = razurStoreLook(n, price);
    item["acquisitionMode"] = mode;
    if (unlockXp)
        item["unlockXp"] = *unlockXp;
    return ArcadeCosmetic::fromStoreJson(item);
}

// The title is also the name a discovered look takes after the merge, so each rule in a table
// needs its own title to show which one won. It must not be null, because it is turned into a
// std::string.
Json razurRule(const std::string& id, std::int64_t xp, const char* title, bool active = true) {
    return Json{{"rewardId", id},
                {"active", active},
                {"xp", xp},
                {"title", title},
                {"description", std::string(title) + " found"}};
}

QString razurFormatFailure(const std::function<void()>& run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("<none>");
}

// id, name when renamed, unlock XP and acquisition mode: enough to tell each rule's outcome.
QStringList mergedSummary(const QList<ArcadeCosmetic>& merged) {
    // Only the last two characters of the id and the first letter of the mode are kept: look 2
    // with 300 XP gives "02:Look 2:300:P". PURCHASE_ONLY and PURCHASE_OR_UNLOCK both shorten to P,
    // so the XP column is what separates them. The order of the list is kept and therefore tested
    // too.
    QStringList out;
    for (const ArcadeCosmetic& c : merged)
        out << c.id.right(2) + QLatin1Char(':') + c.name + QLatin1Char(':') +
                   (c.unlockXp ? QString::number(*c.unlockXp) : QStringLiteral("-")) +
                   QLatin1Char(':') + c.acquisitionMode.left(1);
    return out;
}

} // namespace

TEST(StoreCatalogueMerge, AppliesTheDiscoveryRulesAsATable) {
    // 01 unlocks at 500 with two active rules and an inactive one; 02 unlocks, no rule, can be
    // bought too; 03 unlocks only, no rule; 04 has no XP unlock; 05 replaces a built-in look.
    const ArcadeCosmetic withRules = razurLook(1, 5, 500, "UNLOCK_ONLY");
    // With rules present but none for this look, it loses its 300 XP and stays as a purchase:
    // "02:Look 2:-:P". Without rules it keeps both ways, "02:Look 2:300:P".
    const ArcadeCosmetic buyable = razurLook(2, 7, 300, "PURCHASE_OR_UNLOCK");
    // Has no way left to be obtained once rules exist and none names it, so it drops out of the
    // merge unless the learner already owns it.
    const ArcadeCosmetic unlockOnly = razurLook(3, 0, 800, "UNLOCK_ONLY");
    const ArcadeCosmetic plain = razurLook(4, 9);
    // Has the same id as the replacement below. Clearing serverItem makes it count as built in,
    // and the different names show which of the two survived.
    ArcadeCosmetic builtIn = razurLook(5, 1);
    builtIn.serverItem = false;
    builtIn.name = QStringLiteral("Old");
    ArcadeCosmetic lumarok = razurLook(6, 0, 100, "UNLOCK_ONLY");
    // The id is set after parsing and ends in 06, so that the summary's two-character cut still
    // gives a distinct number.
    lumarok.id = QStringLiteral("lumarok_memory_fragme06");
    ArcadeCosmetic replacement = razurLook(5, 3);
    replacement.name = QStringLiteral("New");
    // The order is deliberate: the winner at 400 is neither the first entry (700) nor the lowest
    // number (10, which is inactive). A merge that took the first match or forgot the active flag
    // would give a different title and XP.
    const Json rules = Json::array({razurRule(test::storeItemId(1), 700, "Later"),
                                    razurRule(test::storeItemId(1), 400, "Sooner"),
                                    razurRule(test::storeItemId(1), 10, "Off", false)});
    const struct {
        const char* name;
        Json rules;
        // Ids the learner owns in this row. The merge learns of ownership only through the
        // callback, which looks them up here.
        std::set<QString> owned;
        // The replaced look 05 comes first in each row because it takes the built-in's place in
        // the list, and the remaining store looks follow in store order.
        QStringList expected;
    } cases[] = {
        {"rules: lowest active rule wins, the rest fall back to buying or go",
         rules,
         {},
         {"05:New:-:P", "01:Sooner:400:U", "02:Look 2:-:P", "04:Look 4:-:P"}},
        {"rules: an owned look without a rule stays as it is",
         rules,
         {test::storeItemId(3).c_str(), "lumarok_memory_fragme06"},
         {"05:New:-:P", "06:Look 6:100:U", "01:Sooner:400:U", "02:Look 2:-:P", "03:Look 3:800:U",
          "04:Look 4:-:P"}},
        {"an empty rule list still counts as rules",
         Json::array(),
         {},
         {"05:New:-:P", "02:Look 2:-:P", "04:Look 4:-:P"}},
        {"no rules: only the built-in discoveries fall back",
         Json(),
         {},
         {"05:New:-:P", "01:Look 1:500:U", "02:Look 2:300:P", "03:Look 3:800:U", "04:Look 4:-:P"}},
    };
    for (const auto& c : cases) {
        // Both lists are built afresh for each row, so nothing a merge does to them can reach the
        // next row.
        QList<ArcadeCosmetic> builtIns{builtIn, lumarok};
        QList<ArcadeCosmetic> store{withRules, buyable, unlockOnly, plain, replacement};
        // A null rules document means that the store sent no rules, while an empty array means
        // that there are rules and none matches. The last two rows differ only in this: look 01
        // keeps its 500 XP in one and disappears in the other.
        const StoreCatalogue catalogue(store, c.rules);
        const auto merged =
            arcade::mergeStoreCatalogue(builtIns, catalogue, [&](const ArcadeCosmetic& item) {
                return c.owned.count(item.id) > 0;
            });
        EXPECT_EQ(mergedSummary(merged), c.expected) << c.name;
    }
    // The lumarok id is only a stand-in in the table: its prefix is what matters.
    ASSERT_TRUE(lumarok.id.startsWith(QLatin1String("lumarok_")));
}

TEST(StoreCatalogueMerge, APlainListCarriesNoRules) {
    // A bare list of looks behaves like a null rules document: this UNLOCK_ONLY look keeps its 500
    // XP, whereas an empty rule array would have removed it.
    const ArcadeCosmetic look = razurLook(1, 5, 500, "UNLOCK_ONLY");
    const auto merged = arcade::mergeStoreCatalogue({}, QList<ArcadeCosmetic>{look},
                                                    [](const auto&) { return false; });
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].unlockXp, 500);
}

TEST(StoreCatalogueRules, ChecksEveryRuleAsATable) {
    // The 101 rules are identical, so the rejected row can only fail on the count. The accepted
    // row of a hundred also shows that repeated reward ids are allowed.
    Json many = Json::array();
    for (int i = 0; i < 101; ++i)
        many.push_back(razurRule("x", 1, "T"));
    Json hundred = many;
    // Dropping one of the 101 entries puts the list exactly on the accepted limit, so the two rows
    // pin both sides of the boundary.
    hundred.erase(hundred.begin());
    Json noTitle = razurRule("x", 1, "T");
    noTitle.erase("title");
    Json textActive = razurRule("x", 1, "T");
    // The text "true" must be refused rather than read as a boolean, otherwise a badly typed rule
    // would silently become active.
    textActive["active"] = "true";
    const struct {
        const char* name;
        Json raw;
        QString failure; // empty: accepted
        int rules;       // -1: none
    } cases[] = {
        {"null", Json(), {}, -1},
        {"empty list", Json::array(), {}, 0},
        {"a hundred rules", hundred, {}, 100},
        {"xp at the top", Json::array({razurRule("x", 100000000, "T")}), {}, 1},
        {"101 rules", many, QStringLiteral("Invalid discovery catalogue"), 0},
        {"an object", Json::object(), QStringLiteral("Invalid discovery catalogue"), 0},
        {"no title", Json::array({noTitle}), QStringLiteral("Invalid discovery rule"), 0},
        {"xp -1", Json::array({razurRule("x", -1, "T")}), QStringLiteral("Invalid discovery rule"),
         0},
        {"xp over the top", Json::array({razurRule("x", 100000001, "T")}),
         QStringLiteral("Invalid discovery rule"), 0},
        {"active as text", Json::array({textActive}), QStringLiteral("Invalid discovery rule"), 0},
        {"a number", Json::array({1}), QStringLiteral("Invalid discovery rule"), 0},
    };
    for (const auto& c : cases) {
        // The constructor throws on bad rules, so the catalogue is built in place inside the
        // lambda. The optional stays empty after a failure and still holds the catalogue for the
        // count after a success.
        std::optional<StoreCatalogue> built;
        const QString failure =
            razurFormatFailure([&] { built.emplace(QList<ArcadeCosmetic>{}, c.raw); });
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(built) << c.name << ": " << failure.toStdString();
            // Absent rules become -1 so that they cannot be confused with a present but empty
            // list, which has size 0.
            EXPECT_EQ(built->discoveryRules() ? int(built->discoveryRules()->size()) : -1, c.rules)
                << c.name;
        } else {
            EXPECT_EQ(failure, c.failure) << c.name;
        }
    }
}

TEST(StoreItemJson, WritesTheStoreFormThatReadsBackToTheSameItem) {
    // Three shapes go through the round trip: a plain look, a physical reward with stock data, and
    // a discovery without picture or colour. Together they cover the optional parts of the store
    // form.
    Json physical = razurStoreLook(7, 40, "badge");
    physical["itemType"] = "physical_reward";
    physical["category"] = "Treats";
    physical["artwork"] = Json{{"w", 2}};
    physical["realStock"] = Json{{"contractVersion", 1},
                                 {"remainingQuantity", 3},
                                 {"collection", "centre"},
                                 {"limitPerLearner", 1}};
    Json discovery = razurStoreLook(8, 0, "badge");
    discovery["collection"] = "key";
    discovery["unlockXp"] = 900;
    discovery["acquisitionMode"] = "UNLOCK_ONLY";
    // The picture and colour are removed, not set to null, to see that a missing key is read
    // without error and that the path is written back as an explicit null.
    discovery.erase("assetPath");
    discovery.erase("accentColor");
    for (const Json& item : {razurStoreLook(1, 12), physical, discovery}) {
        // The comparison is between the first and second written forms, not with the input,
        // because reading fills in values the input lacks, such as the stock section checked
        // below. What must hold is that a second pass changes nothing.
        const Json written = ArcadeCosmetic::fromStoreJson(item).toStoreJson();
        const Json again = ArcadeCosmetic::fromStoreJson(written).toStoreJson();
        EXPECT_EQ(json::dump(written), json::dump(again));
        EXPECT_EQ(written["price"], item["price"]);
        EXPECT_EQ(written["currency"], "RAZUR");
    }
    const Json first = ArcadeCosmetic::fromStoreJson(razurStoreLook(1, 12)).toStoreJson();
    EXPECT_EQ(first["assetPath"], "/store/assets/" + test::hex64('c') + ".png");
    EXPECT_EQ(first["accentColor"], "#a1b2c3");
    // The written object keeps its insertion order. A container sorted by key would begin with
    // accentColor, and the dumps compared above depend on a stable order as well.
    EXPECT_EQ(first.begin().key(), "id");
    const Json stocked = ArcadeCosmetic::fromStoreJson(physical).toStoreJson();
    EXPECT_EQ(stocked["realStock"]["remainingQuantity"], 3);
    // The input stock has no section, so this value was supplied while reading or writing the
    // item.
    EXPECT_EQ(stocked["realStock"]["section"], "Vessa's real rewards");
    const Json key = ArcadeCosmetic::fromStoreJson(discovery).toStoreJson();
    EXPECT_TRUE(key["assetPath"].is_null());
    EXPECT_EQ(key["collection"], "key");
    EXPECT_EQ(key["unlockXp"], 900);
}

namespace {

// Must agree with the gateway address set in the fixture, which ends in /v1, and with the learner
// "ana" seeded there. Otherwise the fake server would have no answer registered for the request.
const QString kStorePath = QStringLiteral("/v1/app/arcade/students/ana/store");

// The arcade service over the fake rewards service, with the learner "ana" on the scheme.
struct StoreCatalogueArcade {
    // The callbacks below capture this, so the struct has to stay where it was built. The service
    // is declared last and is therefore destroyed first, while the server, database and account
    // store it reaches through those callbacks still exist.
    test::FakeRewardsService fake;
    test::TempDatabase tmp;
    QString token = test::FakeRewardsService::token("u1", "t1", "c1");
    bool signedIn = true;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    // The scope is worked out from the token on each call, so accounts are stored under the same
    // key that the service's own session yields. A token that cannot be read gives no scope.
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        [this]() -> QCoro::Task<std::optional<QString>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }}};
    std::unique_ptr<arcade::ArcadeCloudService> service;

    StoreCatalogueArcade() {
        // The order matters: the database has to be open before its tables can be created, and the
        // tables have to exist before the service stores an account in them.
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
        fake.server().addLearner("t1", "ana", rewards::LearnerSeed{});
        arcade::ArcadeCloudService::Dependencies d;
        // signedIn and token are read at the time of the call, so a test can sign the learner out
        // later without building a new service.
        d.readSession = [this]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            const auto session =
                signedIn ? arcade::ArcadeCloudSession::fromToken(token) : std::nullopt;
            co_return session;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        d.send = [t = transport](http::HttpRequest r) { return t->send(std::move(r)); };
        d.gatewayBaseUrl = [this] { return QString(fake.origin() + QStringLiteral("/v1")); };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        service = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }
    // The tables call this repeatedly on one fixture and count on each call replacing the previous
    // answer for the path.
    void answerStore(const Json& body, int status = 200) {
        fake.http().on(QStringLiteral("GET"), kStorePath, test::FakeResponse::json(status, body));
    }
    QString failureOf() {
        return razurFormatFailure(
            [this] { test::runTask(service->storeCatalogue(QStringLiteral("ana"))); });
    }
};

} // namespace

TEST(ArcadeStoreCatalogue, VerifiesTheStoresAnswerAsATable) {
    StoreCatalogueArcade a;
    // The ids run from 1 to 501 without repeats. With repeated ids the row could fail as a
    // duplicate instead of on the size limit.
    Json many = Json::array();
    for (int i = 0; i < 501; ++i)
        many.push_back(razurStoreLook(i + 1, 1));
    const Json two = Json::array({razurStoreLook(1, 2), razurStoreLook(2, 3)});
    const Json rules = Json::array({razurRule(test::storeItemId(2), 50, "Found")});
    // Rows cover three levels with separate messages: the envelope (version, list type, size), the
    // single item, and the discovery rules. An answer that fails at one level is refused as a
    // whole rather than trimmed.
    const struct {
        const char* name;
        Json answer;
        QString failure;
    } cases[] = {
        {"schema 2", Json{{"schemaVersion", 2}, {"items", two}},
         QStringLiteral("The store catalogue could not be verified.")},
        {"items not a list", Json{{"schemaVersion", 1}, {"items", Json::object()}},
         QStringLiteral("The store catalogue could not be verified.")},
        {"501 items", Json{{"schemaVersion", 1}, {"items", many}},
         QStringLiteral("The store catalogue could not be verified.")},
        {"a duplicate",
         Json{{"schemaVersion", 1}, {"items", {razurStoreLook(1, 2), razurStoreLook(1, 2)}}},
         QStringLiteral("Duplicate store item.")},
        {"a bad rule",
         Json{{"schemaVersion", 1}, {"items", two}, {"discoveryRules", Json::array({1})}},
         QStringLiteral("Invalid discovery rule")},
        {"an entry not an object", Json{{"schemaVersion", 1}, {"items", Json::array({1})}},
         QStringLiteral("Invalid store item.")},
    };
    for (const auto& c : cases) {
        a.answerStore(c.answer);
        EXPECT_EQ(a.failureOf(), c.failure) << c.name;
    }
    // One entry fewer gives 500, the largest list that is accepted, so the limit is checked from
    // both sides.
    many.erase(many.begin());
    a.answerStore(Json{{"schemaVersion", 1}, {"items", many}});
    EXPECT_EQ(test::runTask(a.service->storeCatalogue(QStringLiteral("ana"))).size(), 500);

    // The rule names look 2, yet the catalogue still comes back with both looks in store order.
    // Rules are only carried along here and are applied later by the merge.
    a.answerStore(Json{{"schemaVersion", 1}, {"items", two}, {"discoveryRules", rules}});
    const StoreCatalogue catalogue =
        test::runTask(a.service->storeCatalogue(QStringLiteral("ana")));
    ASSERT_EQ(catalogue.size(), 2);
    EXPECT_EQ(catalogue.at(1).id, QString::fromStdString(test::storeItemId(2)));
    ASSERT_TRUE(catalogue.discoveryRules());
    EXPECT_EQ(catalogue.discoveryRules()->size(), 1u);
    // Looks at the last request because the rows above sent theirs to the same path. The version
    // parameter has to be part of the query on the wire.
    const auto sent = a.fake.http().requestsTo(kStorePath);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().query.queryItemValue(QStringLiteral("realRewardsVersion")),
              QStringLiteral("1"));

    // The good answer is still registered on the server, so the failure can only come from the
    // missing session.
    a.signedIn = false;
    EXPECT_EQ(a.failureOf(), QStringLiteral("Sign in to refresh the store."));
}

TEST(ArcadeStoreCatalogue, SyncsDiscoveriesOnlyWhenTheCachedAccountReachedOne) {
    StoreCatalogueArcade a;
    // Stores the learner's account locally first. The service compares unlock thresholds with this
    // cached account, so without it there would be no XP to compare.
    test::runTask(a.service->_syncRewardAccount(*arcade::ArcadeCloudSession::fromToken(a.token),
                                                QStringLiteral("ana")));
    const QString lumarok = QStringLiteral("/v1/app/arcade/students/ana/lumarok");
    Json far = razurStoreLook(1, 0);
    // 5000 XP is far above the learner's 120, so reading the catalogue must not post to the
    // lumarok path.
    far["unlockXp"] = 5000;
    far["acquisitionMode"] = "UNLOCK_ONLY";
    a.answerStore(Json{{"schemaVersion", 1}, {"items", Json::array({far})}});
    test::runTask(a.service->storeCatalogue(QStringLiteral("ana")));
    EXPECT_EQ(a.fake.http().count(QStringLiteral("POST"), lumarok), 0);

    // The seeded learner has 120 XP: a look at 100 XP is reached, and a failing sync is shrugged.
    Json near = far;
    near["unlockXp"] = 100;
    a.answerStore(Json{{"schemaVersion", 1}, {"items", Json::array({near})}});
    // The queued 503 makes the one expected sync fail. The catalogue must still arrive with its
    // look, which shows that the sync result does not decide the outcome of the read.
    a.fake.http().queue(QStringLiteral("POST"), lumarok,
                        test::FakeResponse::json(503, Json{{"error", "down"}}));
    const StoreCatalogue catalogue =
        test::runTask(a.service->storeCatalogue(QStringLiteral("ana")));
    // The counter covers the whole test. It was 0 after the distant look, so the single post
    // belongs to the look at 100 XP.
    EXPECT_EQ(a.fake.http().count(QStringLiteral("POST"), lumarok), 1);
    EXPECT_EQ(catalogue.size(), 1);
}

namespace {

// Amounts are in thousandths of a Razur: 50000 units are 50 Razur, and a look priced 12 costs
// 12000. Earned equals balance and spent is zero, so the three figures agree with each other.
DodarAderur razurWallet(qint64 balanceUnits, QStringList owned = {}, bool canPurchase = true) {
    DodarAderur::Fields f;
    f.usesRewardAccount = true;
    f.accountEarnedUnits = balanceUnits;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = balanceUnits;
    f.canPurchase = canPurchase;
    // Ownership is recorded as a purchase entry under the look's id. The price of 0 leaves the
    // spent amount above consistent.
    for (const QString& id : owned)
        f.purchases[json::toStd(id)] = Json{{"price", 0}};
    return DodarAderur(std::move(f));
}

// A store loader the test settles by hand.
struct RazurLoader {
    int calls = 0;
    std::optional<QPromise<StoreCatalogue>> pending;
    // Each call counts itself and then waits on a fresh promise until the test calls finish or
    // fail. The returned function captures this, so the RazurLoader must outlive whatever holds
    // it.
    std::function<QCoro::Task<StoreCatalogue>()> loader() {
        return [this]() -> QCoro::Task<StoreCatalogue> {
            ++calls;
            // Replaces an earlier promise. An unfinished QPromise cancels its future when
            // destroyed, so a test should settle one load before it lets the next begin.
            pending.emplace();
            pending->start();
            QFuture<StoreCatalogue> future = pending->future();
            const StoreCatalogue result = co_await future;
            co_return result;
        };
    }
    // Needs a load in progress, since pending is dereferenced unchecked. The promise is moved out
    // before it is settled because the resumed code may start another load and fill pending again,
    // and a reset afterwards would destroy that new promise.
    void finish(StoreCatalogue catalogue) {
        auto p = std::move(*pending);
        pending.reset();
        p.addResult(std::move(catalogue));
        p.finish();
        // The waiting coroutine resumes through the event loop, so the loop is run briefly before
        // the caller checks the results.
        test::pump(20);
    }
    // Ends the load with a plain std::runtime_error, which is not one of the application's own
    // exception types, and follows the same order as finish.
    void fail() {
        auto p = std::move(*pending);
        pending.reset();
        p.setException(std::make_exception_ptr(std::runtime_error("offline")));
        p.finish();
        test::pump(20);
    }
};

// Holds the callbacks' counters and records next to the database and loader. GoogleTest builds a
// new fixture for each test, but rows inside one test share these values, so a table must reset
// the ones it compares row by row.
class RazurLooksTest : public ::testing::Test {
protected:
    test::TempDatabase tmp;
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        []() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> scope = QStringLiteral(R"(["u1","t1","c1"])");
            co_return scope;
        }}};

    void SetUp() override {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        // The scope and the cache outlive a single test in the process. Left as they were, a
        // remembered catalogue or an earlier scope change would alter what the next test sees when
        // it opens the shop.
        SessionScopeChanges::resetForTests();
        family::ZovuPresentationCache::resetForTests();
    }
    void TearDown() override {
        family::ZovuPresentationCache::resetForTests();
        SessionScopeChanges::resetForTests();
    }

    RazurLoader loader;
    QStringList messages;
    int changedCalls = 0;
    QList<std::tuple<QString, QString, qint64>> purchases;
    // When set, it is called inside the purchase and is expected to throw. When empty, the
    // purchase succeeds.
    std::function<void()> purchaseFailure;
    int confirmations = 0;
    bool confirmAnswer = true;

    // Builds the shop model, starts it and runs the event loop long enough for the first load to
    // reach the loader, so a caller can go straight on to finish or fail. The model's callbacks
    // point into the fixture, so the returned object must not outlive the test.
    std::unique_ptr<family::TeamShopRazurLooks> open(std::optional<QString> arcadeId,
                                                     std::optional<DodarAderur> wallet) {
        family::TeamShopRazurLooksOptions o;
        o.basePath = QStringLiteral("/player");
        o.path = QStringLiteral("/team-shop");
        o.arcadeId = arcadeId;
        o.wallet = std::move(wallet);
        o.loadStore = loader.loader();
        o.onChanged = [this] { ++changedCalls; };
        o.showMessage = [this](QString text) { messages << text; };
        o.confirmPurchase = [this](ArcadeCosmetic) -> QCoro::Task<bool> {
            // Counts the question whatever the answer, which lets tests tell "never asked" from
            // "asked and declined".
            ++confirmations;
            const bool yes = confirmAnswer;
            co_return yes;
        };
        o.purchase = [this](QString learner, QString item, qint64 units) -> QCoro::Task<void> {
            // The attempt is recorded before the failure is thrown, so purchases lists what was
            // sent and not what succeeded.
            purchases.append({learner, item, units});
            if (purchaseFailure)
                purchaseFailure();
            co_return;
        };
        // Guests never load: the opener's wallet stands.
        o.appearance = [this](QString) {
            return std::make_unique<family::KidAppearanceController>(
                QStringLiteral("arcade_guest"),
                family::KidAppearanceDependencies{
                    &accounts, [](bool) -> std::shared_ptr<family::ChildRewardsRepository> {
                        return nullptr;
                    }});
        };
        auto looks = std::make_unique<family::TeamShopRazurLooks>(std::move(o));
        looks->start();
        test::pump(10);
        return looks;
    }
};

} // namespace

// The key joins a fixed prefix, both paths and the learner with colons. An escaped slash such as
// %2F stays escaped, and a missing learner is written as "null", so each combination tested here
// has its own cache entry.
TEST(RazurLooksKey, NamesTheShopPathAndTheLearner) {
    using L = family::TeamShopRazurLooks;
    EXPECT_EQ(L::cosmeticsKeyFor(QStringLiteral("/player"), QStringLiteral("/team-shop"),
                                 QStringLiteral("kiran-naidoo")),
              QStringLiteral("kid-market:/player:/team-shop:kiran-naidoo"));
    EXPECT_EQ(L::cosmeticsKeyFor(QStringLiteral("/families"), QStringLiteral("/f%2F1/team-shop"),
                                 std::nullopt),
              QStringLiteral("kid-market:/families:/f%2F1/team-shop:null"));
}

TEST_F(RazurLooksTest, ShowsTheCachedLooksOnceAndCachesEveryLoad) {
    const QString key = family::TeamShopRazurLooks::cosmeticsKeyFor(
        QStringLiteral("/player"), QStringLiteral("/team-shop"), QStringLiteral("kiran"));
    Json cachedLook = razurStoreLook(1, 4);
    // A value other than the usual one makes it visible that the flag was taken from the cache and
    // not reset while reading.
    cachedLook["available"] = false;
    family::ZovuPresentationCache::remember(
        key, Json{{"items", Json::array({cachedLook})},
                  {"discoveryRules", Json::array({razurRule(test::storeItemId(1), 5, "T")})}});
    auto looks = open(QStringLiteral("kiran"), razurWallet(50000));
    // At once, before the load ends: the cached look with the availability it had.
    ASSERT_EQ(looks->looks().size(), 1);
    EXPECT_FALSE(looks->looks().at(0).available);
    EXPECT_TRUE(looks->looks().discoveryRules().has_value());
    EXPECT_TRUE(looks->looksLoading());
    // The looks are shown but not yet for sale: the cached prices may be stale until the load has
    // confirmed them.
    EXPECT_FALSE(looks->canOfferPurchase());
    ASSERT_EQ(loader.calls, 1);

    // What the cache holds later is not read again.
    family::ZovuPresentationCache::remember(key, Json{{"items", Json::array()}});
    EXPECT_EQ(looks->looks().size(), 1);

    // The loaded catalogue has looks 2 and 3 but not the cached look 1, so a size of two proves
    // that the load replaces the cached list instead of adding to it.
    loader.finish(StoreCatalogue({razurLook(2, 12), razurLook(3, 7)}, Json()));
    EXPECT_FALSE(looks->looksLoading());
    ASSERT_EQ(looks->looks().size(), 2);
    const std::optional<Json> written = family::ZovuPresentationCache::read(key);
    ASSERT_TRUE(written);
    ASSERT_EQ((*written)["items"].size(), 2u);
    // The cache holds the same store form that toStoreJson writes, so a later start can read it
    // with the ordinary parser.
    EXPECT_EQ((*written)["items"][0], razurLook(2, 12).toStoreJson());
    // Missing rules are stored as null and not as an empty array, since the merge treats the two
    // differently.
    EXPECT_TRUE((*written)["discoveryRules"].is_null());
    EXPECT_TRUE(looks->canOfferPurchase());
    // The merged catalogue: the wallet's built-in looks, then the store's.
    const auto merged = looks->catalogue();
    EXPECT_EQ(merged.last().id, QString::fromStdString(test::storeItemId(3)));
}

TEST_F(RazurLooksTest, ForgetsAnUnreadableCacheEntry) {
    const QString key = family::TeamShopRazurLooks::cosmeticsKeyFor(
        QStringLiteral("/player"), QStringLiteral("/team-shop"), std::nullopt);
    Json broken = razurStoreLook(1, 4);
    // A negative price makes the second item invalid. The row expects no looks at all, so one bad
    // item discards its valid neighbour too.
    broken["price"] = -1;
    const struct {
        const char* name;
        Json entry;
        int looks;
        // False in each row: rules of 7 are dropped, and the other entries carry none. Only the
        // looks are kept in the bad-rules row, while the stored entry itself is still forgotten.
        bool rules;
    } cases[] = {
        {"a bad item", Json{{"items", Json::array({razurStoreLook(2, 1), broken})}}, 0, false},
        {"items not a list", Json{{"items", "x"}}, 0, false},
        {"bad rules keep the looks",
         Json{{"items", Json::array({razurStoreLook(2, 1)})}, {"discoveryRules", 7}}, 1, false},
        {"good entry", Json{{"items", Json::array({razurStoreLook(2, 1)})}}, 1, false},
    };
    for (const auto& c : cases) {
        family::ZovuPresentationCache::remember(key, c.entry);
        // Opened without learner or wallet, which gives the key ending in "null" used above. The
        // checks run while the load is pending, so what they see comes from the cache entry and
        // not from the store.
        auto looks = open(std::nullopt, std::nullopt);
        EXPECT_EQ(looks->looks().size(), c.looks) << c.name;
        EXPECT_EQ(looks->looks().discoveryRules().has_value(), c.rules) << c.name;
        const bool kept = std::string(c.name) == "good entry";
        EXPECT_EQ(family::ZovuPresentationCache::read(key).has_value(), kept) << c.name;
        // Settles the pending load before the model is destroyed at the end of the row, and by
        // failing leaves no new catalogue in the cache for the next one.
        loader.fail();
    }
}

TEST_F(RazurLooksTest, BuysALookForItsPriceInThousandthsAndRefreshes) {
    auto looks = open(QStringLiteral("kiran"), razurWallet(50000));
    const ArcadeCosmetic look = razurLook(2, 12);
    loader.finish(StoreCatalogue({look}, Json()));
    // The purchase runs until it waits for the refresh. The task is kept so the test can look at
    // that halfway state before letting it end.
    auto buying = looks->buyRazur(look);
    test::pump(10);
    // The busy state lasts through the refresh and not just through the purchase call, and it
    // clears only once the whole task is done.
    EXPECT_TRUE(looks->buyingRazur());
    // The purchase refreshes the catalogue before it tells the child.
    ASSERT_EQ(loader.calls, 2);
    EXPECT_TRUE(messages.isEmpty());
    loader.finish(StoreCatalogue({look}, Json()));
    test::runTask(std::move(buying));
    ASSERT_EQ(purchases.size(), 1);
    // The price of 12 is handed over as 12 × 1000 = 12000 units, under the learner's id and not
    // the cache key.
    EXPECT_EQ(purchases[0], std::make_tuple(QStringLiteral("kiran"), look.id, qint64(12000)));
    EXPECT_EQ(changedCalls, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Look 2 is in your collection!")});
    EXPECT_FALSE(looks->buyingRazur());
}

TEST_F(RazurLooksTest, RefusesWhatCannotBeBoughtWithoutAsking) {
    const ArcadeCosmetic look = razurLook(2, 12);
    ArcadeCosmetic unavailable = look;
    unavailable.available = false;
    const ArcadeCosmetic discovery = razurLook(3, 0, 100, "UNLOCK_ONLY");
    // Each row breaks one condition for buying and leaves the others met, so a refusal can be
    // traced to that condition.
    const struct {
        const char* name;
        std::optional<DodarAderur> wallet;
        ArcadeCosmetic look;
        bool failLoad;
    } cases[] = {
        {"owned", razurWallet(50000, {look.id}), look, false},
        {"not available", razurWallet(50000), unavailable, false},
        {"not purchasable", razurWallet(50000), discovery, false},
        {"no wallet", std::nullopt, look, false},
        {"wallet cannot purchase", razurWallet(50000, {}, false), look, false},
        {"after a failed load", razurWallet(50000), look, true},
    };
    // The confirmation counter is not reset between rows. It must still be zero after the last
    // one, so a question asked in any row shows up from there on.
    for (const auto& c : cases) {
        auto looks = open(QStringLiteral("kiran"), c.wallet);
        if (c.failLoad) {
            // After a failed load the look passed to buyRazur would otherwise qualify, so the row
            // shows that an unconfirmed catalogue alone blocks buying.
            loader.fail();
            EXPECT_TRUE(looks->looksFailed()) << c.name;
        } else {
            loader.finish(StoreCatalogue({c.look}, Json()));
        }
        test::runTask(looks->buyRazur(c.look));
        EXPECT_EQ(confirmations, 0) << c.name;
    }
    EXPECT_TRUE(purchases.isEmpty());

    // While the catalogue loads nothing is bought either.
    auto looks = open(QStringLiteral("kiran"), razurWallet(50000));
    // The first load is still pending here. The same look is put forward again after finish, and
    // then the question is asked, which shows that loading was the only obstacle.
    test::runTask(looks->buyRazur(look));
    EXPECT_EQ(confirmations, 0);
    loader.finish(StoreCatalogue({look}, Json()));
    // "Not now" sends nothing.
    confirmAnswer = false;
    // The question appears once and the answer is no, so the purchase callback must stay uncalled
    // even though the other conditions hold.
    test::runTask(looks->buyRazur(look));
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(purchases.isEmpty());
}

TEST_F(RazurLooksTest, TellsTheChildWhyAPurchaseFailed) {
    // Costs 40 Razur, exactly the wallet's 40000 units. A balance equal to the price is enough, so
    // the rows reach the failure they are meant to test.
    const ArcadeCosmetic look = razurLook(2, 40);
    // The application's two exception types carry text meant for the child, which is passed on
    // unchanged. Another exception must not leak its own text ("cut") and gives the general retry
    // message instead.
    const struct {
        const char* name;
        std::optional<QString> arcadeId;
        std::function<void()> failure;
        QString message;
    } cases[] = {
        {"price changed", QStringLiteral("kiran"),
         [] {
             throw arcade::ArcadeCloudException(
                 QStringLiteral("The price changed. Refresh the store before buying; no Razur "
                                "was spent."),
                 409, QStringLiteral("REWARDS_PRICE_CHANGED"));
         },
         QStringLiteral("The price changed. Refresh the store before buying; no Razur was spent.")},
        {"family refusal", QStringLiteral("kiran"),
         [] {
             throw family::FamilyRequestException(
                 QStringLiteral("Please sign in to open My Family."));
         },
         QStringLiteral("Please sign in to open My Family.")},
        {"anything else", QStringLiteral("kiran"), [] { throw std::runtime_error("cut"); },
         QStringLiteral("Purchase not confirmed. Retry the same item to check it.")},
        {"no arcade id",
         std::nullopt,
         {},
         QStringLiteral("Connect your learner to use the Razur store.")},
    };
    for (const auto& c : cases) {
        messages.clear();
        changedCalls = 0;
        purchaseFailure = c.failure;
        auto looks = open(c.arcadeId, razurWallet(40000));
        loader.finish(StoreCatalogue({look}, Json()));
        // Without an arcade id the shop offers no purchase, yet a direct call still answers with
        // the advice to connect the learner instead of doing nothing.
        EXPECT_EQ(looks->canOfferPurchase(), c.arcadeId.has_value()) << c.name;
        test::runTask(looks->buyRazur(look));
        EXPECT_EQ(messages, QStringList{c.message}) << c.name;
        // The change callback runs once even though the purchase failed, in contrast to the
        // catalogue, which is not loaded again.
        EXPECT_EQ(changedCalls, 1) << c.name;
        EXPECT_FALSE(looks->buyingRazur()) << c.name;
        // Nothing reloads after a failure, and the look can be chosen again.
        EXPECT_EQ(loader.calls, 1) << c.name;
        // Each row opens its own model, which loads once, so the counter has to start from zero
        // for the check above to hold.
        loader.calls = 0;
    }
}

TEST_F(RazurLooksTest, AScopeChangeEmptiesTheLooksForGood) {
    auto looks = open(QStringLiteral("kiran"), razurWallet(40000));
    const ArcadeCosmetic look = razurLook(2, 4);
    loader.finish(StoreCatalogue({look}, Json()));
    ASSERT_EQ(looks->looks().size(), 1);
    // From this point the model belongs to an ended session. Looks, wallet and header XP have to
    // go at once, without waiting for another load.
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(looks->looks().isEmpty());
    EXPECT_FALSE(looks->wallet());
    EXPECT_FALSE(looks->headerXp());
    test::runTask(looks->buyRazur(look));
    // An explicit reload is ignored as well, so the loader's count stays at the one call made when
    // the shop was opened.
    test::runTask(looks->loadCosmetics());
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(loader.calls, 1);
}

TEST_F(RazurLooksTest, ALoadThatEndsAfterAScopeChangeWritesNothing) {
    auto looks = open(QStringLiteral("kiran"), razurWallet(40000));
    // The change arrives while the load is pending. The result released next belongs to the old
    // session, so it must reach neither the looks nor the cache, where a later session could pick
    // it up.
    SessionScopeChanges::sessionChanged(true);
    loader.finish(StoreCatalogue({razurLook(2, 4)}, Json()));
    EXPECT_TRUE(looks->looks().isEmpty());
    EXPECT_FALSE(family::ZovuPresentationCache::read(looks->cosmeticsKey()));
}

namespace {

// Plain HTTP against the development back-end, waiting in a local loop.
Json devStoreCall(const QByteArray& method, const QString& url, const Json& body,
                  const QString& bearer = {}, int* status = nullptr) {
    // Shared by the calls and created on first use, when the test application is already running.
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QNetworkReply* reply =
        nam.sendCustomRequest(request, method, QByteArray::fromStdString(body.dump()));
    // QNetworkAccessManager works through the event loop, so blocking here without one would leave
    // the request unsent. The timer ends the wait after five seconds, and an unanswered request
    // then shows up as an empty body and status 0.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // Parsing is told not to throw, so an empty or non-JSON body gives a discarded value. The
    // caller's own checks then have to notice it.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return answer;
}

} // namespace

// Two path shapes name a learner. The learner part must not be empty and "store" must be the last
// segment, so "/students//store" and "/students/kiran/store/x" are both turned away.
TEST(DevStoreCatalogue, FindsTheLearnerOfAStorePathOnly) {
    using D = devbackend::DevStoreCatalogue;
    EXPECT_EQ(D::learnerOf("/students/kiran-naidoo/store"), "kiran-naidoo");
    EXPECT_EQ(D::learnerOf("/home-players-v1/home_ab/store"), "home_ab");
    for (const char* path : {"/students/kiran-naidoo/rewards", "/students//store",
                             "/students/kiran/store/x", "/players/kiran/store", "/students/kiran"})
        EXPECT_FALSE(D::learnerOf(path)) << path;
    // A catalogue on which nothing has been set up answers 404 rather than an empty list.
    EXPECT_EQ(D().handle(false).status, 404);
}

// Kiran's catalogue as the client reads it from the development back-end: the store's looks,
// two of them discovered with XP, passing every check of the client.
TEST(DevStoreCatalogue, KiransCatalogueComesWithTwoDiscoveries) {
    // Declared before the back-end so that the directory is removed only after the back-end using
    // it has been destroyed.
    QTemporaryDir dir;
    devbackend::DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    devbackend::DevAccount staff;
    // Takes the first centre staff account. If there were none, the empty credentials would fail
    // to log in and the check on the JWT below would stop the test.
    for (const auto& a : backend.accounts())
        if (a.kind == QStringLiteral("centre staff")) {
            staff = a;
            break;
        }
    // Signing in takes two steps: the login returns a token, and the exchange turns that token
    // into the JWT from which the session is read. A missing field becomes an empty string, so a
    // failure at either step ends at the same check.
    const Json login = devStoreCall(
        "POST", backend.legacyBase() + QStringLiteral("/auth/login"),
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const Json exchanged = devStoreCall(
        "POST", backend.origin() + QStringLiteral("/v1/auth/exchange-corvanta-token"),
        Json{{"sanctumToken", login.value("token", "")}, {"email", staff.email.toStdString()}});
    const QString jwt = QString::fromStdString(exchanged.value("tessalyJwt", ""));
    ASSERT_FALSE(jwt.isEmpty());

    test::TempDatabase tmp;
    test::runTask(tmp.helper().open());
    test::runTask(tmp.helper().ensureTablesExist());
    const auto session = arcade::ArcadeCloudSession::fromToken(jwt);
    ASSERT_TRUE(session);
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        [session]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> scope = session->rewardsScopeKey();
            co_return scope;
        }}};
    auto transport = std::make_shared<http::HttpTransport>();
    arcade::ArcadeCloudService::Dependencies d;
    d.readSession = [session]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        const std::optional<arcade::ArcadeCloudSession> s = session;
        co_return s;
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    d.send = [transport](http::HttpRequest r) { return transport->send(std::move(r)); };
    d.gatewayBaseUrl = [&backend]() -> QString { return backend.origin() + QStringLiteral("/v1"); };
    d.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    d.database = [&tmp]() -> db::DBHelper& { return tmp.helper(); };
    arcade::ArcadeCloudService service(std::move(d));
    const QString kiran = QStringLiteral("kiran-naidoo");
    // Has to come before the account is read below, because this is what puts the learner's
    // snapshot into the local database.
    test::runTask(service._syncRewardAccount(*session, kiran));
    const StoreCatalogue catalogue = test::runTask(service.storeCatalogue(kiran));
    EXPECT_EQ(catalogue.size(), 8);
    ASSERT_TRUE(catalogue.discoveryRules());
    EXPECT_EQ(catalogue.discoveryRules()->size(), 2u);

    const auto state = test::runTask(accounts.read(kiran, session->rewardsScopeKey()));
    ASSERT_TRUE(state && state->snapshot);
    const DodarAderur wallet = DodarAderur::fromRewardAccount(*state);
    // Uses the wallet's own built-in looks and ownership, so the merge gets the same kind of input
    // as in the app and not hand-made lists.
    const auto merged =
        arcade::mergeStoreCatalogue(wallet.catalogue(), catalogue,
                                    [&wallet](const ArcadeCosmetic& c) { return wallet.owns(c); });
    // Collects the looks that still have an XP threshold after the merge and are not owned, which
    // means those the child has yet to discover.
    QStringList discoveries;
    for (const ArcadeCosmetic& look : merged)
        if (look.unlockXp && !wallet.owns(look))
            discoveries << look.name + QLatin1Char(':') + QString::number(*look.unlockXp);
    EXPECT_EQ(discoveries,
              (QStringList{QStringLiteral("Aurora trail:900"), QStringLiteral("Nebula key:1500")}));
    // 820 XP is below both thresholds, 900 and 1500, which is why both discoveries are still open
    // in the list above.
    EXPECT_EQ(wallet.totalXp(), 820);
}

// A paired child reads its own store catalogue with its device credential, and only its own.
TEST(DevStoreCatalogue, AChildsCredentialReadsOnlyItsOwnStore) {
    // The directory and the code string come before the back-end because it uses the one and its
    // log callback writes to the other.
    QTemporaryDir dir;
    QString code;
    devbackend::DevBackendOptions options{dir.path()};
    // The pairing code is only announced in the log, so the callback picks it out: the first word
    // after the marker. It has to be set before the back-end is created, as the options are handed
    // over there.
    options.log = [&code](const QString& line) {
        const QString marker = QStringLiteral("login code for Kiran: ");
        if (line.contains(marker))
            code = line.mid(line.indexOf(marker) + marker.size()).section(u' ', 0, 0);
    };
    devbackend::DevBackend backend(options);
    ASSERT_TRUE(backend.listen());
    ASSERT_FALSE(code.isEmpty());
    // Trades the code for the device's own token, which then stands in for a staff login in the
    // requests below.
    const Json paired =
        devStoreCall("POST", backend.origin() + QStringLiteral("/v1/player/pair"),
                     Json{{"secret", code.toStdString()}, {"deviceName", "Kiran's tablet"}});
    const QString token = QString::fromStdString(paired.value("token", ""));
    ASSERT_FALSE(token.isEmpty());
    const QString base = backend.origin() + QStringLiteral("/v1/app/arcade/students/");
    int status = 0;
    const Json own =
        devStoreCall("GET", base + QStringLiteral("kiran-naidoo/store"), Json(), token, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(own["items"].size(), 8u);
    // The token is valid but belongs to another child, so the answer is 403. The request without a
    // token gets 401, and the two must stay distinct.
    devStoreCall("GET", base + QStringLiteral("maya-naidoo/store"), Json(), token, &status);
    EXPECT_EQ(status, 403);
    devStoreCall("GET", base + QStringLiteral("kiran-naidoo/store"), Json(), {}, &status);
    EXPECT_EQ(status, 401);
}
