/*
 * Runs the display side of rewards: the figures of a learner, the honours and the look shown in
 * lists, the guard around a load, the wallet arithmetic and the equipping of an item.
 * DisplayFixture joins a temporary database and a real account store with a fake gateway, a clock
 * moved by hand and a cloud service that has no session. A test writes rows or saves an account,
 * loads through the code under test and compares the result, often with the number of requests the
 * gateway saw. Loader and guard also react to the process-wide SessionScopeChanges, so its state
 * has to be reset around their checks.
 */
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/player_honours.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/services/scope_changes.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/printers.h"
#include "tests/support/reward_documents.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadeCloudException;
using arcade::CosmeticKind;
using arcade::DodarAderur;
using arcade::RazurStore;
using gamification::PlayerHonours;
using gamification::RewardAccountSnapshot;
using gamification::RewardAccountStore;
using gamification::StudentGameSummary;

namespace {

const QString kAna = QStringLiteral("ana");

// A learner's figures, the rewards account cache, a gateway that answers "/xp/{slug}", a clock
// the test moves, and an arcade cloud service without a session.
struct DisplayFixture {
    test::FakeGateway gateway;
    // Declared before accounts, which keeps a pointer to its helper.
    test::TempDatabase tmp;
    std::optional<QString> scope = kKey;
    RewardAccountStore accounts{
        RewardAccountStore::Dependencies{&tmp.helper(), [](const QString&) {},
                                         [this]() -> QCoro::Task<std::optional<QString>> {
                                             const std::optional<QString> now = scope;
                                             co_return now;
                                         }}};
    std::unique_ptr<arcade::ArcadeCloudService> cloud = makeCloud();
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    QStringList refreshed;
    // When each learner was last checked remotely. Every sources() call hands out this same map;
    // with a new one per load the five-minute wait would be forgotten and each load would ask
    // again.
    std::shared_ptr<QHash<QString, QDateTime>> checked =
        std::make_shared<QHash<QString, QDateTime>>();
    std::shared_ptr<api::NodeBackendApi> api;
    // Copied by sources(), so a test has to change it before it loads.
    std::chrono::milliseconds remoteTimeout{std::chrono::seconds(3)};

    DisplayFixture() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
        auto tokens = std::make_shared<test::FakeBearerSource>();
        tokens->node = QStringLiteral("node-token");
        api::NodeApiClient::Options o;
        o.config = gateway.config();
        o.links = {tokens, std::make_shared<test::FakeGate>(), std::make_shared<test::FakeScope>()};
        api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
    }

    // Static because it runs as a member initialiser and needs nothing of the fixture. There is no
    // session and authoritative work is not allowed, so nothing should be sent; a path that tries
    // to, or that asks for the store or the database, throws.
    static std::unique_ptr<arcade::ArcadeCloudService> makeCloud() {
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            throw std::runtime_error("no network here");
            // Never reached, but the co_return makes the lambda a coroutine: the exception then
            // travels in the task and comes out where it is awaited, not at the call.
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        d.accounts = []() -> RewardAccountStore& { throw std::runtime_error("unused"); };
        d.database = []() -> db::DBHelper& { throw std::runtime_error("unused"); };
        return std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }

    gamification::GameSummarySources sources() {
        gamification::GameSummarySources s;
        s.database = &tmp.helper();
        s.accounts = &accounts;
        s.refreshPlayer = [this](const QString& learner) { refreshed << learner; };
        // Holds its own share of the client, so a request that outlives its time limit still has
        // one to finish on.
        s.remoteXp = [api = api](QString learner) { return api->getXp(learner); };
        s.now = [this] { return clock; };
        s.remoteChecked = checked;
        s.remoteTimeout = remoteTimeout;
        return s;
    }
    StudentGameSummary load(const QString& learner = kAna, bool refreshRemote = true) {
        return test::runTask(StudentGameSummary::load(learner, refreshRemote, sources()));
    }
    arcade::RazurStoreLinks storeLinks() { return {&tmp.helper(), &accounts, cloud.get()}; }
    // Each call gives a new loader; a test about what a loader remembers has to keep one.
    gamification::RewardsDisplayLoader loader() {
        return gamification::RewardsDisplayLoader({storeLinks(), sources(), {}});
    }

    void saveAccount(const std::function<void(Json&)>& change = {}) {
        Json doc = test::rewardAccountDocument();
        if (change)
            change(doc);
        test::runTask(accounts._save(kAna, kKey, RewardAccountSnapshot::fromJson(doc, kAna, "t1")));
    }
    void markUnavailable() { test::runTask(accounts.markUpgradeRequired(kAna, kKey)); }
    // QVariant lets a case put texts into the number columns. Like the other row helpers this
    // writes plain SQL and tells nobody, so a figure a loader remembers stays as it was.
    void progress(const QVariant& total, const QVariant& lesson, const QVariant& game) {
        tmp.exec(QStringLiteral("INSERT OR REPLACE INTO student_progress (student_slug, xp_total, "
                                "xp_lesson_total, xp_game_total) VALUES ('ana', ?, ?, ?)"),
                 {total, lesson, game});
    }
    void stats(int xp, int games, int streak) {
        tmp.exec(QStringLiteral("INSERT INTO arcade_stats (student_slug, xp, games_played, streak, "
                                "updated_at) VALUES ('ana', ?, ?, ?, '2026-01-01T00:00:00')"),
                 {xp, games, streak});
    }
    void memory(const char* document) {
        tmp.exec(QStringLiteral("INSERT OR REPLACE INTO arcade_game_progress (student_slug, "
                                "game_id, data_json) VALUES ('ana', 'memory_match', ?)"),
                 {QString::fromUtf8(document)});
    }
    void cosmetics(const char* document) {
        tmp.exec(QStringLiteral("INSERT OR REPLACE INTO arcade_game_progress (student_slug, "
                                "game_id, data_json) VALUES ('ana', 'arcade_cosmetics', ?)"),
                 {QString::fromUtf8(document)});
    }
    int xpRequests() const { return gateway.callsTo(test::FakeGateway::kXp).size(); }
    qint64 storedTotal() const {
        return tmp
            .value(QStringLiteral("SELECT xp_total FROM student_progress WHERE "
                                  "student_slug = 'ana'"))
            .toLongLong();
    }
};

// Filled by position in the cases, so the order of the fields matters: lesson, game, total, games
// played, streak, memory level, levels with a best, scheme, unavailable.
struct Figures {
    qint64 lesson, game, total, games, streak;
    int memoryLevel;
    qint64 memoryBest;
    bool scheme, unavailable;
};

void expectFigures(const StudentGameSummary& s, const Figures& f, const char* name) {
    EXPECT_EQ(s.lessonXp, f.lesson) << name;
    EXPECT_EQ(s.gameXp, f.game) << name;
    EXPECT_EQ(s.totalXp, f.total) << name;
    EXPECT_EQ(s.gamesPlayed, f.games) << name;
    EXPECT_EQ(s.streak, f.streak) << name;
    EXPECT_EQ(s.memoryLevel, f.memoryLevel) << name;
    EXPECT_EQ(s.memoryLevelsWithBest, f.memoryBest) << name;
    EXPECT_EQ(s.rewardScheme, f.scheme) << name;
    EXPECT_EQ(s.unavailable, f.unavailable) << name;
}

} // namespace

TEST(StudentGameSummary, FiguresComeFromTheConfirmedAccountOrTheLocalTables) {
    struct Case {
        const char* name;
        QString learner;
        std::function<void(DisplayFixture&)> setup;
        Figures expected;
    };
    // The last cases show the limits. The memory level is kept between 1 and 20, so 0 reads as 1
    // and 27 as 20. Texts are read as numbers, 12.6 rounding to 13 while -4 and abc count as 0.
    const std::vector<Case> cases{
        {"guest",
         QStringLiteral("arcade_guest"),
         [](DisplayFixture& d) { d.stats(50, 3, 2); },
         {0, 0, 0, 0, 0, 1, 0, false, false}},
        {"empty slug", QString(), [](DisplayFixture&) {}, {0, 0, 0, 0, 0, 1, 0, false, false}},
        {"scheme figures win over higher local ones",
         kAna,
         [](DisplayFixture& d) {
             // The account has 100 + 20 = 120 XP, and these replace the local 900, 800 and 100
             // although they are lower. Games played and the streak still come from arcade_stats.
             d.progress(900, 800, 100);
             d.stats(400, 6, 2);
             d.saveAccount();
         },
         {100, 20, 120, 6, 2, 1, 0, true, false}},
        {"scheme without a usable account keeps local games",
         kAna,
         [](DisplayFixture& d) {
             // XP shows as 0 rather than the local 900, which no account confirms. The 6 games,
             // the streak and memory level 4 with its two bests do not depend on the account and
             // stay.
             d.progress(900, 800, 100);
             d.stats(400, 6, 2);
             d.memory(R"({"highest_unlocked":4,"best_by_level":{"1":3,"2":5}})");
             d.markUnavailable();
         },
         {0, 0, 0, 6, 2, 4, 2, true, true}},
        {"account of another scope",
         kAna,
         [](DisplayFixture& d) {
             // Unlike the case before, the 6 games stay hidden too: under another user's scope the
             // learner's local figures are not shown.
             d.stats(400, 6, 2);
             d.saveAccount();
             d.scope = kOtherUser;
         },
         {0, 0, 0, 0, 0, 1, 0, true, true}},
        {"local 300/200/50 with arcade 120",
         kAna,
         [](DisplayFixture& d) {
             // The game figure is the larger of 50 and 120. The total then is 200 + 120 = 320,
             // which beats the stored 300.
             d.progress(300, 200, 50);
             d.stats(120, 1, 0);
         },
         {200, 120, 320, 1, 0, 1, 0, false, false}},
        {"memory level 0",
         kAna,
         [](DisplayFixture& d) { d.memory(R"({"highest_unlocked":0})"); },
         {0, 0, 0, 0, 0, 1, 0, false, false}},
        {"memory level 27",
         kAna,
         [](DisplayFixture& d) { d.memory(R"({"highest_unlocked":27})"); },
         {0, 0, 0, 0, 0, 20, 0, false, false}},
        {"texts 12.6, -4 and abc",
         kAna,
         [](DisplayFixture& d) { d.progress(QStringLiteral("abc"), QStringLiteral("12.6"), "-4"); },
         {13, 0, 13, 0, 0, 1, 0, false, false}},
    };
    for (const Case& c : cases) {
        DisplayFixture d;
        c.setup(d);
        expectFigures(d.load(c.learner, false), c.expected, c.name);
        EXPECT_EQ(d.xpRequests(), 0) << c.name;
    }
}

TEST(StudentGameSummary, RemoteCheckRunsEveryFiveMinutesAndNeverLowersFigures) {
    DisplayFixture d;
    d.progress(100, 60, 40);
    d.gateway.on(test::FakeGateway::kXp, [](const test::FakeGateway::Call&) {
        return test::FakeResponse::json(200, Json{{"lessonXp", 90}, {"gameXp", 30}, {"xp", 500}});
    });
    const auto first = d.load();
    EXPECT_EQ(d.xpRequests(), 1);
    EXPECT_EQ(d.gateway.callsTo(test::FakeGateway::kXp)[0].path, "/xp/ana");
    // The larger figure wins each time: lesson 90 over 60, game 40 over 30, total 500 over 100.
    EXPECT_EQ(first.lessonXp, 90);
    EXPECT_EQ(first.gameXp, 40) << "the larger game figure stays";
    EXPECT_EQ(first.totalXp, 500) << "only \"xp\" carries the remote total";
    EXPECT_EQ(d.refreshed, QStringList{kAna});

    // 299 seconds, one short of the limit; the second added next makes it exactly 300, which is
    // already enough for a new check.
    d.clock = d.clock.addSecs(4 * 60 + 59);
    d.load();
    EXPECT_EQ(d.xpRequests(), 1) << "4 min 59 s after the check";
    d.clock = d.clock.addSecs(1);
    d.gateway.on(test::FakeGateway::kXp, [](const test::FakeGateway::Call&) {
        return test::FakeResponse::json(200, Json{{"lessonXp", 1}, {"gameXp", 1}, {"xpTotal", 2}});
    });
    const auto lower = d.load();
    EXPECT_EQ(d.xpRequests(), 2) << "5 min after the check";
    EXPECT_EQ(lower.totalXp, 500) << "lower remote figures write nothing";
    // The first check wrote its total to student_progress, so the 500 is stored and not just
    // remembered.
    EXPECT_EQ(d.storedTotal(), 500);

    // Ten minutes make a check due, so it is the false alone that keeps the request away.
    d.clock = d.clock.addSecs(10 * 60);
    d.load(kAna, false);
    EXPECT_EQ(d.xpRequests(), 2) << "without refreshRemote nothing is asked";
    // Four loads, three of them with refreshRemote. The one at 4 min 59 s counts as well: it
    // refreshes the player though it asks for no XP.
    EXPECT_EQ(d.refreshed.size(), 3);
}

TEST(StudentGameSummary, RemoteCheckGivesUpAfterThreeSecondsAndSkipsSchemeLearners) {
    DisplayFixture d;
    // With this limit the test need not wait the usual three seconds. The answer below never
    // comes, so only the limit ends the wait.
    d.remoteTimeout = std::chrono::milliseconds(300);
    d.progress(100, 60, 40);
    d.gateway.on(test::FakeGateway::kXp,
                 [](const test::FakeGateway::Call&) { return test::FakeResponse::hang(); });
    const auto hung = d.load();
    EXPECT_EQ(hung.totalXp, 100) << "the local figures stand";
    EXPECT_EQ(d.xpRequests(), 1);

    // A new fixture has no check behind it and refreshRemote is at its default, so a check would
    // be due; the saved account alone keeps the request away.
    DisplayFixture scheme;
    scheme.saveAccount();
    scheme.load();
    EXPECT_EQ(scheme.xpRequests(), 0) << "a learner on the scheme is never checked remotely";
}

TEST(StudentGameSummary, ShowingALearnerWithoutProgressWritesNothing) {
    DisplayFixture d;
    expectFigures(d.load(kAna, false), {0, 0, 0, 0, 0, 1, 0, false, false}, "no rows");
    // The list paths are run too, as none of the three may leave a row behind.
    test::runTask(d.loader().honours(kAna));
    test::runTask(d.loader().appearance(kAna));
    EXPECT_EQ(d.tmp.value(QStringLiteral("SELECT COUNT(*) FROM student_progress")).toInt(), 0)
        << "a missing progress row reads as the default one";
}

// What a list shows of a learner is read once, and again after the learner's progress or the
// session scope changed: told at once, before the broadcast arrives, or by the broadcast alone.
TEST(RewardsDisplayLoader, KeepsALearnersHonoursUntilTheLearnerOrTheScopeChanges) {
    // The scope state is shared by the whole process. It is reset before and after, so that
    // neither an earlier test nor a later one is affected.
    SessionScopeChanges::resetForTests();
    DisplayFixture d;
    d.progress(100, 60, 40);
    gamification::RewardsDisplayLoader loader = d.loader();
    const auto shown = [&] {
        const PlayerHonours honours = test::runTask(loader.honours(kAna));
        return std::pair(honours.summary().totalXp, honours.achievementCodes().size());
    };
    EXPECT_EQ(shown(), std::pair(qint64(100), qsizetype(0)));
    // Plain SQL announces nothing, so the next read still gives 100 and no achievement; the new
    // values show only after the notify.
    d.progress(300, 200, 100);
    d.tmp.exec(QStringLiteral("INSERT INTO student_achievements (id, student_slug, code, "
                              "unlocked_at) VALUES ('a1', 'ana', 'LEVEL_UP', '')"));
    EXPECT_EQ(shown(), std::pair(qint64(100), qsizetype(0))) << "kept: no change was told";
    EXPECT_EQ(test::runTask(loader.honours(QStringLiteral("bo"))).summary().totalXp, 0)
        << "another learner is read for itself";

    gamification::ProgressChanges::instance().notify(kAna);
    EXPECT_EQ(shown(), std::pair(qint64(300), qsizetype(1))) << "told, broadcast still waiting";
    d.progress(500, 300, 200);
    // Only the signal, without notify, so the loader must listen to it as well.
    emit gamification::ProgressChanges::instance().changed(kAna);
    EXPECT_EQ(shown(), std::pair(qint64(500), qsizetype(1))) << "a broadcast alone";
    d.progress(700, 400, 300);
    SessionScopeChanges::sessionChanged(true);
    EXPECT_EQ(shown(), std::pair(qint64(700), qsizetype(1))) << "a scope change";
    SessionScopeChanges::resetForTests();
}

TEST(RewardsPresentation, AScopeChangeDuringTheLoadGivesTheFallback) {
    const auto guard = gamification::PresentationGuard{};
    auto signOutWhileLoading = []() -> QCoro::Task<int> {
        // The scope changes while the load is running. Its 7 belongs to the earlier session and is
        // thrown away for the fallback -1.
        SessionScopeChanges::sessionChanged(false);
        co_return 7;
    };
    EXPECT_EQ(
        test::runTask(gamification::loadRewardsPresentation<int>(signOutWhileLoading, -1, guard)),
        -1);
    EXPECT_EQ(test::runTask(gamification::loadRewardsPresentation<int>(
                  []() -> QCoro::Task<int> { co_return 7; }, -1, guard, true)),
              7)
        << "a guest loads without the checks";

    // The sign-out above must not reach the checks that follow.
    SessionScopeChanges::resetForTests();
    bool called = false;
    gamification::PresentationGuard gateway;
    gateway.gatewaySession = [] {
        return std::optional(gamification::PresentationIdentity{"u1", "t1", "c1"});
    };
    // The scope names user u2 while the gateway session is u1, so the mismatch is found before the
    // load starts. The callback reads this variable by reference, which lets the test change it
    // below.
    std::optional<QString> scope = QStringLiteral(R"(["u2","t1","c1"])");
    gateway.resolveSyncScope = [&scope]() -> QCoro::Task<std::optional<QString>> {
        const auto s = scope;
        co_return s;
    };
    auto loader = [&called]() -> QCoro::Task<int> {
        called = true;
        co_return 7;
    };
    EXPECT_EQ(test::runTask(gamification::loadRewardsPresentation<int>(loader, -1, gateway)), -1);
    EXPECT_FALSE(called) << "another user's scope never calls the loader";
    scope = QStringLiteral(R"(["u1","t1",null])");
    EXPECT_EQ(test::runTask(gamification::loadRewardsPresentation<int>(loader, -1, gateway)), 7)
        << "a null centre matches any centre";
}

TEST(PlayerHonours, ConfirmedXpDecidesTheThousandBadgeForSchemeLearners) {
    const auto honours = [](const StudentGameSummary& s, QSet<QString> codes) {
        QStringList titles;
        for (const auto& b : PlayerHonours(DodarAderur::defaultAppearance(), s, codes).badges())
            titles << b.title;
        return titles;
    };
    StudentGameSummary confirmed;
    confirmed.rewardScheme = true;
    // 1200 confirmed XP earn the badge with no stored code behind it.
    confirmed.totalXp = 1200;
    EXPECT_EQ(honours(confirmed, {}), QStringList{"1,000 XP"});
    // The other way round: with no confirmed figure the stored XP_1000 code counts for nothing,
    // while LEVEL_UP, which does not rest on that figure, stays.
    EXPECT_EQ(honours(StudentGameSummary::unavailableSummary(), {"XP_1000", "LEVEL_UP"}),
              QStringList{"Level Up"});
    StudentGameSummary legacy;
    // Off the scheme the stored codes decide, so 5000 XP without a code give no badge.
    legacy.totalXp = 5000;
    EXPECT_EQ(honours(legacy, {}), QStringList{});
    EXPECT_EQ(honours(legacy, {"LEVEL_UP", "XP_1000", "FIRST_LESSON"}),
              (QStringList{"First Mission", "1,000 XP", "Level Up"}))
        << "in the order of the badge list";

    DisplayFixture d;
    d.progress(100, 60, 40);
    test::runTask(d.tmp.helper().unlockAchievement(kAna, QStringLiteral("STREAK_3")));
    d.cosmetics(R"({"purchases":{"title_moon":{"price":100}},"equipped":{"title":"title_moon"}})");
    const PlayerHonours loaded = test::runTask(d.loader().honours(kAna));
    EXPECT_EQ(loaded.title(), "Moon Explorer");
    ASSERT_EQ(loaded.badges().size(), 1);
    EXPECT_EQ(loaded.badges()[0].code, "STREAK_3");
    EXPECT_EQ(d.xpRequests(), 0) << "honours make no server request";
    EXPECT_TRUE(d.refreshed.isEmpty());
}

TEST(RazurWallet, UnitsOwnershipAndTheSelectedLook) {
    // 1000 units are one Razur. Zeros at the end are dropped, so 2050 is 2.05 and 1000 is plain 1.
    for (const auto& [units, text] :
         std::vector<std::pair<qint64, const char*>>{{0, "0"},
                                                     {1, "0.001"},
                                                     {10, "0.01"},
                                                     {1000, "1"},
                                                     {1500, "1.5"},
                                                     {2050, "2.05"},
                                                     {1234567, "1234.567"}})
        EXPECT_EQ(DodarAderur::formatUnits(units), text) << units;

    // 5 earned, 2 + 1 = 3 spent, 2 left. The price written as a text counts like a number.
    const auto legacy = DodarAderur::fromData(
        5, Json::parse(R"({"purchases":{"frame_orbit":{"price":"2"},"avatar_fox":{"price":1}},
                           "equipped":{"avatar":"avatar_fox","frame":"frame_orbit",
                                       "title":"frame_nebula"}})"));
    EXPECT_EQ(legacy.spentUnits(), 3000);
    EXPECT_EQ(legacy.balance(), 2);
    EXPECT_EQ(legacy.selected(CosmeticKind::avatar).id, "avatar_profile")
        << "a retired avatar is never the selected look";
    EXPECT_EQ(legacy.selected(CosmeticKind::frame).id, "frame_orbit");
    EXPECT_EQ(legacy.selected(CosmeticKind::title).id, "title_cadet")
        << "an id of another kind selects the default";
    // 1 earned against a price of 9 would be 8 below zero; the balance stops at 0.
    EXPECT_EQ(
        DodarAderur::fromData(1, Json::parse(R"({"purchases":{"x":{"price":9}}})")).balanceUnits(),
        0);
    const auto unavailable = DodarAderur::unavailableWallet();
    EXPECT_EQ(unavailable.formattedBalance(), "—");
    EXPECT_FALSE(unavailable.canEquip());
}

TEST(RazurStore, EquipFollowsTheLearnersRoad) {
    DisplayFixture d;
    // The frame counts as owned because it is among the purchases; that its price of 80 is far
    // above the 3 earned does not matter for wearing it.
    d.cosmetics(R"({"purchases":{"frame_orbit":{"price":80}},"lessonEarned":3})");
    RazurStore store(kAna, d.storeLinks());
    const DodarAderur worn = test::runTask(store.equip(QStringLiteral("frame_orbit")));
    EXPECT_EQ(worn.selected(CosmeticKind::frame).id, "frame_orbit")
        << "a learner without a session changes the look on the device";
    EXPECT_EQ(worn.legacyEarned(), 3);
    try {
        test::runTask(store.equip(QStringLiteral("frame_nebula")));
        ADD_FAILURE() << "an item not owned is refused";
    } catch (const gamification::RewardStateError& e) {
        EXPECT_EQ(e.message(), RazurStore::kUnlockFirst);
    }

    // This row ties the learner to a cloud account. The fixture's cloud has no session, so from
    // now on the same store refuses even a change it would have made on the device.
    d.tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_bindings (student_slug, owner_key, "
                              "remote_id) VALUES ('ana', 'tenant:t1', 'r1')"));
    try {
        test::runTask(store.equip(QStringLiteral("frame_classic")));
        ADD_FAILURE() << "a bound learner needs a sign-in";
    } catch (const ArcadeCloudException& e) {
        EXPECT_EQ(e.message(), RazurStore::kSignInToChange);
    }

    DisplayFixture scheme;
    // Only equip is switched off. The account stays usable and can still be read, as the end of
    // the test shows.
    scheme.saveAccount([](Json& doc) { doc["capabilities"]["equip"] = false; });
    RazurStore onAccount(kAna, scheme.storeLinks());
    try {
        test::runTask(onAccount.equip(QStringLiteral("frame_classic")));
        ADD_FAILURE() << "an account that may not equip refuses";
    } catch (const ArcadeCloudException& e) {
        EXPECT_EQ(e.message(), RazurStore::kSavedToAccount) << "it can still purchase";
        EXPECT_EQ(e.status(), 426);
    }
    const DodarAderur look = test::runTask(onAccount.readAppearance());
    EXPECT_TRUE(look.usesRewardAccount());
    EXPECT_EQ(look.equipped().value("frame"), "frame_orbit");
    // A slug of blanks counts as no learner and becomes the guest.
    EXPECT_EQ(RazurStore(QStringLiteral("  "), scheme.storeLinks()).slug(), "arcade_guest");
}
