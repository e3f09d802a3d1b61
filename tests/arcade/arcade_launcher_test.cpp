// The launcher's logic over a real journal: preparing a launch (levels, locked stages, content
// requests, practice-only grades) and capturing and saving what the games report.
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/services/arcade_launcher.h"
#include "app/features/spelling_bee/bee_models.h"
#include "app/screens/arcade_launch/arcade_launched_game.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/support/test_paths.h"

#include <QFile>

using namespace tessaly;
using namespace tessaly::arcade;
using tessaly::test::runTask;

namespace {

class ArcadeLauncherTest : public test::ArcadeJournalTest {
protected:
    void SetUp() override {
        ArcadeJournalTest::SetUp();
        scope = kScope;
        now = test::arcadeAt("2024-05-01T10:00:00Z");
        store.emplace(open());
        hubSnapshot = runTask(store->load());
    }

    ArcadeLaunchHub hub() {
        ArcadeLaunchHub h;
        h.current = [this] { return mounted; };
        h.snapshot = [this] { return hubSnapshot; };
        h.development = [this] { return development; };
        h.take = [this](std::optional<ArcadePlatformSnapshot> s,
                        std::optional<QList<DevelopmentalProgress>> p) {
            ++takes;
            if (s)
                hubSnapshot = std::move(*s);
            if (p)
                development = std::move(*p);
        };
        h.appVersion = [] { return QStringLiteral("3.1.0+42"); };
        h.developmentStore = [this] {
            return DevelopmentalProgressStore::besideJournal(journals, *store);
        };
        h.loadContent =
            [this](ArcadeStageContentRequest r) -> QCoro::Task<std::optional<ArcadeNativeContent>> {
            contentAsked.append(r.game);
            if (unreachable)
                throw ArcadeStageContentUnreachable();
            co_return std::nullopt;
        };
        return h;
    }

    std::shared_ptr<ArcadeLaunchRun> run(ArcadeLaunchRequest r, bool practiceOnly = false,
                                         std::optional<int> schoolGrade = 3) {
        auto launch = std::make_shared<ArcadeLaunchRun>(std::move(r), *store, hub(), schoolGrade,
                                                        practiceOnly);
        launch->now = [this] { return now; };
        launch->onCompletion = [this](ArcadeStageCompletion c) { completions.append(c); };
        return launch;
    }

    static ArcadeLaunchRequest request(const char* game, std::optional<ArcadeStage> stage = {}) {
        ArcadeLaunchRequest r;
        r.game = *ArcadeGameRepository::byId(QString::fromLatin1(game));
        r.level = 1;
        r.stage = stage;
        return r;
    }

    static ArcadeGameResult word(const QString& id) {
        ArcadeGameResult r;
        r.won = true;
        r.wrongGuesses = 2;
        r.durationMs = 45000;
        r.sessionId = id;
        return r;
    }

    // A reading check answered right throughout, with fixed ids and times.
    static QuickReadingCheckResult readingCheck() {
        QuickReadingCheckEngine engine(ArcadeReadingPassage::current(2, QStringLiteral("en"), {}));
        while (!engine.complete())
            engine.answer(engine.current().correctAnswer, 2000);
        QuickReadingCheckFinish finish;
        finish.startedAt = test::arcadeAt("2024-05-01T09:10:00Z");
        finish.completedAt = test::arcadeAt("2024-05-01T09:13:00Z");
        finish.durationMs = 170000;
        finish.playerId = kPlayer;
        finish.sessionId = QStringLiteral("q-1");
        finish.readingDuration = ReadingMicros(12500500);
        return engine.result(finish);
    }

    // The memory check of one module, held to its protocol.
    static ArcadeAssessmentResult memoryCheck() {
        ArcadeGameSession module;
        module.sessionId = QStringLiteral("c-1:cargo_recall");
        module.playerId = kPlayer;
        module.gameId = QStringLiteral("cargo_recall");
        module.startedAt = test::arcadeAt("2024-05-01T09:20:00Z");
        module.completedAt = test::arcadeAt("2024-05-01T09:25:00Z");
        module.durationMs = 290000;
        module.difficulty = 2;
        module.level = 2;
        module.correct = 6;
        module.incorrect = 2;
        module.attempts = 8;
        module.accuracy = 0.75;
        module.skillResults = {{QStringLiteral("visual_memory"), 0.75},
                               {QStringLiteral("spatial_reasoning"), 0.75}};
        module.extraMetrics = {{QStringLiteral("assessmentModule"), 1},
                               {QStringLiteral("adaptiveDifficulty"), 0},
                               {QStringLiteral("finalDifficulty"), 2}};
        module.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
        module.contentVersion = QStringLiteral("cargo_recall-v1");
        ArcadeAssessmentResult check;
        check.resultId = QStringLiteral("c-1");
        check.playerId = kPlayer;
        check.assessmentId = QStringLiteral("memory_check");
        check.protocolVersion = QStringLiteral("arcade-assessment-v1");
        check.completedAt = test::arcadeAt("2024-05-01T09:30:00Z");
        check.modules = {module};
        return check;
    }

    const ArcadeGameSession* saved(const QString& id) {
        const ArcadePlatformSnapshot s = runTask(store->load());
        for (const ArcadeGameSession& x : s.sessions)
            if (x.sessionId == id) {
                kept = x;
                return &kept;
            }
        return nullptr;
    }

    std::optional<ArcadePlatformStore> store;
    std::optional<ArcadePlatformSnapshot> hubSnapshot;
    QList<DevelopmentalProgress> development;
    QStringList contentAsked;
    // The next content requests fail for the network.
    bool unreachable = false;
    QList<ArcadeStageCompletion> completions;
    ArcadeGameSession kept;
    bool mounted = true;
    int takes = 0;
};

TEST(ArcadeLaunchTable, GamesOpenTheirScreens) {
    struct Case {
        const char* game;
        bool staged;
        ArcadeLaunchScreen screen;
    } cases[] = {
        {"hangman", true, ArcadeLaunchScreen::wordGame},
        {"spelling_bee", false, ArcadeLaunchScreen::spellingBee},
        {"memory_match", true, ArcadeLaunchScreen::memoryStage},
        {"memory_match", false, ArcadeLaunchScreen::memoryLevels},
        {"word_rocket", true, ArcadeLaunchScreen::mission},
        {"quick_reading_check", false, ArcadeLaunchScreen::readingCheck},
    };
    for (const Case& c : cases) {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(QString::fromLatin1(c.game));
        ASSERT_NE(game, nullptr) << c.game;
        EXPECT_EQ(arcadeLaunchScreen(*game, c.staged), c.screen) << c.game;
    }
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all())
        if (g.launcherKind == ArcadeLauncherKind::assessmentBattery)
            EXPECT_EQ(arcadeLaunchScreen(g, false), ArcadeLaunchScreen::checkBattery)
                << g.id.toStdString();
    EXPECT_TRUE(isArcadeMissionGame(QStringLiteral("space_scan")));
    EXPECT_FALSE(isArcadeMissionGame(QStringLiteral("hangman")));
    EXPECT_EQ(arcadeHangmanPath(QStringLiteral("af")), QStringLiteral("assets/HANGL/LIST.TXT"));
    EXPECT_EQ(arcadeHangmanPath(QStringLiteral("en")), QStringLiteral("assets/HANGL/LISTE.TXT"));
    EXPECT_EQ(arcadeRouteLanguage(QStringLiteral("af")), QStringLiteral("Afrikaans"));
}

TEST(ArcadeLaunchTable, SourceLinesAndGradedPractice) {
    EXPECT_EQ(arcadeStageSourceLine("en", std::nullopt, std::nullopt, true),
              QStringLiteral("Published activities"));
    EXPECT_EQ(arcadeStageSourceLine("af", std::nullopt, std::nullopt, false),
              QStringLiteral("Ingeslote aktiwiteite"));
    EXPECT_EQ(arcadeStageSourceLine("en", 4, 4, true), QStringLiteral("Grade 4 activities"));
    EXPECT_EQ(arcadeStageSourceLine("en", 4, 3, true),
              QStringLiteral("General practice \u00B7 Grade 4 is not published yet"));
    EXPECT_EQ(arcadeStageSourceLine("af", 4, std::nullopt, false),
              QStringLiteral("Algemene oefening \u00B7 Graad 4 is nog nie gepubliseer nie"));
    // Without the network the line blames the network, not the content.
    EXPECT_EQ(arcadeStageSourceLine("en", 3, std::nullopt, false, true),
              QStringLiteral("General practice \u00B7 No network to load Grade 3 activities"));
    EXPECT_EQ(arcadeStageSourceLine("af", 3, std::nullopt, false, true),
              QStringLiteral("Algemene oefening \u00B7 Geen netwerk om Graad 3-aktiwiteite te laai "
                             "nie"));
    EXPECT_EQ(arcadeStageSourceLine("en", std::nullopt, std::nullopt, false, true),
              QStringLiteral("Included activities"));
    EXPECT_FALSE(arcadeGradedPracticeOnly(false, 4, 4, 4));
    EXPECT_TRUE(arcadeGradedPracticeOnly(false, 4, 3, 4));
    EXPECT_TRUE(arcadeGradedPracticeOnly(false, 4, 4, std::nullopt));
    EXPECT_FALSE(arcadeGradedPracticeOnly(false, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(arcadeGradedPracticeOnly(true, std::nullopt, std::nullopt, std::nullopt));
    const QString key =
        arcadeStageCheckpointKey("scope", "hangman", ArcadeStage{2, 3}, "af", 1, 4, std::nullopt);
    EXPECT_TRUE(key.startsWith(QStringLiteral("arcade_stage_v2_")));
    EXPECT_TRUE(key.endsWith(QStringLiteral("_hangman_2_3_af_tier1_4_bundled")))
        << key.toStdString();
    EXPECT_EQ(key.size(), QStringLiteral("arcade_stage_v2_").size() + 64 +
                              QStringLiteral("_hangman_2_3_af_tier1_4_bundled").size());
}

TEST(ArcadeCapture, SessionsOfEachGame) {
    const ArcadeTime at = test::arcadeAt("2024-05-01T10:00:00Z");
    // A ten-word stage round with 7 solved, reward confirmed.
    ArcadeGameResult stage;
    stage.won = true;
    stage.durationMs = 90000;
    stage.sessionId = QStringLiteral("w-1");
    stage.stageWordCount = 10;
    stage.wordsSolved = 7;
    stage.contentBand = 3;
    stage.rewardXp = 12;
    stage.rudovIzuzoveDaded = 400;
    stage.contentVersion = QStringLiteral("native:x:1:abc");
    const ArcadeGameSession w = captureArcadeWord(stage, 1, "en", "p", at);
    EXPECT_EQ(std::tuple(w.correct, w.incorrect, w.attempts), std::tuple(7, 3, 10));
    EXPECT_EQ(w.difficulty, 3);
    EXPECT_EQ(w.xpEarned, 12);
    EXPECT_EQ(w.razurEarnedUnits, 400);
    EXPECT_EQ(w.metric(QStringLiteral("rewardConfirmed")), 1.0);
    EXPECT_EQ(w.contentVersion, QStringLiteral("native:x:1:abc"));
    EXPECT_EQ(w.startedAt.plusMicros(90000000LL), w.completedAt);
    // One free word in Afrikaans without a content version.
    ArcadeGameResult free;
    free.wrongGuesses = 4;
    free.sessionId = QStringLiteral("w-2");
    free.correctGuesses = 5;
    free.guessCount = 9;
    const ArcadeGameSession f = captureArcadeWord(free, 2, "af", "p", at);
    EXPECT_EQ(f.contentVersion, QStringLiteral("quandra-af-v1"));
    EXPECT_EQ(f.language, QStringLiteral("af"));
    EXPECT_EQ(std::tuple(f.correct, f.incorrect, f.attempts, f.difficulty), std::tuple(5, 4, 9, 2));
    EXPECT_EQ(f.score, 0);
    EXPECT_FALSE(f.metric(QStringLiteral("rewardConfirmed")));
    // A word without its session id is no round.
    free.sessionId.clear();
    EXPECT_THROW(captureArcadeWord(free, 2, "af", "p", at), ArcadeFormatError);
    // The bee: level 15 plays at 13; a round without words has no accuracy.
    ArcadeBeeRoundFacts bee{"b-1", "af-ZA", 15, true, "af-ZA|expert|all", 10, 8, 60000};
    const ArcadeGameSession b = captureArcadeBee(bee, "p", at);
    EXPECT_EQ(b.difficulty, 13);
    EXPECT_EQ(b.language, QStringLiteral("af"));
    EXPECT_EQ(b.accuracy, 0.8);
    EXPECT_EQ(b.metric(QStringLiteral("expert")), 1.0);
    EXPECT_EQ(b.contentVersion, QStringLiteral("bee-v1:af-ZA|expert|all"));
    const ArcadeGameSession empty = captureArcadeBee(
        ArcadeBeeRoundFacts{"b-2", "en-ZA", 2, false, "en-ZA|2|all", 0, 0, 0}, "p", at);
    EXPECT_FALSE(empty.accuracy);
    ASSERT_NE(empty.skillResults.find(QStringLiteral("spelling")), nullptr);
    EXPECT_EQ(*empty.skillResults.find(QStringLiteral("spelling")), 0.0);
    // A timed memory board and an untimed one.
    memory::MemoryResult board;
    board.level = 5;
    board.pairs = 6;
    board.moves = 10;
    board.seconds = 40;
    board.accuracy = 0.6;
    board.timedStep = 3;
    board.challengeVersion = QStringLiteral("memory-timed-v3");
    board.phase = 2;
    board.elapsedMs = 39500;
    const ArcadeGameSession m =
        captureArcadeMemory(board, "m-1", "en", memory::MemoryCardMode::pictures, "p", at);
    EXPECT_EQ(std::tuple(m.correct, m.incorrect, m.attempts, m.durationMs),
              std::tuple(6, 4, 10, 40000));
    EXPECT_EQ(m.contentVersion, QStringLiteral("memory-timed-v3"));
    EXPECT_EQ(m.metric(QStringLiteral("memoryTimedPhase")), 2.0);
    EXPECT_EQ(m.metric(QStringLiteral("memoryTimedElapsedMs")), 39500.0);
    board.timedStep.reset();
    board.challengeVersion.clear();
    board.elapsedMs.reset();
    const ArcadeGameSession u =
        captureArcadeMemory(board, "m-2", "af", memory::MemoryCardMode::pictures, "p", at);
    EXPECT_EQ(u.contentVersion, QStringLiteral("memory-match-v1:pictures"));
    EXPECT_FALSE(u.metric(QStringLiteral("memoryTimedStep")));
    // Stamping fills only what is empty.
    const ArcadeGameSession stamped = stampArcadeSession(u, QString());
    EXPECT_EQ(stamped.appVersion, QStringLiteral("unknown"));
    EXPECT_EQ(stamped.deviceType, QStringLiteral("windows"));
    ArcadeGameSession own = u;
    own.appVersion = QStringLiteral("1.0+1");
    EXPECT_EQ(stampArcadeSession(own, "2.0+2").appVersion, QStringLiteral("1.0+1"));
}

TEST_F(ArcadeLauncherTest, PreparingStagedLaunches) {
    // A stage the progress does not allow yet.
    auto locked = run(request("space_scan", ArcadeStage{2, 1}));
    EXPECT_EQ(failureOf(ArcadeLaunchRun::prepare(locked)), ArcadeLaunchRun::kLocked);
    // Generated trials and the memory board ask for no content.
    auto cargo = run(request("cargo_recall", ArcadeStage{1, 1}));
    runTask(ArcadeLaunchRun::prepare(cargo));
    EXPECT_EQ(cargo->cognitiveStep(), 1);
    auto board = run(request("memory_match", ArcadeStage{1, 1}));
    runTask(ArcadeLaunchRun::prepare(board));
    EXPECT_TRUE(contentAsked.isEmpty()) << contentAsked.join(u',').toStdString();
    const QString progressKey = board->checkpointKey() + QStringLiteral("_timed_v1");
    EXPECT_TRUE(progressKey.endsWith(QStringLiteral("bundled_timed_v1")));
    EXPECT_EQ(board->timedStep(), 1);
    EXPECT_EQ(board->level(), 1);
    // Staged hangman at grade 4, off the earning grade (school grade 3): practice only.
    ArcadeLaunchRequest graded = request("hangman", ArcadeStage{1, 1});
    graded.practiceGrade = 4;
    auto word = run(graded);
    runTask(ArcadeLaunchRun::prepare(word));
    EXPECT_EQ(contentAsked, QStringList{QStringLiteral("hangman")});
    EXPECT_TRUE(word->practiceOnly());
    EXPECT_EQ(word->sourceLine(),
              QStringLiteral("General practice \u00B7 Grade 4 is not published yet"));
    EXPECT_EQ(word->track(), 4);
    // The same launch when the content could not be reached for the network.
    unreachable = true;
    auto offline = run(graded);
    runTask(ArcadeLaunchRun::prepare(offline));
    EXPECT_TRUE(offline->practiceOnly());
    EXPECT_EQ(offline->sourceLine(),
              QStringLiteral("General practice \u00B7 No network to load Grade 4 activities"));
    unreachable = false;
    // The hub moved on while the content was asked for.
    auto late = run(request("spelling_bee", ArcadeStage{1, 1}));
    mounted = false;
    EXPECT_EQ(failureOf(ArcadeLaunchRun::prepare(late)), ArcadePlatformScopeChanged().message());
}

TEST_F(ArcadeLauncherTest, UnstagedLaunchRecordsTheDevelopmentalChoice) {
    auto launch = run(request("word_rocket"));
    runTask(ArcadeLaunchRun::prepare(launch));
    EXPECT_EQ(launch->level(), 1);
    EXPECT_EQ(takes, 1);
    EXPECT_FALSE(development.isEmpty());
    EXPECT_TRUE(launch->checkpointKey().isEmpty());
}

TEST_F(ArcadeLauncherTest, SavingStagedRounds) {
    auto launch = run(request("memory_match", ArcadeStage{1, 1}));
    runTask(ArcadeLaunchRun::prepare(launch));
    launch->reward(9, 250);
    memory::MemoryResult board;
    board.level = 1;
    board.pairs = 2;
    board.moves = 2;
    board.seconds = 20;
    board.accuracy = 1.0;
    runTask(ArcadeLaunchRun::captureMemory(launch, board, "m-1", memory::MemoryCardMode::pictures));
    const ArcadeGameSession* s = saved(QStringLiteral("m-1"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->metric(QStringLiteral("launchVersion")), 3.0);
    EXPECT_EQ(s->metric(QStringLiteral("launchStage")), 1.0);
    EXPECT_EQ(s->metric(QStringLiteral("rewardConfirmed")), 1.0);
    EXPECT_EQ(s->metric(QStringLiteral("stageComplete")), 1.0);
    EXPECT_EQ(std::pair(s->xpEarned, s->razurEarnedUnits), std::pair(qint64(9), qint64(250)));
    EXPECT_EQ(s->deviceType, QStringLiteral("windows"));
    EXPECT_EQ(s->appVersion, QStringLiteral("3.1.0+42"));
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions[0].rewardConfirmed);
    EXPECT_TRUE(completions[0].unlockedNext);
    EXPECT_EQ(completions[0].id, kScope + u':' + kPlayer + QStringLiteral(":m-1"));
    // Another language than the launch's is refused and nothing is stored.
    memory::MemoryResult other = board;
    ArcadeGameSession wrong =
        captureArcadeMemory(other, "m-2", "af", memory::MemoryCardMode::pictures, kPlayer, now);
    EXPECT_EQ(failureOf(ArcadeLaunchRun::save(launch, wrong)), ArcadeLaunchRun::kWrongStage);
    EXPECT_EQ(saved(QStringLiteral("m-2")), nullptr);
    // After the frame closed: stored and recorded, no outcome.
    launch->end();
    runTask(ArcadeLaunchRun::captureMemory(launch, board, "m-3", memory::MemoryCardMode::pictures));
    EXPECT_NE(saved(QStringLiteral("m-3")), nullptr);
    EXPECT_EQ(completions.size(), 1);
    const ArcadeLaunchProgress progress =
        runTask(ArcadeLaunchProgressStore(*store, std::nullopt, 1, "en")
                    .load(QStringLiteral("memory_match")));
    EXPECT_TRUE(progress.canPlay(ArcadeStage{1, 2}));
}

TEST_F(ArcadeLauncherTest, PackTagsOnlyTheFirstSessionAndXpIsClamped) {
    ArcadeLaunchRequest r = request("word_rocket");
    r.packId = QStringLiteral("reading_booster");
    r.packSessionId = QStringLiteral("run-1");
    r.packActivityIndex = 0;
    auto launch = run(r);
    runTask(ArcadeLaunchRun::prepare(launch));
    ArcadeGameSession first = round(QStringLiteral("s-1"), "2024-05-01T09:00:00Z", "word_rocket");
    ArcadeGameSession second = round(QStringLiteral("s-2"), "2024-05-01T09:05:00Z", "word_rocket");
    // The hub's snapshot before the save had far less: the answer stops at 1000.
    hubSnapshot->practiceXp = -1500;
    EXPECT_EQ(runTask(ArcadeLaunchRun::save(launch, first)), 1000);
    // Saving the same session again adds nothing.
    EXPECT_EQ(runTask(ArcadeLaunchRun::save(launch, first)), 0);
    runTask(ArcadeLaunchRun::save(launch, second));
    EXPECT_EQ(saved(QStringLiteral("s-1"))->packSessionId, QStringLiteral("run-1"));
    EXPECT_EQ(saved(QStringLiteral("s-2"))->packId, std::nullopt);
    EXPECT_EQ(hubSnapshot->sessions.size(), 2);
    // A hub that moved on refuses the save before anything is stored.
    mounted = false;
    EXPECT_EQ(failureOf(ArcadeLaunchRun::save(
                  launch, round(QStringLiteral("s-3"), "2024-05-01T09:09:00Z", "word_rocket"))),
              ArcadePlatformScopeChanged().message());
    EXPECT_EQ(saved(QStringLiteral("s-3")), nullptr);
}

TEST_F(ArcadeLauncherTest, TheStarTrailMarksRoundsStartedOnItsPage) {
    // Each stop of the trail in turn; the last one closes the adventure. A round started
    // elsewhere joins no trail.
    struct Case {
        const char* game;
        bool fromAdventures;
        std::optional<double> trail;
        std::optional<double> completed;
    };
    const Case cases[] = {
        {"word_rocket", true, 1.0, std::nullopt},
        {"meteor_maths", false, std::nullopt, std::nullopt},
        {"alien_riddles", true, 1.0, std::nullopt},
        {"meteor_maths", true, 1.0, 1.0},
    };
    int minute = 0;
    for (const Case& c : cases) {
        ArcadeLaunchRequest r = request(c.game);
        r.fromAdventures = c.fromAdventures;
        auto launch = run(r);
        runTask(ArcadeLaunchRun::prepare(launch));
        const QString id = QStringLiteral("trail-%1").arg(minute);
        const QByteArray end = QStringLiteral("2024-05-01T09:%1:00Z")
                                   .arg(10 + minute++, 2, 10, QLatin1Char('0'))
                                   .toLatin1();
        runTask(ArcadeLaunchRun::save(launch, round(id, end.constData(), c.game)));
        const ArcadeGameSession* s = saved(id);
        ASSERT_NE(s, nullptr) << c.game;
        EXPECT_EQ(s->metric(QStringLiteral("vessaStarTrail")), c.trail) << c.game;
        EXPECT_EQ(s->metric(QStringLiteral("adventureCompleted")), c.completed) << c.game;
    }
}

// One round of each game the launcher saves, with fixed ids and clock: the journal's rows,
// their digests and the learning queue's rows are compared byte for byte with the rows earlier
// builds wrote, so a change in how a round reaches the store cannot move what is stored or sent.
TEST_F(ArcadeLauncherTest, EachGamesSavedRowsKeepTheirBytes) {
    const auto prepared = [this](ArcadeLaunchRequest r) {
        auto launch = run(std::move(r));
        runTask(ArcadeLaunchRun::prepare(launch));
        return launch;
    };
    now = test::arcadeAt("2024-05-01T09:00:00Z");
    ArcadeGameResult found = word(QStringLiteral("w-1"));
    found.correctGuesses = 5;
    found.guessCount = 7;
    found.rewardXp = 6;
    found.rudovIzuzoveDaded = 150;
    found.wordLength = 6;
    runTask(ArcadeLaunchRun::captureWord(prepared(request("hangman")), found));
    now = test::arcadeAt("2024-05-01T09:02:00Z");
    runTask(ArcadeLaunchRun::captureBee(
        prepared(request("spelling_bee")),
        ArcadeBeeRoundFacts{"b-1", "af-ZA", 4, true, "af-ZA|4|all", 10, 8, 61250}));
    now = test::arcadeAt("2024-05-01T09:04:00.000250Z");
    auto board = prepared(request("memory_match", ArcadeStage{1, 1}));
    board->reward(9, 250);
    memory::MemoryResult pairs;
    pairs.level = 1;
    pairs.pairs = 2;
    pairs.moves = 3;
    pairs.seconds = 20;
    pairs.accuracy = 2.0 / 3.0;
    runTask(ArcadeLaunchRun::captureMemory(board, pairs, "m-1", memory::MemoryCardMode::pictures));
    ArcadeLaunchRequest pack = request("word_rocket");
    pack.packId = QStringLiteral("reading_booster");
    pack.packSessionId = QStringLiteral("run-1");
    pack.packActivityIndex = 0;
    pack.fromAdventures = true;
    ArcadeGameSession mission =
        round(QStringLiteral("r-1"), "2024-05-01T09:06:00Z", QStringLiteral("word_rocket"));
    mission.reactionTimeMedian = 812.5;
    mission.skillResults = {{QStringLiteral("vocabulary"), 0.875}};
    mission.extraMetrics = {{QStringLiteral("adaptiveDifficulty"), 0},
                            {QStringLiteral("meanChoiceMs"), 1234.5}};
    runTask(ArcadeLaunchRun::save(prepared(pack), mission));
    now = test::arcadeAt("2024-05-01T09:40:00Z");

    runTask(ArcadeLaunchRun::saveReadingCheck(prepared(request("quick_reading_check")),
                                              readingCheck()));

    runTask(ArcadeLaunchRun::saveBattery(prepared(request("memory_check")), memoryCheck()));

    const QString rows = storedRows(store->journalKey()).join(u'\n') + u'\n';
    QFile expected(test::sourceDir() + QStringLiteral("/tests/arcade/saved_rounds.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(rows.toStdString(), QString::fromUtf8(expected.readAll()).toStdString());
}

// Each game's wiring hands the game's own finished round to its launch, which saves it as that
// game's session (or, for a check battery, as the check).
TEST_F(ArcadeLauncherTest, EachGamesWiringSavesItsRound) {
    memory::MemoryResult board;
    board.level = 1;
    board.pairs = 2;
    board.moves = 3;
    board.seconds = 20;
    board.accuracy = 2.0 / 3.0;
    const QList<spelling_bee::BeeWord> beeWords{
        {QStringLiteral("kat")}, {QStringLiteral("hond")}, {QStringLiteral("vis")}};
    const QList<spelling_bee::BeeAnswer> beeAnswers{{QStringLiteral("kat"), true},
                                                    {QStringLiteral("hont"), false},
                                                    {QStringLiteral("vis"), true}};
    const spelling_bee::BeeRound bee(QStringLiteral("b-1"), false, std::nullopt,
                                     spelling_bee::BeeSelection{QStringLiteral("af-ZA"), 4},
                                     beeWords, beeAnswers, {}, 30000, 3);
    using Play = std::function<void(const ArcadeLaunchPage&)>;
    struct Case {
        const char* game;
        std::optional<ArcadeStage> stage;
        Play play;
        const char* id;
        qint64 correct;
        qint64 attempts;
        const char* contentVersion;
    };
    const Case cases[] = {
        {"hangman", std::nullopt,
         [](const ArcadeLaunchPage& p) {
             ArcadeGameResult w = word(QStringLiteral("w-1"));
             w.correctGuesses = 4;
             w.guessCount = 6;
             runTask(arcadeWordGameInputs(p).onComplete(w));
         },
         "w-1", 4, 6, "quandra-en-v1"},
        {"spelling_bee", std::nullopt,
         [&bee](const ArcadeLaunchPage& p) {
             runTask(arcadeSpellingBeeInputs(p).onCompleted(bee));
         },
         "b-1", 2, 3, "bee-v1:af-ZA|4|all"},
        {"memory_match", ArcadeStage{1, 1},
         [&board](const ArcadeLaunchPage& p) {
             const screens::MemoryGameScreen::Inputs in = arcadeMemoryBoardInputs(p, nullptr);
             in.onReward(9, 250);
             runTask(in.onResult(board, QStringLiteral("m-1"), memory::MemoryCardMode::pictures));
         },
         "m-1", 2, 3, "memory-match-v1:pictures"},
        {"memory_match", std::nullopt,
         [&board](const ArcadeLaunchPage& p) {
             runTask(arcadeMemoryLevelsInputs(p).onResult(board, QStringLiteral("m-2"),
                                                          memory::MemoryCardMode::pictures));
         },
         "m-2", 2, 3, "memory-match-v1:pictures"},
        {"word_rocket", std::nullopt,
         [](const ArcadeLaunchPage& p) {
             runTask(arcadeMissionInputs(p).mission.onFinished(round(
                 QStringLiteral("r-1"), "2024-05-01T09:06:00Z", QStringLiteral("word_rocket"))));
         },
         "r-1", 8, 8, "arcade-content-v1"},
        {"quick_reading_check", std::nullopt,
         [](const ArcadeLaunchPage& p) {
             const QuickReadingCheckLaunch launch = arcadeReadingCheckInputs(p);
             const QuickReadingCheckResult check = readingCheck();
             runTask(launch.inputs.onSaveResult(check));
             runTask(launch.inputs.onRecordSession(check.session));
         },
         "q-1", -1, -1, nullptr},
        {"memory_check", std::nullopt,
         [](const ArcadeLaunchPage& p) {
             const std::optional<ArcadeAssessmentLaunch> launch = arcadeCheckBatteryInputs(p, {});
             ASSERT_TRUE(launch);
             runTask(launch->onSave(memoryCheck()));
         },
         "c-1", -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ArcadeLaunchPage page;
        page.hand.run = run(request(c.game, c.stage));
        page.hand.protect = [](QWidget* w) { return w; };
        page.hand.close = [] {};
        runTask(ArcadeLaunchRun::prepare(page.hand.run));
        c.play(page);
        const ArcadePlatformSnapshot snap = runTask(store->load());
        if (QString::fromLatin1(c.game) == u"memory_check") {
            ASSERT_EQ(snap.batteryResults.size(), 1);
            EXPECT_EQ(snap.batteryResults[0].resultId, QStringLiteral("c-1"));
            continue;
        }
        const ArcadeGameSession* s = saved(QString::fromLatin1(c.id));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->gameId, QString::fromLatin1(c.game));
        if (c.correct >= 0)
            EXPECT_EQ(std::pair(s->correct, s->attempts), std::pair(c.correct, c.attempts));
        if (c.contentVersion)
            EXPECT_EQ(s->contentVersion, QString::fromLatin1(c.contentVersion));
        if (c.stage)
            EXPECT_EQ(std::pair(s->xpEarned, s->razurEarnedUnits),
                      std::pair(qint64(9), qint64(250)));
    }
    EXPECT_EQ(runTask(store->load()).assessmentResults.size(), 1);
}

} // namespace
