/*
 * Tests the workspace where a parent picks practice games, attaches Raviz to make missions of
 * them, and sends the result: first the state object alone, then the page around it. A send posts
 * the practice picks as one focus plan and then the missions one by one, and the request log of
 * the fake server shows what went out and in which order. The state tests answer the confirmation
 * themselves and fix the clock, while the page tests go through the real dialog. Loads are
 * asynchronous, so tests wait for them before editing or sending, and a session change ends a
 * workspace for good.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/parent_arcade_insights.h"
#include "app/screens/family_learning/player_practice_workspace.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

namespace tessaly::family {
namespace {

using test::FakeResponse;

// Plans and missions go to different command routes, so they can be counted separately. The last
// route is the older home document, read when the workspace route is not available.
const QString kWorkspaceRoute = QStringLiteral("/v1/families/fam/players/kid/learning/workspace");
const QString kPlanRoute = QStringLiteral("/v1/families/fam/players/kid/learning/commands");
const QString kZovuRoute = QStringLiteral("/v1/families/fam/players/kid/zovu/commands");
const QString kZovuHome = QStringLiteral("/v1/families/fam/players/kid/zovu");

// An offered activity names its game under "game", whereas a stored plan entry uses "gameId". The
// two helpers keep these shapes apart.
Json practiceTarget(const char* game, int band, const char* language = "en") {
    return Json{{"game", game}, {"band", band}, {"language", language}};
}

// The band is a Json value and not an int, so that a test can store a malformed one such as 2.5.
Json planEntry(const char* game, Json band, const char* language = "en") {
    return Json{{"gameId", game}, {"band", std::move(band)}, {"language", language}};
}

// The default document offers three games at band 1, lets the parent manage, and holds 40 Raviz.
// One of the games is offered as quandra, while the picks made from it carry the name hangman.
Json workspaceDocument(Json focusPlan = Json::array()) {
    return Json{{"canManage", true},
                {"focusPlan", std::move(focusPlan)},
                {"practiceActivities",
                 Json::array({practiceTarget("word_rocket", 1), practiceTarget("quandra", 1),
                              practiceTarget("space_radar", 1)})},
                {"player", Json{{"playerId", "kid"}, {"language", "en"}}},
                {"timeZone", "Africa/Johannesburg"},
                {"allowance", Json{{"balance", 40}}}};
}

// A free coroutine that confirms at once. The hook returns its task without being a coroutine, so
// nothing suspended depends on the lambda.
QCoro::Task<bool> practiceYes(int, int) {
    co_return true;
}

class PracticeWorkspaceTest : public test::FamilyClientTest {
protected:
    // The fixed time from which due dates are worked out, which makes the expected mission body
    // exact.
    const QDateTime built = QDateTime(QDate(2026, 3, 2), QTime(8, 30), Qt::UTC);

    // Returns a state that has finished its first load, ready for edits. Its clock hook points
    // into the fixture, so the state must not outlive the test.
    std::unique_ptr<PracticeWorkspaceState> open(bool mission = false,
                                                 std::optional<QString> game = std::nullopt) {
        PracticeWorkspaceInputs in;
        in.repository = std::make_shared<FamilyRepository>(options());
        in.closeRepository = true;
        in.familyId = QStringLiteral("fam");
        in.playerId = QStringLiteral("kid");
        in.playerName = QStringLiteral("Kiran");
        in.missionMode = mission;
        in.initialGame = std::move(game);
        PracticeWorkspaceHooks hooks;
        hooks.confirm = [](int picks, int raviz) { return practiceYes(picks, raviz); };
        hooks.now = [this] { return built; };
        auto state = std::make_unique<PracticeWorkspaceState>(std::move(in), std::move(hooks));
        state->start();
        // An expectation and not an assertion, because a GoogleTest ASSERT can be used only in
        // functions that return void.
        EXPECT_TRUE(test::waitUntil([&] { return !state->loading(); }));
        return state;
    }

    // Filters by method because the request log is looked up by path; the bodies keep the order in
    // which they were posted.
    QList<Json> posted(const QString& route) const {
        QList<Json> bodies;
        for (const auto& r : server.requestsTo(route))
            if (r.method == u"POST")
                bodies.append(r.json());
        return bodies;
    }

    // Waits for an outcome as well as for the end of sending. A send that is refused with just a
    // notice would never satisfy this, so such a case calls send() itself. A failed assertion here
    // leaves the helper, not the calling test.
    void sendAndWait(PracticeWorkspaceState& state) {
        state.send();
        ASSERT_TRUE(
            test::waitUntil([&] { return !state.sending() && (state.sent() || state.error()); }));
    }
};

TEST_F(PracticeWorkspaceTest, SendsThePlanThenEachMissionAsTheCasesSay) {
    // The edit step runs between the load and the send. A null planEntries means no plan request
    // at all, which differs from an empty array: that one is posted and leaves the stored plan
    // empty.
    struct Case {
        const char* name;
        bool mission;
        std::optional<QString> initialGame;
        Json focusPlan;
        std::function<void(PracticeWorkspaceState&)> edit;
        Json planEntries; // null: no plan command
        QStringList missionGames;
    };
    const Case cases[] = {
        {"every pick carries Raviz: an empty plan, then the missions",
         false,
         std::nullopt,
         Json::array({planEntry("word_rocket", 2)}),
         [](PracticeWorkspaceState& s) {
             // The level comes first because changing it drops the Raviz of the pick. It goes from
             // the stored band 2 to 1, the band at which the document offers the game.
             s.setBand(QStringLiteral("word_rocket"), 1);
             s.setZovu(QStringLiteral("word_rocket"), true);
             s.pickGame(QStringLiteral("space_radar"));
             s.setZovu(QStringLiteral("space_radar"), true);
             s.setStars(QStringLiteral("space_radar"), 5);
         },
         Json::array(),
         {QStringLiteral("word_rocket"), QStringLiteral("space_radar")}},
        {"mission mode keeps the other stored entries and replaces the picked game",
         true,
         QStringLiteral("space_radar"),
         Json::array({planEntry("word_rocket", 2), planEntry("space_radar", 3)}),
         [](PracticeWorkspaceState&) {},
         Json::array({planEntry("word_rocket", 2), planEntry("space_radar", 1)}),
         {}},
        {"mission mode with only a mission sends no plan",
         true,
         QStringLiteral("quandra"),
         Json::array({planEntry("word_rocket", 2)}),
         [](PracticeWorkspaceState& s) { s.setZovu(QStringLiteral("hangman"), true); },
         Json(),
         {QStringLiteral("quandra")}},
        {"a malformed band is skipped like an unknown game",
         false,
         std::nullopt,
         Json::array({planEntry("word_rocket", 2.5), planEntry("sky_painter", 1),
                      planEntry("space_radar", 1, "af")}),
         [](PracticeWorkspaceState&) {},
         Json::array({planEntry("space_radar", 1, "af")}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The cache is shared by the process and the cases use the same family and player, so a
        // document left by the previous case could otherwise show up in this one.
        ZovuPresentationCache::resetForTests();
        server.on(QStringLiteral("GET"), kWorkspaceRoute,
                  FakeResponse::json(200, workspaceDocument(c.focusPlan)));
        server.on(QStringLiteral("POST"), kPlanRoute, FakeResponse::json(200, Json::object()));
        server.on(QStringLiteral("POST"), kZovuRoute, FakeResponse::json(200, Json::object()));
        auto state = open(c.mission, c.initialGame);
        EXPECT_FALSE(state->error().has_value());
        // In the mission cases the initial game is already picked at band 1 by now. That is why
        // space_radar, stored at band 3, goes out at band 1 while the untouched word_rocket entry
        // keeps its 2.
        c.edit(*state);
        sendAndWait(*state);
        EXPECT_TRUE(state->sent());
        const QList<Json> plans = posted(kPlanRoute);
        if (c.planEntries.is_null()) {
            EXPECT_TRUE(plans.isEmpty());
        } else {
            ASSERT_EQ(plans.size(), 1);
            // Compares the whole body, so an extra entry fails as much as a missing one. In the
            // malformed case the band 2.5 and the unknown sky_painter are gone, and the Afrikaans
            // space_radar entry remains.
            EXPECT_EQ(plans[0], (Json{{"kind", "focus-plan"}, {"entries", c.planEntries}}));
        }
        QStringList games;
        for (const Json& m : posted(kZovuRoute))
            games << QString::fromStdString(m["activity"]["game"].get<std::string>());
        EXPECT_EQ(games, c.missionGames);
        const int n = int(c.missionGames.size());
        // The plural follows the count: 1 gives "1 Zovu mission confirmed", while 0 and 2 both
        // take "missions". A send with a plan and no mission therefore ends with "0 Zovu missions
        // confirmed".
        EXPECT_EQ(state->notice().value_or(QString()),
                  QStringLiteral("Plan sent. %1 Zovu mission%2 confirmed.")
                      .arg(n)
                      .arg(n == 1 ? "" : "s"));
        // The plan goes first, the missions after it, one at a time.
        if (!plans.isEmpty() && n > 0)
            EXPECT_EQ(server.requests().last().path, kZovuRoute);
    }
}

TEST_F(PracticeWorkspaceTest, AMissionBodyIsTheWordGameAsQuandraDueInSevenDaysUtc) {
    server.on(QStringLiteral("GET"), kWorkspaceRoute, FakeResponse::json(200, workspaceDocument()));
    server.on(QStringLiteral("POST"), kZovuRoute, FakeResponse::json(200, Json::object()));
    auto state = open(true, QStringLiteral("quandra"));
    ASSERT_EQ(state->picks().size(), 1);
    // The page asked for quandra, but the pick is filed under hangman, and the edits below have to
    // use that name. The posted activity turns it back into quandra.
    EXPECT_EQ(state->picks()[0].game, QStringLiteral("hangman"));
    state->setZovu(QStringLiteral("hangman"), true);
    state->setStars(QStringLiteral("hangman"), 3);
    sendAndWait(*state);
    const QList<Json> missions = posted(kZovuRoute);
    ASSERT_EQ(missions.size(), 1);
    // The due time is the fixed clock plus seven days, 2 March 08:30 to 9 March 08:30, written in
    // UTC with milliseconds. The family's time zone travels in its own member and does not shift
    // it.
    const Json expected{
        {"kind", "mission_create"},
        {"requestId", state->picks()[0].requestId.toStdString()},
        {"title", "Practise Quan-dra Words"},
        {"description", "Your parent chose this game for you. Complete the stated target."},
        {"stars", 3},
        {"activity", Json{{"kind", "arcade_practice"},
                          {"game", "quandra"},
                          {"language", "en"},
                          {"band", 1},
                          {"minimumAccuracyPercent", 0}}},
        {"repeatDays", nullptr},
        {"timeZone", "Africa/Johannesburg"},
        {"dueAt", "2026-03-09T08:30:00.000Z"},
        {"bonus", false}};
    // The dumped texts are compared, so the order of the members counts as well as their values.
    EXPECT_EQ(json::dump(missions[0]), json::dump(expected)) << "members in this order";
    // The request id has the form of a version 4 UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(state->picks()[0].requestId)
            .hasMatch());
}

TEST_F(PracticeWorkspaceTest, AFailedSecondMissionIsRetriedByteForByteAfterARefresh) {
    server.on(QStringLiteral("GET"), kWorkspaceRoute, FakeResponse::json(200, workspaceDocument()));
    server.on(QStringLiteral("POST"), kPlanRoute, FakeResponse::json(200, Json::object()));
    int calls = 0;
    // Only the second mission request fails. The counter runs on across sends, so the retry, which
    // makes the third and fourth calls, succeeds.
    server.on(QStringLiteral("POST"), kZovuRoute, [&](const test::RecordedRequest&) {
        ++calls;
        return calls == 2 ? FakeResponse::json(500, Json{{"message", "down"}})
                          : FakeResponse::json(200, Json::object());
    });
    auto state = open();
    for (const char* game : {"word_rocket", "hangman", "space_radar"}) {
        state->pickGame(QString::fromLatin1(game));
        state->setZovu(QString::fromLatin1(game), true);
    }
    sendAndWait(*state);
    ASSERT_TRUE(state->error().has_value());
    EXPECT_TRUE(state->error()->startsWith(
        QStringLiteral("Practice picks saved; 1 Zovu missions confirmed in this send. ")));
    EXPECT_TRUE(state->error()->endsWith(QStringLiteral(" Retry keeps the same mission IDs.")));
    // Confirmation is kept per pick. The first pick is marked although the send as a whole failed,
    // and this mark is what keeps it out of the retry.
    EXPECT_TRUE(state->picks()[0].confirmed);
    EXPECT_FALSE(state->picks()[1].confirmed);
    EXPECT_EQ(state->possibleRaviz(), 3) << "the bar counts confirmed picks too";
    // While the error stands nothing is sent; the safe retry reloads first.
    state->send();
    EXPECT_FALSE(state->sending());
    const QList<test::RecordedRequest> before = server.requestsTo(kZovuRoute);
    // Two requests for three picks: the send stopped at the failure and never tried the third
    // mission.
    ASSERT_EQ(before.size(), 2);
    state->retrySafely();
    ASSERT_TRUE(test::waitUntil([&] { return state->sent(); }));
    const QList<test::RecordedRequest> after = server.requestsTo(kZovuRoute);
    ASSERT_EQ(after.size(), 4) << "the first is not sent again";
    // The retried request equals the failed one in every byte, its request id included, so both
    // attempts name the same mission. The pick must therefore survive the reload in retrySafely()
    // unchanged.
    EXPECT_EQ(after[2].body, before[1].body);
    EXPECT_EQ(after[3].json()["activity"]["game"], "space_radar");
    // The notice counts what this send confirmed, 2, and not the 3 missions confirmed over both
    // sends.
    EXPECT_EQ(state->notice(), QStringLiteral("Plan sent. 2 Zovu missions confirmed."));
}

TEST_F(PracticeWorkspaceTest, EditsRenewTheMissionAndTheZovuHomeRefusesPracticePicks) {
    // This code in a 404 answer means that the route does not exist, and the state then turns to
    // the home document. Compare the 403 in a later test, which takes the access away.
    server.on(QStringLiteral("GET"), kWorkspaceRoute,
              FakeResponse::json(404, Json{{"code", "API_ROUTE_UNAVAILABLE"}}));
    Json home = workspaceDocument();
    // The home document has no canManage member, so the right to manage has to come from its
    // create capability.
    home.erase("canManage");
    home["format"] = "zovu-home-v1";
    home["capabilities"] = Json{{"create", true}};
    server.on(QStringLiteral("GET"), kZovuHome, FakeResponse::json(200, home));
    server.on(QStringLiteral("POST"), kZovuRoute, FakeResponse::json(200, Json::object()));
    auto state = open();
    EXPECT_TRUE(state->legacyZovu());
    EXPECT_TRUE(state->canManage());
    state->pickGame(QStringLiteral("word_rocket"));
    state->setZovu(QStringLiteral("word_rocket"), true);
    const QString first = state->picks()[0].requestId;
    // A mission with another level is another mission, so it gets a new request id; keeping the
    // old one would present changed content under an id already tied to the earlier content. The
    // Raviz go too, which turns the pick back into plain practice.
    state->setBand(QStringLiteral("word_rocket"), 2);
    EXPECT_NE(state->picks()[0].requestId, first);
    EXPECT_EQ(state->picks()[0].stars, 0) << "a new level drops the Raviz";
    // Sent without the helper, since this send ends in a notice and neither succeeds nor sets an
    // error. The refusal comes before any request, as the two counts of 0 show.
    state->send();
    ASSERT_TRUE(test::waitUntil([&] { return state->notice().has_value(); }));
    EXPECT_EQ(*state->notice(), workspace_text::kLegacyPracticeRefused);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kZovuRoute), 0);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kPlanRoute), 0);
    // Only missions: sent, and no plan.
    state->setBand(QStringLiteral("word_rocket"), 1);
    // The Raviz must be set again after the return to band 1, because the level change cleared
    // them. With a mission as the single pick, the older home accepts the send.
    state->setZovu(QStringLiteral("word_rocket"), true);
    sendAndWait(*state);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kZovuRoute), 1);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kPlanRoute), 0);
}

// The family's Raviz shown beside the picks: an amount beyond the signed range is none (a dash),
// never -1 or another number.
TEST_F(PracticeWorkspaceTest, AnAllowanceBeyondTheWholeNumbersShowsAsNone) {
    // The middle rows sit on either side of the signed 64-bit limit: 9223372036854775807 is the
    // largest value shown, and one more is already a dash. The last row shows that a number
    // written as text is not taken as an amount either.
    const std::pair<Json, const char*> cases[] = {
        {Json(40), "40"},
        {Json(std::int64_t(9223372036854775807)), "9223372036854775807"},
        {Json(std::uint64_t(9223372036854775808u)), "—"},
        {Json(std::uint64_t(18446744073709551615u)), "—"},
        {Json("40"), "—"},
    };
    for (const auto& [balance, shown] : cases) {
        SCOPED_TRACE(balance.dump());
        Json doc = workspaceDocument();
        doc["allowance"]["balance"] = balance;
        server.on(QStringLiteral("GET"), kWorkspaceRoute, FakeResponse::json(200, doc));
        auto state = open();
        // An unusable balance costs the amount alone; the document as a whole must still be
        // accepted.
        ASSERT_TRUE(state->hasDocument());
        EXPECT_EQ(state->allowanceText(), QString::fromUtf8(shown));
    }
}

TEST_F(PracticeWorkspaceTest, OnlyTheNewestLoadAppliesAndARefusalLosesTheDocument) {
    Json older = workspaceDocument();
    older["allowance"]["balance"] = 1;
    Json newer = workspaceDocument();
    newer["allowance"]["balance"] = 2;
    // The older answer is delayed by 400 ms, so it arrives after the answer to the load that was
    // started later.
    FakeResponse slow = FakeResponse::json(200, older);
    slow.delayMs = 400;
    // Queued answers are handed out in order: the first serves the load in open(), the slow one
    // the next load, and the last the load after that.
    server.queue(QStringLiteral("GET"), kWorkspaceRoute, FakeResponse::json(200, newer));
    server.queue(QStringLiteral("GET"), kWorkspaceRoute, slow);
    server.queue(QStringLiteral("GET"), kWorkspaceRoute, FakeResponse::json(200, newer));
    auto state = open();
    // The two loads start back to back, so the first is still under way when the second replaces
    // it.
    state->load();
    state->load();
    ASSERT_TRUE(
        test::waitUntil([&] { return server.count(QStringLiteral("GET"), kWorkspaceRoute) == 3; }));
    ASSERT_TRUE(test::waitUntil([&] { return !state->loading(); }));
    // Pumping for 600 ms outlasts the 400 ms delay, so the stale answer with balance 1 has come in
    // before the check that 2 still stands.
    test::pump(600);
    EXPECT_EQ(state->allowanceText(), QStringLiteral("2"));
    server.on(QStringLiteral("GET"), kWorkspaceRoute,
              FakeResponse::json(403, Json{{"code", "FORBIDDEN"}}));
    state->load();
    // A refusal is not treated like a passing failure, where the last document could go on being
    // shown: the document is dropped, and the cached copy with it, so a later opening cannot show
    // it either.
    ASSERT_TRUE(test::waitUntil([&] { return state->accessLost(); }));
    EXPECT_FALSE(state->hasDocument());
    EXPECT_FALSE(ZovuPresentationCache::read(state->presentationKey()).has_value());
    // A scope change ends the workspace for good.
    SessionScopeChanges::sessionChanged(true);
    // The end of the scope also empties the picks, so nothing chosen under one account can be sent
    // under the next.
    EXPECT_FALSE(state->current());
    EXPECT_TRUE(state->picks().isEmpty());
}

} // namespace
} // namespace tessaly::family

// --- the page ---------------------------------------------------------------------------------

namespace tessaly::family {
namespace {

class PracticeWorkspacePageTest : public test::FamilyClientTest {
protected:
    // Gives the page a working server by default, so the page tests stage no answers of their own.
    void SetUp() override {
        test::FamilyClientTest::SetUp();
        server.on(QStringLiteral("GET"), kWorkspaceRoute,
                  FakeResponse::json(200, workspaceDocument()));
        server.on(QStringLiteral("POST"), kPlanRoute, FakeResponse::json(200, Json::object()));
        server.on(QStringLiteral("POST"), kZovuRoute, FakeResponse::json(200, Json::object()));
    }
    // The scale override belongs to the process, so it is cleared before the base fixture is taken
    // down and does not reach other tests.
    void TearDown() override {
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        test::FamilyClientTest::TearDown();
    }

    // Leaves out the hooks, so sending goes through the page's own confirmation dialog. The caller
    // passes the raw pointer to a WidgetHarness.
    PlayerPracticeWorkspace* page(bool mission = false, int tab = 1) {
        PracticeWorkspaceInputs in;
        in.repository = std::make_shared<FamilyRepository>(options());
        in.closeRepository = true;
        in.familyId = QStringLiteral("fam");
        in.playerId = QStringLiteral("kid");
        in.playerName = QStringLiteral("Kiran");
        in.missionMode = mission;
        in.initialTab = tab;
        return new PlayerPracticeWorkspace(std::move(in));
    }
};

TEST_F(PracticeWorkspacePageTest, TheTabsAreADropDownChipsOrTheRailBySizeAndScale) {
    struct Case {
        QSize window;
        double scale;
        WorkspaceTabBar bar;
    };
    // The rows sit at the limits: width 359 or scale 1.31 gives the drop-down, while 360 at 1.3
    // still has chips. The scale outweighs the width, since 800 at 1.31 is a drop-down too. A 1280
    // by 720 window gets the rail.
    const Case cases[] = {
        {{359, 700}, 1.0, WorkspaceTabBar::dropDown},
        {{800, 700}, 1.31, WorkspaceTabBar::dropDown},
        {{360, 700}, 1.3, WorkspaceTabBar::chips},
        {{1280, 720}, 1.0, WorkspaceTabBar::rail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width());
        EXPECT_EQ(workspaceTabBarFor(c.window, c.scale), c.bar);
    }
    // Set before the page is built: 800 pixels would be wide enough for chips, so the drop-down
    // here is due to the scale.
    platform::overrideUiSettings(1.31, std::nullopt);
    test::WidgetHarness narrow(page(), QSize(800, 700));
    // The drop-down itself, not a tab control of a build still going.
    QComboBox* tabs = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        tabs = narrow.find<QComboBox>("workspace-tab-1");
        return tabs != nullptr;
    }));
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("Explore Tessaly"));
    // The second page is narrower than the first but stays within both limits, so it shows chips
    // and no drop-down.
    platform::overrideUiSettings(1.3, std::nullopt);
    test::WidgetHarness wide(page(), QSize(360, 700));
    ASSERT_TRUE(test::waitUntil([&] { return wide.find("workspace-chips") != nullptr; }));
    EXPECT_EQ(wide.find("workspace-tab-1"), nullptr);
}

// Pushed by name, the page takes its client, its player and its mode from its one argument.
TEST_F(PracticeWorkspacePageTest, PushedByNameThePageTakesItsArgument) {
    ui::ScreenRegistry registry;
    registerPracticeWorkspaceScreens(registry);
    // The registry hands out a pointer to the builder, so the registry has to stay alive until the
    // call below.
    const ui::ScreenBuilder* build = registry.find(QStringLiteral("PlayerPracticeWorkspace"));
    ASSERT_NE(build, nullptr);
    PracticeWorkspaceInputs in;
    in.repository = std::make_shared<FamilyRepository>(options());
    in.familyId = QStringLiteral("fam");
    in.playerId = QStringLiteral("kid");
    in.playerName = QStringLiteral("Kiran");
    in.missionMode = true;
    in.initialGame = QStringLiteral("quandra");
    QVariantMap o;
    // The complete inputs travel as one entry of the argument map under a fixed key, repository
    // included, so the page works with the client it was given.
    ui::putScreenArgument(o, kPracticeWorkspaceInputs, in);
    test::WidgetHarness h((*build)(ui::ScreenContext{}, o), QSize(800, 700));
    auto* ws = static_cast<PlayerPracticeWorkspace*>(h.widget());
    // The initial game is looked up among the activities of the loaded document, so the picks are
    // read after the load.
    ASSERT_TRUE(test::waitUntil([&] { return !ws->state()->loading(); }));
    EXPECT_EQ(ws->state()->inputs().playerName, QStringLiteral("Kiran"));
    EXPECT_TRUE(ws->state()->inputs().missionMode);
    EXPECT_FALSE(ws->state()->inputs().closeRepository) << "the pushing page keeps its client";
    ASSERT_EQ(ws->state()->picks().size(), 1);
    EXPECT_EQ(ws->state()->picks()[0].game, QStringLiteral("hangman"));
    EXPECT_EQ(h.find<QLabel>("workspace-practice-heading")->text(),
              QStringLiteral("Choose a game mission"));
}

TEST_F(PracticeWorkspacePageTest, MissionModeShowsThePlanTabOnlyAndSendsAfterTheConfirmation) {
    test::WidgetHarness h(page(true), QSize(800, 700));
    auto* ws = static_cast<PlayerPracticeWorkspace*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !ws->state()->loading(); }));
    // Neither form of the tab bar may exist in mission mode, so both names are looked up.
    EXPECT_EQ(h.find("workspace-chips"), nullptr);
    EXPECT_EQ(h.find("workspace-tab-1"), nullptr);
    EXPECT_EQ(h.find<QLabel>("workspace-practice-heading")->text(),
              QStringLiteral("Choose a game mission"));
    EXPECT_EQ(h.find("workspace-accuracy-word_rocket"), nullptr);
    // This pointer is used again after the mission is sent. The button has to stay the same object
    // while its text and state change, unlike the controls of a pick.
    auto* send = h.find<QPushButton>("workspace-send");
    EXPECT_EQ(send->accessibleName(), QStringLiteral("Send mission"));
    EXPECT_FALSE(send->isEnabled()) << "nothing picked";
    ASSERT_TRUE(h.click("workspace-pick-word_rocket"));
    ASSERT_TRUE(h.click("workspace-zovu-word_rocket"));
    EXPECT_EQ(h.find("workspace-accuracy-word_rocket"), nullptr) << "no accuracy for a mission";
    // A choice in a drop-down redraws the pick's controls, the drop-down among them.
    auto* stars = h.find<QComboBox>("workspace-stars-word_rocket");
    ASSERT_NE(stars, nullptr);
    stars->setFocus();
    // A new mission starts at 1 Raviz, so one step down the list gives 2, and one step up later
    // returns to 1.
    QTest::keyClick(stars, Qt::Key_Down);
    test::pump();
    EXPECT_EQ(ws->state()->pick(QStringLiteral("word_rocket"))->stars, 2);
    // The box is looked up again because the change has just replaced it; the earlier pointer must
    // not be used any more.
    stars = h.find<QComboBox>("workspace-stars-word_rocket");
    ASSERT_NE(stars, nullptr);
    stars->setFocus();
    QTest::keyClick(stars, Qt::Key_Up);
    test::pump();
    EXPECT_EQ(ws->state()->pick(QStringLiteral("word_rocket"))->stars, 1);
    EXPECT_EQ(h.find<QLabel>("workspace-send-text")->text(),
              QStringLiteral("1 game selected · 1 possible Raviz"));
    ASSERT_TRUE(h.click("workspace-send"));
    ASSERT_TRUE(test::waitUntil([&] { return ws->confirmation() != nullptr; }));
    EXPECT_TRUE(ws->confirmation()
                    ->findChild<QLabel*>(QStringLiteral("workspace-confirm-text"))
                    ->text()
                    .startsWith(QStringLiteral("1 practice pick · 1 possible Raviz.")));
    ws->confirmation()->findChild<QPushButton*>(QStringLiteral("workspace-confirm-send"))->click();
    // Pages and dialogs closed on the way are deleted first, as a running app's loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(test::waitUntil([&] { return ws->state()->sent(); }));
    // With the single pick confirmed there is nothing left to send, so the button changes its
    // label and is disabled until another pick is made.
    EXPECT_EQ(send->accessibleName(), QStringLiteral("Mission sent"));
    EXPECT_FALSE(send->isEnabled());
    // Another pick: the bar counts the confirmed Raviz, the dialog only this send's.
    ASSERT_TRUE(h.click("workspace-pick-space_radar"));
    ASSERT_TRUE(h.click("workspace-zovu-space_radar"));
    // The bar adds the confirmed Raviz to the new one, 1 + 1 = 2. The dialog opened next counts
    // both picks but just the 1 Raviz that this send would still spend.
    EXPECT_EQ(h.find<QLabel>("workspace-send-text")->text(),
              QStringLiteral("2 games selected · 2 possible Raviz"));
    ASSERT_TRUE(h.click("workspace-send"));
    ASSERT_TRUE(test::waitUntil([&] { return ws->confirmation() != nullptr; }));
    EXPECT_TRUE(ws->confirmation()
                    ->findChild<QLabel*>(QStringLiteral("workspace-confirm-text"))
                    ->text()
                    .startsWith(QStringLiteral("2 practice picks · 1 possible Raviz.")));
    // A scope change turns the open question into the account-changed text and Close.
    SessionScopeChanges::sessionChanged(true);
    test::pump();
    // The dialog keeps its frame and swaps what is inside, so the question is no longer reachable
    // although the dialog is still open.
    auto* scoped = ws->confirmation()->findChild<SessionScopedContent*>();
    ASSERT_NE(scoped, nullptr);
    EXPECT_FALSE(scoped->showsChild());
    EXPECT_TRUE(h.find("workspace-account-changed") != nullptr);
}

TEST_F(PracticeWorkspacePageTest, InsightsPacksAndChecksArePlacedOnFirstOpeningAndKeptAfterwards) {
    test::WidgetHarness h(page(false, 0), QSize(800, 700));
    auto* ws = static_cast<PlayerPracticeWorkspace*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !ws->state()->loading(); }));
    // A tab is built when it is first selected. At this point that holds for the overview alone,
    // so tabs 2 and 3 must not exist yet.
    EXPECT_TRUE(ws->tabBuilt(0));
    EXPECT_FALSE(ws->tabBuilt(2));
    EXPECT_FALSE(ws->tabBuilt(3));
    // The overview drawn after the load is shown and the earlier one deleted, as a running app's
    // loop would.
    test::pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.find<QLabel>("workspace-allowance")->text(),
              QStringLiteral("40 family Raviz available"));
    ASSERT_TRUE(h.click("workspace-see-insights"));
    EXPECT_EQ(ws->state()->tab(), 2);
    // Keeps the pointer to show that leaving tab 2 and returning gives the same content, and with
    // it whatever it had loaded.
    QWidget* insights = ws->tabContent(2);
    ASSERT_NE(insights, nullptr);
    ws->state()->selectTab(1);
    ws->state()->selectTab(2);
    EXPECT_EQ(ws->tabContent(2), insights);
    EXPECT_FALSE(ws->tabBuilt(3));
    EXPECT_EQ(server.count(QStringLiteral("GET"),
                           QStringLiteral("/v1/families/fam/players/kid/progress")),
              0)
        << "nothing loads until Original insights";
    // A checked cast, because tabContent() gives a plain QWidget: a null result would mean that
    // other content was placed in the tab.
    auto* shownInsights = qobject_cast<ParentArcadeInsights*>(insights);
    ASSERT_NE(shownInsights, nullptr);
    ASSERT_NE(shownInsights->syncedHub(), nullptr) << "its synced activity is the hub in place";
    // Skill Packs and Checks hold the player's hub in place, each built on its first visit.
    const std::pair<int, const char*> tabs[] = {{3, "packs"}, {4, "checks"}};
    // The hub's section must match the tab. The loop goes through the tabs one after the other, so
    // both hubs exist at the end.
    for (const auto& [tab, section] : tabs) {
        SCOPED_TRACE(section);
        ws->state()->selectTab(tab);
        ASSERT_TRUE(ws->tabBuilt(tab));
        auto* hub = ws->tabContent(tab)->findChild<LearningHubBody*>();
        ASSERT_NE(hub, nullptr);
        const LearningHubArguments& a = hub->arguments();
        EXPECT_EQ(a.path, QStringLiteral("/fam/players/kid/learning"));
        EXPECT_EQ(a.section, QString::fromLatin1(section));
        EXPECT_TRUE(a.parentView && a.embedded);
        // The hub is a guest here: it does not own the repository, and its callbacks are empty, so
        // it gets no handler of the workspace for opening or playing something.
        EXPECT_FALSE(a.ownsRepository || a.centreView || a.childView || a.onOpenGame ||
                     a.onPractise || a.onOpenContent || a.onPlayRound);
        // The load finishes before the tab is left, so that a repeated load on returning would
        // show up in the final count.
        ASSERT_TRUE(test::waitUntil([&] { return !hub->controller()->loading(); }));
        ws->state()->selectTab(0);
        ws->state()->selectTab(tab);
        EXPECT_EQ(ws->tabContent(tab)->findChild<LearningHubBody*>(), hub);
    }
    // One read for the packs hub and one for the checks hub make 2. The return to each tab must
    // not add a third.
    EXPECT_EQ(server.count(QStringLiteral("GET"),
                           QStringLiteral("/v1/families/fam/players/kid/learning")),
              2)
        << "each hub loaded once";
}

} // namespace
} // namespace tessaly::family
