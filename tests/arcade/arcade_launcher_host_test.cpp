// The hub's launcher with fake game screens that record what they are handed: which launches
// open, which refuse, what wraps the game, and what a change of player does to an open game.
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/main/arcade_launcher_services.h"
#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/arcade_launcher_host.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/arcade_platform_screen.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"
#include "app/screens/gamification/arcade/widgets/arcade_stage_frame.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/modal_layer.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/arcade/mission_fixtures.h"

#include <QAbstractButton>
#include <QLabel>

using namespace tessaly;
using namespace tessaly::arcade;
using tessaly::test::runTask;
using tessaly::test::waitUntil;

namespace {

class ArcadeLauncherHostTest : public test::ArcadeJournalTest {
protected:
    void SetUp() override {
        ArcadeJournalTest::SetUp();
        scope = kScope;
        auto launcher = std::make_shared<ArcadeLauncherServices>();
        launcher->screen = [this](ArcadeLaunchHand hand) -> QWidget* {
            hands.append(hand);
            if (gameScreen)
                return gameScreen(hand);
            return new QLabel(QStringLiteral("game ") + hand.run->request().game.id);
        };
        launcher->loadContent =
            [this](ArcadePlatformStore,
                   ArcadeStageContentRequest r) -> QCoro::Task<std::optional<ArcadeNativeContent>> {
            contentAsked.append(r.game);
            co_return std::nullopt;
        };
        auto services = std::make_shared<ArcadeHubServices>();
        services->links = [this] {
            ArcadeHubLinks l;
            l.journals = journals;
            l.isChildDevice = []() -> QCoro::Task<bool> { co_return false; };
            l.readWallet = [](QString) -> QCoro::Task<DodarAderur> {
                co_return DodarAderur(DodarAderur::Fields{});
            };
            l.readArcadeXp = [](QString) -> QCoro::Task<qint64> { co_return 0; };
            l.rewardScopeKey = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            l.hasPendingRewards = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
            return l;
        };
        services->currentPlayer = std::make_shared<CurrentArcadePlayer>();
        services->cloud = &ArcadeCloudService::instance();
        services->launcher = launcher;
        hubServices = services;
        app::registerArcadeLauncherScreens(registry);
        nav = std::make_unique<app::Navigator>(
            [](const app::RouteSettings&) -> QWidget* { return nullptr; },
            [this](const QString& name, const QVariantMap& options) -> QWidget* {
                const ui::ScreenBuilder* build = registry.find(name);
                return build ? (*build)(ui::ScreenContext{}, options) : nullptr;
            });
        nav->setBuildFailureHandler(
            [](std::exception_ptr e) { ADD_FAILURE() << logErrorText(e).toStdString(); });
    }

    ArcadePlatformScreen* open(ArcadeHubInputs inputs) {
        inputs.studentSlug = kPlayer;
        auto* screen = new ArcadePlatformScreen(hubServices, std::move(inputs));
        nav->push([screen]() -> QWidget* { return screen; }, QStringLiteral("hub"));
        EXPECT_TRUE(waitUntil(
            [screen] { return !screen->state().loading() && screen->state().snapshot(); }));
        QObject::connect(&screen->state(), &ArcadeHubState::notice,
                         [this](const QString& text) { notices.append(text); });
        host = screen->findChild<ArcadeLauncherHost*>();
        EXPECT_NE(host, nullptr);
        return screen;
    }

    static ArcadeLaunchRequest request(const char* game, std::optional<ArcadeStage> stage = {}) {
        ArcadeLaunchRequest r;
        r.game = *ArcadeGameRepository::byId(QString::fromLatin1(game));
        r.stage = stage;
        return r;
    }

    // Starts a launch; it stays open until its route closes.
    void start(ArcadeLaunchRequest r) {
        const int depth = nav->depth();
        running.emplace_back(host->launch(std::move(r)));
        waitUntil([&] { return nav->depth() > depth || !host->launching(); }, 3000);
    }

    std::shared_ptr<const ArcadeHubServices> hubServices;
    ui::ScreenRegistry registry;
    std::unique_ptr<app::Navigator> nav;
    ArcadeLauncherHost* host = nullptr;
    QList<ArcadeLaunchHand> hands;
    QStringList contentAsked;
    QStringList notices;
    std::vector<QCoro::Task<bool>> running;
    // The game page of a launch; a label naming the game when empty.
    std::function<QWidget*(ArcadeLaunchHand)> gameScreen;
};

TEST_F(ArcadeLauncherHostTest, WhatEachLaunchOpens) {
    ArcadeHubInputs inputs;
    int panels = 0;
    inputs.completionPanel = [&panels]() -> QWidget* {
        ++panels;
        return new QLabel(QStringLiteral("mission complete"));
    };
    inputs.onRewardSessionIssued =
        [](std::shared_ptr<const gamification::IssuedRewardSession>) -> QCoro::Task<void> {
        co_return;
    };
    ArcadePlatformScreen* screen = open(inputs);
    // A stage game from its card opens its level map, not the game.
    start(request("word_rocket"));
    EXPECT_TRUE(
        waitUntil([&] { return nav->routeNames().last() == QStringLiteral("ArcadeStageLevels"); }));
    EXPECT_TRUE(hands.isEmpty());
    nav->pop();
    // A locked stage: the snack bar, nothing opened.
    start(request("space_scan", ArcadeStage{3, 1}));
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
    EXPECT_EQ(notices, QStringList{ArcadeLauncherHost::kOpenFailed});
    EXPECT_TRUE(hands.isEmpty());
    // A staged cargo_recall asks for no content and plays inside the stage frame.
    start(request("cargo_recall", ArcadeStage{1, 1}));
    ASSERT_EQ(hands.size(), 1);
    EXPECT_TRUE(contentAsked.isEmpty());
    auto* guard = qobject_cast<ArcadeScopeGuard*>(nav->currentPage());
    ASSERT_NE(guard, nullptr);
    auto* frame = qobject_cast<ArcadeStageFrame*>(guard->child());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->sourceLabel(), QStringLiteral("Included activities"));
    EXPECT_EQ(hands[0].run->cognitiveStep(), 1);
    // Every launch tells the hub's watcher of its reward session; only an assigned practice
    // shows the completion panel.
    EXPECT_TRUE(hands[0].run->onRewardSessionIssued);
    EXPECT_FALSE(hands[0].completionPanel);
    EXPECT_FALSE(hands[0].run->request().fromAdventures);
    hands[0].close();
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
    // An assigned practice: its label over the game, no stage frame.
    ArcadeLaunchRequest practice = request("word_rocket");
    practice.assignedPractice = ArcadePracticeLaunch(
        1, QStringLiteral("word_rocket"), QStringLiteral("Assigned by your Vadevera Varuv"),
        QStringLiteral("en"));
    start(practice);
    ASSERT_EQ(hands.size(), 2);
    guard = qobject_cast<ArcadeScopeGuard*>(nav->currentPage());
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->child()->findChild<ArcadeStageFrame*>(), nullptr);
    auto* label = guard->child()->findChild<QLabel*>(QStringLiteral("arcadePracticeLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Assigned by your Vadevera Varuv"));
    ASSERT_TRUE(hands[1].completionPanel);
    delete hands[1].completionPanel();
    EXPECT_EQ(panels, 1);
    hands[1].close();
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
    // Started while the star trail is shown: the launch belongs to the trail.
    screen->state().go(ArcadePlatformPage::adventures);
    start(request("cargo_recall", ArcadeStage{1, 1}));
    ASSERT_EQ(hands.size(), 3);
    EXPECT_TRUE(hands[2].run->request().fromAdventures);
    hands[2].close();
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
}

TEST_F(ArcadeLauncherHostTest, RefusalsOfMissionAndManagedHubs) {
    ArcadeHubInputs missionsOnly;
    missionsOnly.familyMissionChoice = true;
    open(missionsOnly);
    ArcadeLaunchRequest hangman = request("hangman", ArcadeStage{1, 1});
    EXPECT_FALSE(runTask(host->launch(hangman)));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(hands.isEmpty());
    nav->pop();

    bool active = false;
    ArcadeHubInputs managed;
    managed.isLearningActive = [&active](QString) -> QCoro::Task<bool> { co_return active; };
    open(managed);
    EXPECT_FALSE(runTask(host->launch(request("quick_reading_check"))));
    EXPECT_EQ(notices, QStringList{ArcadeHubState::kAskParent});
    EXPECT_TRUE(hands.isEmpty());
    active = true;
    start(request("quick_reading_check"));
    ASSERT_EQ(hands.size(), 1);
    EXPECT_EQ(hands[0].run->screen(), ArcadeLaunchScreen::readingCheck);
    // The booster link closes the check, then the reading booster pack opens.
    hands[0].run->askBooster();
    hands[0].close();
    EXPECT_TRUE(
        waitUntil([&] { return nav->routeNames().last() == QStringLiteral("SkillPackScreen"); }));
}

TEST_F(ArcadeLauncherHostTest, AnotherPlayerReplacesTheOpenGameAndDropsItsResult) {
    ArcadePlatformScreen* screen = open({});
    start(request("word_rocket", ArcadeStage{1, 1}));
    ASSERT_EQ(hands.size(), 1);
    auto* guard = qobject_cast<ArcadeScopeGuard*>(nav->currentPage());
    ASSERT_NE(guard, nullptr);
    signIn(QStringLiteral(R"(["u-2","tenant-1","centre-1"])"));
    EXPECT_TRUE(waitUntil([&] { return guard->changed(); }));
    EXPECT_TRUE(screen->state().scopeLost());
    EXPECT_EQ(failureOf(ArcadeLaunchRun::save(hands[0].run, round(QStringLiteral("late")))),
              ArcadePlatformScopeChanged().message());
    hands[0].close();
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
}

// A staged mission as the launcher runs it: its rewards checked by a fake round, its result
// saved through the launch into the journal, the save held at a gate.
TEST_F(ArcadeLauncherHostTest, TheFrameWayBackWaitsForTheMissionAndItsSave) {
    test::MissionHarness harness;
    now = harness.clock->wallNow(); // the journal takes no round from its future
    auto rewards = std::make_shared<test::FakeMissionRewards>();
    rewards->trials = test::issuedTrials();
    rewards->reward = MissionRewardResult{4, 2000, QStringLiteral("eligible")};
    auto holdSave = std::make_shared<async::Gate>();
    QPointer<ArcadeMissionScreen> mission;
    gameScreen = [&](ArcadeLaunchHand hand) -> QWidget* {
        auto services = std::make_shared<ArcadeMissionScreenServices>();
        services->preferences = [] { return makeMemoryPreferences(); };
        services->runtime = [&harness] { return harness.runtime(); };
        const std::shared_ptr<ArcadeLaunchRun> run = hand.run;
        ArcadeMissionLaunch m;
        m.definition = run->request().game;
        m.mission.gameId = m.definition.id;
        m.mission.studentSlug = run->journal().playerSlug();
        m.mission.level = std::clamp(run->level(), 1, 5);
        m.mission.language = run->language();
        m.mission.rounds = 8;
        m.mission.rewards = rewards;
        m.mission.stageLaunch = true;
        m.mission.cognitiveStep = run->cognitiveStep();
        m.mission.stage = run->request().stage->stage;
        m.mission.onFinished = [run, holdSave](ArcadeGameSession s) -> QCoro::Task<qint64> {
            auto opened = holdSave->wait();
            co_await std::move(opened);
            auto saving = ArcadeLaunchRun::save(run, std::move(s));
            co_return co_await std::move(saving);
        };
        mission = new ArcadeMissionScreen(services, std::move(m));
        return mission;
    };
    open({});
    const int hubDepth = nav->depth();
    start(request("colour_clash", ArcadeStage{1, 1}));
    ASSERT_TRUE(mission);
    auto* frame = nav->currentPage()->findChild<ArcadeStageFrame*>();
    ASSERT_NE(frame, nullptr);
    auto* back = frame->findChild<QAbstractButton*>(QStringLiteral("arcade-stage-back"));
    ASSERT_NE(back, nullptr);
    MissionFlow& flow = mission->flow();
    const auto leaveConfirmation = [&] {
        return mission ? mission->window()->findChild<support::ModalLayer*>("leaveConfirmation")
                       : nullptr;
    };

    // Mid-round the way back asks first; staying keeps the round where it was.
    flow.start();
    ASSERT_TRUE(test::waitUntil([&] { return flow.started(); }));
    flow.choose(flow.engine().current().answer);
    back->click();
    ASSERT_TRUE(test::waitUntil([&] { return leaveConfirmation() != nullptr; }))
        << "the mission closed mid-round";
    EXPECT_TRUE(flow.dialogOpen());
    EXPECT_TRUE(flow.paused());
    EXPECT_EQ(nav->depth(), hubDepth + 1);
    leaveConfirmation()->finish(0);
    ASSERT_TRUE(test::waitUntil([&] { return !flow.dialogOpen(); }));
    EXPECT_FALSE(flow.paused());
    flow.advance();
    auto holdFinish = std::make_shared<async::Gate>();
    rewards->holdFinish = holdFinish;
    for (int i = 1; i < 8; ++i) {
        flow.choose(flow.engine().current().answer);
        flow.advance();
    }

    // While the rewards are checked and while the round is saved the way back does nothing.
    ASSERT_TRUE(test::waitUntil([&] { return flow.finishing(); }));
    back->click();
    test::pump(5);
    EXPECT_EQ(leaveConfirmation(), nullptr);
    EXPECT_EQ(nav->depth(), hubDepth + 1);
    holdFinish->open();
    ASSERT_TRUE(test::waitUntil([&] { return flow.saving(); }));
    back->click();
    test::pump(5);
    EXPECT_EQ(leaveConfirmation(), nullptr);
    EXPECT_EQ(nav->depth(), hubDepth + 1);
    ASSERT_TRUE(mission);

    // Saved: the session, the stage and its stars are in the journal, and the way back closes.
    holdSave->open();
    ASSERT_TRUE(test::waitUntil([&] { return flow.saved(); }))
        << flow.message().value_or(QString()).toStdString();
    const ArcadePlatformSnapshot snapshot = runTask(ArcadeJournalTest::open().load());
    ASSERT_EQ(snapshot.sessions.size(), 1);
    EXPECT_EQ(snapshot.sessions.front().sessionId, flow.sessionId());
    EXPECT_EQ(snapshot.sessions.front().xpEarned, 4);
    const ArcadeLaunchProgress progress =
        runTask(runTask(hands[0].run->grades().progress(QStringLiteral("colour_clash"),
                                                        hands[0].run->language()))
                    .load(QStringLiteral("colour_clash")));
    EXPECT_EQ(progress.starsAt(ArcadeStage{1, 1}), 3);
    EXPECT_TRUE(progress.canPlay(ArcadeStage{1, 2}));
    EXPECT_TRUE(frame->result());
    back->click();
    EXPECT_TRUE(test::waitUntil([&] { return nav->depth() == hubDepth; }));
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
}

} // namespace

namespace {

// Another player while a check's module is open over it: the check's own guard fails, so the
// round the module page reports is refused instead of joining the hidden check.
TEST_F(ArcadeLauncherHostTest, AnotherPlayerFailsTheOpenChecksGuard) {
    QPointer<ArcadeAssessmentScreen> check;
    std::optional<ArcadeCheckSink> sink;
    gameScreen = [&](ArcadeLaunchHand hand) -> QWidget* {
        ArcadeAssessmentLaunch launch;
        launch.inputs.definition = *ArcadeAssessmentRepository::byId(hand.run->request().game.id);
        launch.inputs.playerId = hand.run->journal().playerSlug();
        launch.inputs.language = hand.run->language();
        launch.inputs.difficulty = 1;
        launch.inputs.appVersion = QStringLiteral("test");
        launch.onSave = [](ArcadeAssessmentResult) -> QCoro::Task<void> { co_return; };
        launch.moduleBuilder = [&sink](const ArcadeGameDefinition& game,
                                       ArcadeCheckSink s) -> QWidget* {
            sink = std::move(s);
            return new QLabel(QStringLiteral("module ") + game.id);
        };
        check = new ArcadeAssessmentScreen(std::move(launch));
        return check;
    };
    open({});
    start(request("memory_check"));
    ASSERT_TRUE(check);
    check->nextModule();
    ASSERT_TRUE(waitUntil([&] { return sink.has_value(); }));
    EXPECT_TRUE(check->capture().guardHolds());
    signIn(QStringLiteral(R"(["u-2","tenant-1","centre-1"])"));
    ASSERT_TRUE(waitUntil([&] { return check && !check->capture().guardHolds(); }));
    EXPECT_EQ(failureOf((*sink)(round(QStringLiteral("late")))),
              ArcadeCheckCapture::kPlayerChanged);
    EXPECT_TRUE(check->capture().captured().isEmpty());
    nav->pop();
    hands[0].close();
    EXPECT_TRUE(waitUntil([&] { return !host->launching(); }));
}

} // namespace
