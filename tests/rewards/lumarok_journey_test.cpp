/*
 * Runs a real LumarokJourney widget, with its account store, cloud service, HTTP transport and a
 * temporary database, against a fake rewards server. A typical test seeds the learner and rules,
 * caches the account, shows the journey, and waits on its settled signal before checking the
 * widget, the preferences or the requests the server received. The fixture's token and gate flag
 * are read again at each call, so a test can change session or go offline midway. Refreshes run
 * asynchronously, which is why the tests wait for conditions or pump the event loop for longer
 * than the server's delay.
 */
#include "app/core/http/http_transport.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/screens/gamification/lumarok/lumarok_journey.h"
#include "app/screens/gamification/lumarok/lumarok_reveal.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/modal_layer.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadeCloudService;
using arcade::ArcadeCloudSession;
using gamification::LumarokJourney;
using gamification::LumarokReveal;
using gamification::RewardAccountStore;

namespace {

// Has to equal the scope key that the session derives from the fixture's token for u1, t1 and c1.
// The preference keys are built from it, so with another value the tests would look under keys the
// journey does not use.
const QString kScope = QStringLiteral(R"(["u1","t1","c1"])");

// With a world, the rule is a WORLD whose reward and world are the same id; without one it is a
// BADGE rewarding its own id, and worldId is left out.
rewards::Json discovery(const std::string& id, int xp, int order = 0, const char* world = nullptr) {
    rewards::Json r{{"id", id},
                    {"rewardId", world ? world : id.c_str()},
                    {"xp", xp},
                    {"order", order},
                    {"active", true},
                    {"celebrate", true},
                    {"rewardType", world ? "WORLD" : "BADGE"},
                    {"title", "Found " + id},
                    {"description", "A find"},
                    {"popupTitle", "New!"},
                    {"popupMessage", "Well done."}};
    if (world)
        r["worldId"] = world;
    return r;
}

// The id depends on n alone, so achievement(1, "") later serves to look up the id of the first
// achievement whatever its reward.
rewards::Json achievement(int n, const std::string& reward, int required = 50) {
    char id[40];
    // Six characters of prefix, 32 hex digits and the terminator make 39, which fits the 40 in the
    // buffer. For n = 1 the digits are 31 zeros and a 1.
    std::snprintf(id, sizeof id, "store_%032x", n);
    return rewards::Json{{"id", id},
                         {"title", "Star " + std::to_string(n)},
                         {"xpSource", {{"type", "global"}}},
                         {"requiredXp", required},
                         {"rewardId", reward}};
}

// The service's callbacks capture this fixture and the journey gets plain pointers to its service,
// account store and preferences, so those objects must outlive the widgets.
class Journey : public test::ProcessStateFixture {
protected:
    test::FakeRewardsService fake;
    test::TempDatabase tmp;
    // Parsed anew at each session lookup. Clearing it makes later calls find no session, without
    // rebuilding the service.
    QString token = test::FakeRewardsService::token("u1", "t1", "c1");
    // The answer of the service's gate for authoritative work. Setting it to false plays the
    // offline case: the sync is refused before a request is sent.
    bool allowed = true;
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    std::unique_ptr<RewardAccountStore> accounts;
    std::unique_ptr<ArcadeCloudService> service;
    app::Navigator* nav = nullptr;
    std::unique_ptr<test::WidgetHarness> harness;
    LumarokJourney* journey = nullptr;
    QStringList opened;
    int settled = 0;

    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(test::binDir() + QStringLiteral("/data"));
        // The database is opened before its tables are created, and both are done before the
        // stores that use it exist.
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
        accounts = std::make_unique<RewardAccountStore>(RewardAccountStore::Dependencies{
            &tmp.helper(), [](const QString&) {},
            [this]() -> QCoro::Task<std::optional<QString>> {
                const auto session = ArcadeCloudSession::fromToken(token);
                // A token that yields no session gives no scope either, instead of a made-up key.
                const std::optional<QString> scope =
                    session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
                co_return scope;
            }});
        ArcadeCloudService::Dependencies d;
        d.readSession = [this]() -> QCoro::Task<std::optional<ArcadeCloudSession>> {
            const auto session = ArcadeCloudSession::fromToken(token);
            co_return session;
        };
        d.allowAuthoritativeWork = [this](QString) -> QCoro::Task<bool> {
            const bool allow = allowed;
            co_return allow;
        };
        // The callback holds its own share of the transport, so sending does not depend on the
        // fixture's member staying set.
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        d.gatewayBaseUrl = [this] { return QString(fake.origin() + QStringLiteral("/v1")); };
        d.accounts = [this]() -> RewardAccountStore& { return *accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        service = std::make_unique<ArcadeCloudService>(std::move(d));
        nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
        harness = std::make_unique<test::WidgetHarness>(nav, QSize(1280, 800));
        // A page beneath the journey, so that popping the host page still leaves one to return to.
        nav->push([] { return new QWidget; }, QStringLiteral("opener"));
    }
    void TearDown() override {
        // The widgets go first, while the service, accounts and preferences they point to are
        // still alive.
        harness.reset();
        test::ProcessStateFixture::TearDown();
    }

    // With the default seed the learner has 120 XP, as the tests below expect. Rules at 50 or 100
    // XP are therefore reached at once, while those at 500, 900 or 5000 stay locked.
    void addLearner(rewards::LearnerSeed seed = {}) { fake.server().addLearner("t1", "ana", seed); }
    // What the arcade does before a journey shows: the learner's account is cached.
    void cacheAccount() {
        // Dereferences the session without a check, so the token must still be valid and the
        // learner must have been added to the server.
        test::runTask(service->_syncRewardAccount(*ArcadeCloudSession::fromToken(token),
                                                  QStringLiteral("ana"), false));
    }
    QString accountId() {
        return QString::fromStdString(
            fake.server().account("t1", "ana")["accountId"].get<std::string>());
    }
    // Seen discoveries are kept per scope and account id, not per player name. The account id is
    // read from the server, so the learner has to exist first.
    QString seenKey() { return gamification::lumarok_state::seenKey(kScope, accountId()); }
    // Each call builds a new journey and points the member at it. The settled counter is shared
    // and keeps running, so a test that shows a second journey resets it if it wants to wait for
    // that one.
    void show(const QString& player = QStringLiteral("ana"), int epoch = 0) {
        nav->push(
            [this, player, epoch] {
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                gamification::LumarokJourneyServices services;
                services.cloud = service.get();
                services.accounts = accounts.get();
                // Taken at the moment the page is built: a test that swaps the preferences must do
                // so before calling show().
                services.preferences = prefs.get();
                journey = new LumarokJourney(
                    services, player, [this](QString world) { opened << world; }, epoch, page);
                QObject::connect(journey, &LumarokJourney::settled, [this] { ++settled; });
                column->addWidget(journey);
                return page;
            },
            QStringLiteral("host"));
    }
    // Generous: a map of 150 cards takes seconds to build on a busy machine.
    bool idle(int settledAtLeast = 1) {
        // The count covers all settles since the last reset, so idle(2) waits for the second one,
        // not for two more. It is tested first because a settle proves that a journey exists to be
        // asked.
        return test::waitUntil([&] { return settled >= settledAtLeast && !journey->refreshing(); },
                               30000);
    }
    // The reveal is a page of its own on the navigator, so this is null whenever another page is
    // on top.
    LumarokReveal* reveal() const { return qobject_cast<LumarokReveal*>(nav->currentPage()); }
    support::ModalLayer* dialog() const { return journey ? journey->sourceDialog() : nullptr; }
    // Counts rule syncs; the achievements sync goes to a separate path and is counted by
    // sourcePosts().
    int lumarokPosts() const {
        return fake.requestsTo(QStringLiteral("/students/ana/lumarok")).size();
    }
    int sourcePosts() const {
        return fake.requestsTo(QStringLiteral("/students/ana/lumarok-v2")).size();
    }
};

} // namespace

TEST_F(Journey, WithoutAPolicyThereIsNoJourney) {
    rewards::LearnerSeed seed;
    seed.policy = false;
    addLearner(seed);
    cacheAccount();
    show();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(journey->hasPolicy());
    EXPECT_FALSE(journey->isVisible());
    EXPECT_EQ(journey->map(), nullptr);
}

TEST_F(Journey, OfflineShowsTheCacheAndFailsQuietly) {
    addLearner();
    // Both thresholds lie above the learner's 120 XP, so neither a reveal nor the source dialog
    // opens over the journey.
    fake.server().setLumarokRules(rewards::Json::array({discovery("far", 5000)}));
    fake.server().setSourceRules(rewards::Json::array({achievement(1, "avatar_fox", 500)}));
    cacheAccount();
    show();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(journey->sourceAchievements());
    EXPECT_FALSE(journey->showingCached());
    // Later, offline: the cached account, rules and source document show at once.
    allowed = false;
    // Popping leaves the opener page. The counter is then reset and the number of posts noted, so
    // what follows is measured for the second journey alone.
    nav->pop();
    settled = 0;
    const int posts = lumarokPosts();
    show();
    ASSERT_TRUE(test::waitUntil([&] { return journey->hasPolicy(); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(lumarokPosts(), posts) << "the gate refuses before anything is sent";
    EXPECT_EQ(journey->progress().totalXp(), 120);
    EXPECT_EQ(journey->progress().rules().last().id(), QStringLiteral("far"))
        << "the stored service list";
    ASSERT_TRUE(journey->sourceAchievements());
    EXPECT_TRUE(journey->showingCached());
    // The rebuilt panels show from a queued call: on a busy machine some turns later.
    EXPECT_TRUE(test::waitUntil([&] {
        return harness->visibleText().contains(
            QStringLiteral("Last verified progress \u00B7 connect to refresh"));
    }));
}

TEST_F(Journey, ProgressChangesDuringARefreshCauseOneMore) {
    addLearner();
    cacheAccount();
    // The delay holds the first answer back, so the notifications below arrive while a refresh is
    // still running.
    fake.delayAnswers(300);
    show();
    ASSERT_TRUE(test::waitUntil([&] { return journey->refreshing() && lumarokPosts() == 1; }));
    // Three changes during one refresh are merged into a single follow-up: two refreshes in total,
    // not four.
    for (int i = 0; i < 3; ++i)
        gamification::ProgressChanges::instance().notify(QStringLiteral("ana"));
    gamification::ProgressChanges::instance().notify(QStringLiteral("bob"));
    ASSERT_TRUE(idle(2));
    // Longer than the 300 ms delay, so a surplus third refresh would have time to show up in the
    // counts.
    test::pump(400);
    EXPECT_EQ(journey->refreshes(), 2);
    EXPECT_EQ(lumarokPosts(), 2);
    // Another learner's change does nothing.
    gamification::ProgressChanges::instance().notify(QStringLiteral("bob"));
    test::pump(100);
    EXPECT_EQ(journey->refreshes(), 2);
}

TEST_F(Journey, LaterStoresTheFirstGroupOnly) {
    addLearner();
    // At 120 XP, "early" and "world" are unlocked and "far" is not. The two are offered as
    // separate groups, with "early" first.
    fake.server().setLumarokRules(rewards::Json::array(
        {discovery("early", 50), discovery("world", 100, 0, "maths"), discovery("far", 900)}));
    cacheAccount();
    show();
    ASSERT_TRUE(test::waitUntil([&] { return reveal() != nullptr; }));
    EXPECT_EQ(reveal()->index(), 0);
    reveal()->pressLater();
    ASSERT_TRUE(test::waitUntil([&] { return reveal() == nullptr && journey->presented(); }));
    // Later marks the group on screen as seen and nothing more: "world" is unlocked too but must
    // stay out of the stored list.
    EXPECT_EQ(prefs->getStringList(seenKey()), QStringList{QStringLiteral("early")});
    // The second settle belongs to the sync that follows the answer to the reveal, and its request
    // carries the seen id checked below.
    ASSERT_TRUE(idle(2));
    test::pump(100);
    EXPECT_EQ(reveal(), nullptr) << "not offered again in this configuration";
    // The next rule sync reported the first group.
    const auto posts = fake.requestsTo(QStringLiteral("/students/ana/lumarok"));
    EXPECT_EQ(posts.last().json()["seen"], Json::array({"early"}));
    // A new epoch offers the rest; exploring opens the world.
    journey->setConfiguration(QStringLiteral("ana"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return reveal() != nullptr; }));
    EXPECT_EQ(gamification::LumarokReveal::counterText(reveal()->index(), 1),
              QStringLiteral("DISCOVERY 1 OF 1"));
    reveal()->pressMain();
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("maths")});
}

TEST_F(Journey, AFailedWriteKeepsTheGroupPending) {
    // Passes everything on to a memory store, but answers false for writes of seen discoveries
    // while refuse is set. Other writes still succeed, so the failure is confined to that one
    // step.
    class Refusing : public Preferences {
    public:
        std::shared_ptr<Preferences> inner = makeMemoryPreferences();
        bool refuse = true;
        std::optional<QVariant> value(const QString& key) const override {
            return inner->value(key);
        }
        QStringList keys() const override { return inner->keys(); }
        QCoro::Task<bool> setValue(QString key, QVariant value) override {
            if (refuse && key.startsWith(QLatin1String("lumarok_seen_v1:")))
                co_return false;
            auto write = inner->setValue(std::move(key), std::move(value));
            const bool stored = co_await std::move(write);
            co_return stored;
        }
        QCoro::Task<bool> remove(QString key) override { return inner->remove(std::move(key)); }
    };
    auto refusing = std::make_shared<Refusing>();
    // Must come before show(), which hands the journey a plain pointer to whatever prefs holds
    // then.
    prefs = refusing;
    addLearner();
    fake.server().setLumarokRules(rewards::Json::array({discovery("early", 50)}));
    cacheAccount();
    show();
    ASSERT_TRUE(test::waitUntil([&] { return reveal() != nullptr; }));
    reveal()->pressMain();
    // Waits for the refused write to finish with the reveal still open; checking index() earlier
    // could pass simply because nothing had happened yet.
    ASSERT_TRUE(test::waitUntil([&] { return reveal() && !reveal()->busy(); }));
    EXPECT_EQ(reveal()->index(), 0) << "stays on the group";
    // The set held in memory must not run ahead of the store, or the group would count as seen
    // although nothing was saved.
    EXPECT_FALSE(journey->deviceSeen().contains(QStringLiteral("early")));
    // The same open reveal is pressed again, which shows that a failed write can be retried in
    // place.
    refusing->refuse = false;
    reveal()->pressMain();
    ASSERT_TRUE(test::waitUntil([&] { return reveal() == nullptr; }));
    EXPECT_TRUE(journey->deviceSeen().contains(QStringLiteral("early")));
}

TEST_F(Journey, SourceDialogOnceAndOnlyKeepExploringReportsIt) {
    addLearner();
    fake.server().setSourceRules(rewards::Json::array({achievement(1, "avatar_fox")}));
    cacheAccount();
    show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_TRUE(harness->visibleText().contains(LumarokJourney::kSourceTitle));
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("Global XP \u00B7 earned!")));
    // A press outside the card closes it unseen.
    QWidget* layer = dialog();
    // The point (5, 5) is near the layer's corner, away from the card. sendEvent delivers before
    // it returns, so the event may live on the stack.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer, &outside);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr && journey->presented(); }));
    // The key includes the migration id besides scope, player and account, so what was seen under
    // one migration does not count for another.
    const QString sourceKey = gamification::lumarok_state::sourceKey(
        kScope, QStringLiteral("ana"), accountId(),
        QString::fromStdString(
            fake.server().account("t1", "ana")["account"]["migrationId"].get<std::string>()));
    EXPECT_FALSE(prefs->containsKey(sourceKey + QStringLiteral(":seen")));
    ASSERT_TRUE(idle());
    journey->refresh();
    // Asks for one settle beyond those counted so far, so the refresh just started has to finish.
    ASSERT_TRUE(idle(settled + 1));
    test::pump(100);
    EXPECT_EQ(dialog(), nullptr) << "at most once per configuration";
    // Offered again for a new epoch; Keep exploring stores and reports it.
    journey->setConfiguration(QStringLiteral("ana"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    auto* keep = dialog()->findChild<QPushButton*>(QStringLiteral("lumarokKeepExploring"));
    ASSERT_NE(keep, nullptr);
    keep->click();
    // A sync may also report an empty list, so the wait is for a last report that has something in
    // it.
    ASSERT_TRUE(test::waitUntil([&] {
        return !fake.server().sourceSeenReports().empty() &&
               !fake.server().sourceSeenReports().back().empty();
    }));
    EXPECT_EQ(prefs->getStringList(sourceKey + QStringLiteral(":seen")),
              QStringList{QString::fromStdString(achievement(1, "")["id"].get<std::string>())});
    EXPECT_EQ(fake.server().sourceSeenReports().back(),
              std::vector<std::string>{achievement(1, "")["id"].get<std::string>()});
}

TEST_F(Journey, AScopeChangeClosesTheDialogAndDropsALateResult) {
    addLearner();
    fake.server().setSourceRules(rewards::Json::array({achievement(1, "avatar_fox")}));
    cacheAccount();
    show();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // A session change must drop what belongs to the old scope: the dialog closes and both the
    // policy and the source achievements are gone.
    SessionScopeChanges::sessionChanged(true);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_FALSE(journey->hasPolicy());
    EXPECT_FALSE(journey->sourceAchievements());
    // A refresh whose answer comes after the next change is dropped.
    fake.delayAnswers(300);
    settled = 0;
    journey->refresh();
    // Waits until the refresh's request has reached the server, so the next session change falls
    // between request and answer.
    ASSERT_TRUE(test::waitUntil([&] { return lumarokPosts() >= 2; }));
    SessionScopeChanges::sessionChanged(true);
    ASSERT_TRUE(idle());
    // By now the answer delayed by 300 ms has come in; if it were applied, the policy or rules
    // would be back.
    test::pump(500);
    EXPECT_FALSE(journey->hasPolicy());
    EXPECT_TRUE(journey->progress().rules().isEmpty());
}

TEST_F(Journey, ManySeenDiscoveriesAreReportedAHundredAtATime) {
    addLearner();
    rewards::Json many = rewards::Json::array();
    QStringList seen;
    for (int i = 0; i < 150; ++i) {
        const std::string id = "d" + std::to_string(1000 + i);
        // XP runs from 0 to 99 and then starts over, so all 150 are unlocked at 120 XP. d1100 has
        // 0 XP like d1000 yet opens the second batch, which shows that batches are not cut by XP.
        many.push_back(discovery(id, i % 100));
        seen << QString::fromStdString(id);
    }
    fake.server().setLumarokRules(many);
    cacheAccount();
    // Stored before the journey is shown, so there is nothing left to reveal and the ids are
    // merely waiting to be reported to the server.
    test::runTask(prefs->setStringList(seenKey(), seen));
    show();
    ASSERT_TRUE(idle());
    auto posts = fake.requestsTo(QStringLiteral("/students/ana/lumarok"));
    ASSERT_EQ(posts.size(), 1);
    const Json first = posts.last().json()["seen"];
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first[0], "d1000") << "in unlock order";
    EXPECT_EQ(reveal(), nullptr) << "everything was seen here";
    // A request carries at most 100 ids and the rest waits for the next refresh: 100 first, then
    // the remaining 50, without repeating those already reported.
    journey->refresh();
    ASSERT_TRUE(idle(2));
    posts = fake.requestsTo(QStringLiteral("/students/ana/lumarok"));
    ASSERT_EQ(posts.size(), 2);
    const Json second = posts.last().json()["seen"];
    ASSERT_EQ(second.size(), 50u);
    EXPECT_EQ(second[0], "d1100");
}

TEST_F(Journey, AnotherMigrationIsNotStored) {
    addLearner();
    fake.server().setSourceRules(rewards::Json::array({achievement(1, "avatar_fox", 9999)}));
    cacheAccount();
    show();
    ASSERT_TRUE(idle());
    const auto keysBefore = prefs->keys();
    // The server now answers for a different migration than the one in the cached account. The
    // reply must not be stored, while the document already held stays in use.
    fake.server().changeMigration("t1", "ana");
    journey->refresh();
    ASSERT_TRUE(idle(2));
    QStringList sourceKeys;
    for (const QString& key : prefs->keys())
        if (key.startsWith(QLatin1String("lumarok_source_v2:")))
            sourceKeys << key;
    EXPECT_EQ(sourceKeys.size(), 1) << "only the first migration's document";
    EXPECT_TRUE(journey->sourceAchievements());
}

TEST_F(Journey, GuestsAndLocalPlayersHaveNone) {
    addLearner();
    cacheAccount();
    for (const QString& player :
         {QStringLiteral("arcade_guest"), QStringLiteral("arcade_player:x")}) {
        // Each pass builds a new journey, so its refresh count starts at 0 and must stay there.
        // The service is called directly as well, since it has to refuse these players by itself.
        show(player);
        test::pump(200);
        EXPECT_EQ(journey->refreshes(), 0) << player.toStdString();
        EXPECT_THROW(test::runTask(service->syncLumarok(player)), arcade::ArcadeCloudException);
    }
}

TEST_F(Journey, TheSyncsAnswersAtTheirEdges) {
    addLearner();
    cacheAccount();
    const QString path = test::FakeRewardsService::path(QStringLiteral("/students/ana/lumarok"));
    const Json account = fake.server().account("t1", "ana");
    // Queued answers are used up in order, one for each sync below. Missing rules and rules of the
    // wrong type both read as an empty list, but an answer without an account is an error even
    // when its rules are fine.
    fake.http().queue("POST", path,
                      test::FakeResponse::json(200, Json{{"rewardAccount", account}}));
    fake.http().queue(
        "POST", path,
        test::FakeResponse::json(200, Json{{"rewardAccount", account}, {"rules", 5}}));
    fake.http().queue("POST", path, test::FakeResponse::json(200, Json{{"rules", Json::array()}}));
    EXPECT_EQ(test::runTask(service->syncLumarok(QStringLiteral("ana"))), Json::array());
    EXPECT_EQ(test::runTask(service->syncLumarok(QStringLiteral("ana"))), Json::array());
    EXPECT_THROW(test::runTask(service->syncLumarok(QStringLiteral("ana"))),
                 gamification::RewardFormatError)
        << "an answer without its account";
    const auto sent = fake.requestsTo(QStringLiteral("/students/ana/lumarok"));
    ASSERT_EQ(sent.size(), 3);
    // With no ids to report, the request still carries an empty "seen" array.
    EXPECT_EQ(sent[0].json(), Json({{"seen", Json::array()}}));
    // The source sync sends its contract and verifies the reply against the reply's account.
    const auto verified = test::runTask(
        service->syncAchievementsV2(QStringLiteral("ana"), {QStringLiteral("store_x")}));
    EXPECT_EQ(verified.globalXp(), 120);
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/students/ana/lumarok-v2")).last().json(),
              Json({{"contractVersion", 2}, {"seen", Json::array({"store_x"})}}));
    // Without a token there is no session, so the sync must throw instead of returning an empty
    // result.
    token.clear();
    EXPECT_THROW(test::runTask(service->syncAchievementsV2(QStringLiteral("ana"), {})),
                 arcade::ArcadeCloudException);
}
