// The stage map of a game, the stage result and the stage frame, over a real journal.
#include "app/features/gamification/arcade/stages/arcade_launch_progress_format.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"
#include "app/screens/gamification/arcade/arcade_stage_result.h"
#include "app/screens/gamification/arcade/widgets/arcade_stage_frame.h"
#include "app/screens/gamification/arcade/widgets/world_art.h"
#include "app/screens/gamification/rewards/arcade_reward_summary.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/support/widget_harness.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;
using test::runTask;

namespace {

// A level has three stages, so st(2, 3) is the sixth stage of the ladder. Nothing is checked here;
// callers pass pairs that exist.
ArcadeStage st(int level, int stage) {
    return ArcadeStage{level, stage};
}

// Opens the stage map over the fixture's journal and notes every stage the map hands to onPlay.
// Assigning harness again destroys the one before it, so a test works only with the pointer from
// its latest openLevels call.
class ArcadeStageScreensTest : public test::ArcadeJournalTest {
protected:
    // Shows the map and returns once its first load has delivered progress. Records must be seeded
    // before the call, because that load reads them. A missed wait is only an EXPECT, so the
    // pointer comes back even then.
    ArcadeLaunchLevels* openLevels(const QString& game, std::optional<int> schoolGrade,
                                   QString language = QStringLiteral("en")) {
        ArcadeLaunchLevelsInputs in;
        // The lookup is dereferenced unchecked, so game must be an id the repository knows.
        in.game = *ArcadeGameRepository::byId(game);
        in.language = std::move(language);
        in.grades = ArcadePracticeGrades(open(), schoolGrade);
        // A coroutine lambda reads its captures through the closure object, so the closure has to
        // live until the task ends. A test that holds a round therefore releases it and waits for
        // busy() to clear before it goes on.
        in.onPlay = [this](ArcadeStage stage) -> QCoro::Task<void> {
            // Noted before the waiting loop, so a second round would show up in played even while
            // the first is still held.
            played.append(stage);
            // Polls the flag every 5 ms, which keeps the screen busy for as long as the test wants
            // and still lets the event loop run.
            while (holdPlay)
                co_await async::delay(std::chrono::milliseconds(5));
        };
        in.onLanguageChanged = [](QString) -> QCoro::Task<void> { co_return; };
        auto* screen = new ArcadeLaunchLevels(std::move(in));
        harness = std::make_unique<test::WidgetHarness>(screen, QSize(900, 2400));
        // The load is asynchronous. Without this wait a test would read the texts and buttons of a
        // map that has no progress yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->progress().has_value(); }, 5000));
        return screen;
    }

    // The id must be the full checkpoint id: game, track number and language. For space_scan the
    // number is the difficulty, for word_rocket the school grade.
    void seed(const QString& id, const ArcadeLaunchProgress& progress) {
        runTask(open().saveFactoryCheckpoint(id, writeLaunchProgress(progress)));
    }

    QList<ArcadeStage> played;
    // While true, a started round does not end, so the busy state can be examined.
    bool holdPlay = false;
    std::unique_ptr<test::WidgetHarness> harness;
};

// Gives the same stars to every stage from ordinal 1 on: passedUpTo(15, 3) fills the ladder with
// 15 x 3 = 45 stars. Ordinal 0 gives an empty map, and above 15 fromOrdinal throws.
QMap<QString, int> passedUpTo(int ordinal, int stars = 2) {
    QMap<QString, int> out;
    for (int i = 1; i <= ordinal; ++i)
        out.insert(ArcadeStage::fromOrdinal(i).key(), stars);
    return out;
}

} // namespace

// No record is seeded, so all that the map shows follows from empty progress at difficulty 1.
TEST_F(ArcadeStageScreensTest, ANewLearnersMap) {
    ArcadeLaunchLevels* screen = openLevels(QStringLiteral("space_scan"), std::nullopt);
    const QStringList texts = screen->texts();
    for (const char* shown : {"DIFFICULTY 1", "0 / 45", "0/15 cleared", "Continue adventure",
                              "UP NEXT", "Clear Level 1 to unlock", "Clear Level 4 to unlock",
                              "5 LEVELS  /  15 STAGES  /  45 STARS", "YOUR NEXT ADVENTURE"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    // Just one stage is offered as next, though several cards are still unplayed.
    EXPECT_EQ(texts.count(QStringLiteral("UP NEXT")), 1);
    // A learner without a school grade has no grade to pick here, so the lookup of a grade chip
    // finds nothing.
    EXPECT_FALSE(screen->button(QStringLiteral("arcade-grade-1")));
    EXPECT_TRUE(screen->button(QStringLiteral("arcade-stage-1-1"))->isEnabled());
    EXPECT_FALSE(screen->button(QStringLiteral("arcade-stage-1-2"))->isEnabled());
    // The first stage of level 2 opens only after 1:3, so it is as shut as 1:2.
    EXPECT_FALSE(screen->button(QStringLiteral("arcade-stage-2-1"))->isEnabled());
    // The spoken name carries the stage within its level, the stars and whether it can be played,
    // so the state does not depend on colour alone.
    EXPECT_EQ(screen->button(QStringLiteral("arcade-stage-1-1"))->accessibleName(),
              QStringLiteral("Stage 1, 0 stars, playable"));
    EXPECT_EQ(screen->button(QStringLiteral("arcade-stage-1-3"))->accessibleName(),
              QStringLiteral("Stage 3, 0 stars, locked"));

    // The continue action plays 1:1; a second tap while it runs does nothing.
    holdPlay = true;
    screen->button(QStringLiteral("arcade-continue"))->click();
    // Busy is already set when click() returns. This leaves no gap in which a second tap could
    // start another round.
    EXPECT_TRUE(screen->busy());
    // Stage 1:1 is playable, so the running round is the only reason to turn this call down. The
    // button click after it tries the same by the other route.
    screen->play(st(1, 1));
    screen->button(QStringLiteral("arcade-stage-1-1"))->click();
    holdPlay = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->busy(); }, 5000));
    // Three attempts were made and one entry exists, so both later ones were dropped and not
    // queued.
    EXPECT_EQ(played, QList<ArcadeStage>{st(1, 1)});
    // A locked stage is not played.
    screen->play(st(1, 2));
    // The screen is idle by now, so the lock alone keeps 1:2 from being played.
    EXPECT_EQ(played.size(), 1);
}

// The sync after the first load fails, and so does the load after it: the map keeps the first
// load's progress and shows no error.
TEST_F(ArcadeStageScreensTest, AFailedLoadAfterTheSyncIsIgnored) {
    const QString scan = QStringLiteral("space_scan");
    const QString id = QStringLiteral("arcade_launch_v3_space_scan_1_en");
    // The passed list is given explicitly and is empty. Only the two stars on 1:1 are looked at
    // later, as proof that the first load survived.
    seed(id, ArcadeLaunchProgress(scan, {{QStringLiteral("1:1"), 2}}, QStringList()));
    bool synced = false;
    ArcadeLaunchLevelsInputs in;
    in.game = *ArcadeGameRepository::byId(scan);
    in.language = QStringLiteral("en");
    in.grades = ArcadePracticeGrades(open(), std::nullopt);
    in.onPlay = [](ArcadeStage) -> QCoro::Task<void> { co_return; };
    in.onLanguageChanged = [](QString) -> QCoro::Task<void> { co_return; };
    in.onSync = [this, id, &synced]() -> QCoro::Task<void> {
        // Text in place of the star map, and no format or gameId: the strict reader refuses such a
        // record, so every load from here on fails.
        auto spoiling = open().saveFactoryCheckpoint(id, Json{{"stars", "not a map"}});
        co_await std::move(spoiling);
        // Set after the write and before the throw, so the test wakes up only when the record is
        // already spoiled.
        synced = true;
        throw TessalyException(QStringLiteral("offline"));
    };
    auto* screen = new ArcadeLaunchLevels(std::move(in));
    harness = std::make_unique<test::WidgetHarness>(screen, QSize(900, 2400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return synced; }, 5000));
    // Gives the load after the sync time to run and fail. Without the pause the checks below could
    // pass merely because that load had not happened yet.
    test::pump(50);
    // An ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(screen->progress().has_value());
    EXPECT_EQ(screen->progress()->starsAt(st(1, 1)), 2);
    EXPECT_TRUE(screen->error().isEmpty());
    // A load asked for later says when it fails.
    screen->retry();
    // The journal still holds the spoiled record, so this load fails for the same cause as the
    // silent one, but here the learner asked for it and error() is filled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen->error() == "Could not load progress. Please try again."; }, 5000));
}

// Goes through a stage short of a pass, a finished ladder and the choice of grade, each on a newly
// opened screen that reads the journal again.
TEST_F(ArcadeStageScreensTest, OneStarAllPassedAndTheGradeCard) {
    const QString scan = QStringLiteral("space_scan");
    seed(QStringLiteral("arcade_launch_v3_space_scan_1_en"),
         ArcadeLaunchProgress(scan, {{QStringLiteral("1:1"), 1}}, QStringList()));
    ArcadeLaunchLevels* screen = openLevels(scan, std::nullopt);
    // Two stars are needed to pass, so a stage with one asks for the second.
    EXPECT_TRUE(screen->texts().contains(QStringLiteral("Try for 2")));
    EXPECT_FALSE(screen->button(QStringLiteral("arcade-stage-1-2"))->isEnabled());

    const QString rocket = QStringLiteral("word_rocket");
    // The 3 in the id is the school grade. It must match the grade given to openLevels, or the map
    // would open another, empty track.
    seed(QStringLiteral("arcade_launch_v3_word_rocket_3_en"),
         ArcadeLaunchProgress(rocket, passedUpTo(15, 3)));
    screen = openLevels(rocket, 3);
    QStringList texts = screen->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("GRADE 3 PRACTICE")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Play again")));
    EXPECT_TRUE(texts.contains(QStringLiteral("45 / 45")));
    EXPECT_FALSE(texts.contains(QStringLiteral("UP NEXT")));
    // One check mark for each of the five levels, as all of them are cleared.
    EXPECT_EQ(texts.count(QStringLiteral("\u2714")), 5);
    EXPECT_FALSE(screen->button(QStringLiteral("arcade-grade-3"))); // one choice: no chips
    screen->button(QStringLiteral("arcade-continue"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->busy(); }, 5000));
    // With nothing left to pass, the continue action returns to the first stage of the last level,
    // 5:1, and not to 5:3.
    EXPECT_EQ(played, QList<ArcadeStage>{st(5, 1)});

    // With a second grade unlocked the chips appear; picking one switches the track.
    runTask(open().saveFactoryCheckpoint(
        ArcadePracticeGrades::choiceId(rocket, QStringLiteral("en")),
        Json{{"schoolGrade", 3}, {"selected", 3}, {"unlocked", {2, 3}}}));
    // The choice of grades was stored under the English id. The Afrikaans map therefore falls back
    // to school grade 3 and has progress of its own, which is still empty.
    screen = openLevels(rocket, 3, QStringLiteral("af"));
    texts = screen->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("GRAAD 3 OEFENING")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Gaan voort met jou avontuur"))); // af: own track
    ASSERT_FALSE(screen->button(QStringLiteral("arcade-grade-2"))); // the choice was English
    // The same game in English reads the stored choice, whose unlocked grades 2 and 3 bring up the
    // chips.
    screen = openLevels(rocket, 3);
    ASSERT_TRUE(screen->button(QStringLiteral("arcade-grade-2")));
    screen->button(QStringLiteral("arcade-grade-2"))->click();
    // Picking a chip loads the other track asynchronously, so the new heading has to be waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen->texts().contains(QStringLiteral("GRADE 2 PRACTICE")); }, 5000));
    // Grade 2 has no record and starts at 0, although grade 3 of the same game holds 45 stars.
    EXPECT_TRUE(screen->texts().contains(QStringLiteral("0 / 45")));
}

// Runs each outcome of a stage through the result view and compares its words, its buttons and the
// stage its main button leads to.
TEST(ArcadeStageResultView, HeadlinesMessagesAndTheWayOn) {
    struct Case {
        const char* name;
        ArcadeStage stage;
        int stars;
        // unlockedNext says that this very round opened the next stage; nextPlayable says that the
        // next stage can be played now. A replay of a passed stage has only the second.
        bool unlockedNext, nextPlayable;
        // Set together, and only for a timed board, where the message then names the time target
        // too.
        std::optional<qint64> targetMs, elapsedMs;
        const char* headline;
        const char* line;
        const char* message;
        const char* primary;
        // The stage that the main button hands to the callback.
        std::optional<ArcadeStage> primaryChooses;
        // A separate replay button exists only where the main button moves on; otherwise the main
        // button is itself the replay.
        bool replay;
    };
    // Passing 2:3 opens a level, so the line names LEVEL 3, the one ahead, and not the stage just
    // played. Passing 3:1 also opens a stage, but within the same level, so three stars make it a
    // perfect stage instead.
    const Case cases[] = {
        {"a new level", st(2, 3), 2, true, true, std::nullopt, std::nullopt, "New level unlocked!",
         "LEVEL 3", "Three stages conquered. Your next adventure is ready.", "Play Level 3",
         st(3, 1), true},
        {"the whole adventure", st(5, 3), 3, false, false, std::nullopt, std::nullopt,
         "Adventure complete!", "LEVEL 5  \u00B7  STAGE 3",
         "All 15 stages cleared. Keep playing to collect every star.", "Play again", st(5, 3),
         false},
        {"one star on a timed board", st(1, 2), 1, false, false, 8000, 9500, "One more try!",
         "LEVEL 1  \u00B7  STAGE 2",
         "Meet both the time target and 80% accuracy to move on. Your best result stays saved.",
         "Try again", st(1, 2), false},
        {"a replay", st(1, 2), 2, false, true, std::nullopt, std::nullopt, "Stage cleared!",
         "LEVEL 1  \u00B7  STAGE 2", "You earned your stars. The next stage is ready to play.",
         "Play next stage", st(1, 3), true},
        {"a perfect stage", st(3, 1), 3, true, true, std::nullopt, std::nullopt, "Perfect stage!",
         "LEVEL 3  \u00B7  STAGE 1", "You earned your stars. The next stage is ready to play.",
         "Play next stage", st(3, 2), true},
        {"no stars", st(1, 1), 0, false, false, std::nullopt, std::nullopt, "One more try!",
         "LEVEL 1  \u00B7  STAGE 1",
         "You need 2 stars to move on. Reach 80% and try again \u2014 your best score stays saved.",
         "Try again", st(1, 1), false},
    };
    for (const Case& c : cases) {
        ArcadeStageCompletion completion;
        completion.id = QStringLiteral("scope:p:%1").arg(QLatin1String(c.name));
        completion.stars = c.stars;
        completion.unlockedNext = c.unlockedNext;
        completion.nextPlayable = c.nextPlayable;
        completion.targetMs = c.targetMs;
        completion.elapsedMs = c.elapsedMs;
        // This is 87.5%, and the view is expected to show 87%: the figure is cut, not rounded.
        completion.accuracy = 0.875;
        // Declared before the harness, so the list the callback writes to outlives the view.
        QList<std::optional<ArcadeStage>> chosen;
        auto* view = new ArcadeStageResultView(
            c.stage, completion, [&](std::optional<ArcadeStage> s) { chosen.append(s); },
            QStringLiteral("en"));
        test::WidgetHarness h(view, QSize(900, 900));
        EXPECT_EQ(view->headline(), QString::fromUtf8(c.headline)) << c.name;
        EXPECT_EQ(view->levelLine(), QString::fromUtf8(c.line)) << c.name;
        EXPECT_EQ(view->message(), QString::fromUtf8(c.message)) << c.name;
        // Only the end of the button text is compared, so whatever precedes the words does not
        // matter.
        EXPECT_TRUE(view->primaryButton()->text().endsWith(QString::fromUtf8(c.primary)))
            << c.name << " " << view->primaryButton()->text().toStdString();
        EXPECT_EQ(view->replayButton() != nullptr, c.replay) << c.name;
        EXPECT_EQ(view->accuracyLine(), QStringLiteral("87%   \u00B7   %1/3 stars").arg(c.stars))
            << c.name;
        view->primaryButton()->click();
        view->mapButton()->click(); // only the first choice counts
        // An ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(chosen.size(), 1) << c.name;
        EXPECT_EQ(chosen.front(), c.primaryChooses) << c.name;
        EXPECT_FALSE(view->mapButton()->isEnabled());
    }
    ArcadeStageCompletion timed;
    timed.id = QStringLiteral("t");
    timed.stars = 1;
    timed.targetMs = 8000;
    timed.elapsedMs = 9500;
    EXPECT_EQ(ArcadeStageResultView(st(1, 1), timed, {}, QStringLiteral("en")).timeLine(),
              QStringLiteral("Time: 9.5s \u00B7 target: 8.0s"));
    // The words follow the language, while the figures keep the decimal point in both.
    EXPECT_EQ(ArcadeStageResultView(st(1, 1), timed, {}, QStringLiteral("af")).timeLine(),
              QStringLiteral("Tyd: 9.5s \u00B7 teiken: 8.0s"));
    // Star i grows from 0.13 i of the way and is whole 0.55 later.
    EXPECT_DOUBLE_EQ(ArcadeStageResultView::starGrowth(2, 0.26), 0.0);
    EXPECT_DOUBLE_EQ(ArcadeStageResultView::starGrowth(0, 0.55), 1.0);
    // Star 2 starts at 0.26 and is whole at 0.26 + 0.55 = 0.81. At 1.0 the value must stay at 1
    // and not grow past it.
    EXPECT_DOUBLE_EQ(ArcadeStageResultView::starGrowth(2, 1.0), 1.0);
}

// The reward panel under the result: confirmed figures, a reward waiting for the network, a
// round played offline, or nothing for a round that asked no reward.
TEST(ArcadeStageResultView, TheRewardSaysConfirmedWaitingOrOffline) {
    struct Case {
        const char* name;
        // At most one of the three is set in a row. With none set the round asked for no reward
        // and the panel is absent.
        bool confirmed, pending, offline;
        const char* language;
        std::optional<QString> line; // none: no reward panel
    };
    const Case cases[] = {
        {"confirmed", true, false, false, "en", std::nullopt},
        {"waiting", false, true, false, "en",
         QStringLiteral(
             "Reward confirmation pending. Your saved round will retry when connected.")},
        {"waiting, Afrikaans", false, true, false, "af",
         QStringLiteral("Beloning wag op bevestiging. Jou gestoorde rondte probeer weer wanneer jy "
                        "verbind is.")},
        {"offline", false, false, true, "en",
         QStringLiteral("Offline practice. Connect and replay this stage to earn its reward.")},
        {"offline, Afrikaans", false, false, true, "af",
         QStringLiteral("Vanlyn-oefening. Verbind en speel hierdie fase weer om sy beloning te "
                        "verdien.")},
        {"practice", false, false, false, "en", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcadeStageCompletion completion;
        completion.id = QStringLiteral("scope:p:") + QLatin1String(c.name);
        completion.stars = 3;
        completion.rewardConfirmed = c.confirmed;
        completion.rewardPending = c.pending;
        completion.offlinePractice = c.offline;
        // The figures are filled in for every row, the practice row included, so the panel's
        // presence must follow from the flags and not from the amounts.
        completion.xpEarned = 12;
        completion.razurEarnedUnits = 3000;
        auto* view =
            new ArcadeStageResultView(st(1, 1), completion, {}, QString::fromLatin1(c.language));
        test::WidgetHarness h(view, QSize(900, 900));
        // findChild gives null when the view holds no such widget, which is how a missing panel is
        // told.
        auto* summary = view->findChild<gamification::ArcadeRewardSummary*>();
        EXPECT_EQ(summary != nullptr, c.confirmed || c.pending || c.offline);
        if (!summary)
            continue;
        // The cloud icon belongs to the waiting state alone; the offline panel must carry another
        // one.
        EXPECT_EQ(summary->icon() == gamification::ArcadeRewardSummary::Icon::cloudUpload,
                  c.pending);
        if (c.line)
            EXPECT_EQ(summary->statusLine(), *c.line);
        else
            EXPECT_TRUE(summary->feedback().has_value()) << "the confirmed figures are shown";
    }
}

// Drives the frame through its notifier: no result at first, then a new result view for each
// completion with a new id.
TEST(ArcadeStageFrameView, HeadingAndAFreshResultPerRound) {
    // The frame is given a pointer to this notifier, so it is declared before the harness and
    // destroyed after it.
    ArcadeStageCompletionNotifier completion;
    QList<std::optional<ArcadeStage>> chosen;
    auto* frame = new ArcadeStageFrame(
        st(4, 2), new QWidget(), &completion,
        [&](std::optional<ArcadeStage> s) { chosen.append(s); }, QStringLiteral("en"),
        QStringLiteral("Stage content from your centre · Grade 3"));
    test::WidgetHarness h(frame, QSize(1280, 720));
    EXPECT_EQ(frame->heading(), QStringLiteral("LEVEL 4  /  STAGE 2"));
    // As many bars are lit as the number of the stage within its level, here 2 of level 4.
    EXPECT_EQ(frame->litBars(), 2);
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("arcade-content-source"))->text(),
              QStringLiteral("Stage content from your centre · Grade 3"));
    EXPECT_EQ(frame->result(), nullptr);
    ArcadeStageCompletion first;
    first.id = QStringLiteral("s:p:1");
    first.stars = 2;
    first.nextPlayable = true;
    completion.set(first);
    ASSERT_TRUE(frame->result());
    EXPECT_EQ(frame->result()->id(), first.id);
    ArcadeStageResultView* shown = frame->result();
    // Equal to the first round in everything but the id, so the id alone must be enough to bring
    // up a new view.
    ArcadeStageCompletion second = first;
    second.id = QStringLiteral("s:p:2");
    completion.set(second);
    ASSERT_TRUE(frame->result());
    // The old pointer is only compared and not dereferenced, since the second round has replaced
    // that view.
    EXPECT_NE(frame->result(), shown);
    EXPECT_EQ(frame->result()->id(), second.id);
    frame->result()->primaryButton()->click();
    EXPECT_EQ(chosen, (QList<std::optional<ArcadeStage>>{st(4, 3)}));

    // The result covers the game whole: nothing of the game's own page shows through it.
    auto* game = new QLabel(QStringLiteral("Mission complete! 72s"));
    // A large white text on white: any part of the game left uncovered would give a pixel far from
    // the dark background expected below.
    game->setStyleSheet(QStringLiteral("background: white; color: white; font-size: 90px;"));
    ArcadeStageCompletionNotifier over;
    auto* covered = new ArcadeStageFrame(st(1, 1), game, &over, {}, QStringLiteral("en"), {});
    test::WidgetHarness h3(covered, QSize(1280, 720));
    ArcadeStageCompletion once;
    once.id = QStringLiteral("s:p:3");
    once.stars = 1;
    over.set(once);
    ASSERT_TRUE(covered->result());
    // Lets layout and painting run, so that the picture shows the result at its final size.
    test::pump(20);
    const QImage shot = covered->grab().toImage();
    // A point 8 pixels in from the lower left corner of the result, where its plain background is
    // expected, put into the coordinates of the frame.
    const QPoint corner =
        covered->result()->mapTo(covered, QPoint(8, covered->result()->height() - 8));
    // The grabbed image is measured in device pixels, so the point is scaled; on a display with
    // ratio 2 it would otherwise read another place.
    EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()).name(), QStringLiteral("#0b1025"));

    ArcadeStageCompletionNotifier none;
    auto* af = new ArcadeStageFrame(st(4, 2), new QWidget(), &none, {}, QStringLiteral("af"), {});
    test::WidgetHarness h2(af);
    EXPECT_EQ(af->heading(), QStringLiteral("VLAK 4  /  FASE 2"));
}

TEST(WorldArtFigures, ShapesStretchMoodAndBob) {
    const LumarokWorld& moon = WorldRegistry::moon();
    // Draws one figure over the whole image, so that cases can be compared pixel by pixel.
    const auto draw = [&](const char* kind, QSize size, bool happy = false, double phase = 0) {
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage has undefined content, and the search for the figure's edge below relies on
        // untouched pixels being transparent.
        image.fill(Qt::transparent);
        QPainter p(&image);
        WorldArt::sprite(p, QString::fromLatin1(kind), QRectF(QPointF(0, 0), QSizeF(size)), moon,
                         happy, 0, phase);
        return image;
    };
    // Environment words have no figure: the plain card in p1.
    for (const char* word :
         {"stars", "sparkles", "embers", "spores", "snow", "sparks", "rings", "nebula"})
        EXPECT_EQ(draw(word, QSize(100, 100)).pixel(50, 50), moon.palette[1]) << word;
    // A happy alien's mouth is deeper: more of the lower face is its stroke.
    const QImage sad = draw("alien", QSize(100, 100));
    const QImage glad = draw("alien", QSize(100, 100), true);
    // One point just under the middle, where the deeper mouth changes what is painted.
    EXPECT_NE(sad.pixel(50, 51), glad.pixel(50, 51));
    // At phase pi/10 the head sits 2 lower while the feet stay.
    const QImage bobbed = draw("alien", QSize(100, 100), false, M_PI / 10);
    EXPECT_EQ(bobbed.pixel(50, 14), sad.pixel(50, 12));
    EXPECT_EQ(bobbed.pixel(30, 90), sad.pixel(30, 90));
    // Twice as wide as high stretches the figure across.
    const auto rightmost = [](const QImage& image, int y) {
        // Walks left from the right edge to the first pixel that is not fully transparent. An
        // empty row gives 0, the same as a figure that reaches only column 0.
        int x = image.width() - 1;
        while (x > 0 && qAlpha(image.pixel(x, y)) == 0)
            --x;
        return x;
    };
    const int square = rightmost(draw("star", QSize(100, 100)), 38);
    // Both images are 100 high, so row 38 cuts the star at the same place and only the width
    // doubles. Two pixels are allowed for rounding at the edge.
    EXPECT_NEAR(rightmost(draw("star", QSize(200, 100)), 38), 2 * square, 2);
    // The state of the painter is given back.
    QImage image(50, 50, QImage::Format_ARGB32);
    // The image is not filled first, as only the painter's transform is compared and no pixel is
    // read.
    QPainter p(&image);
    const QTransform before = p.transform();
    WorldArt::sprite(p, QStringLiteral("gear"), QRectF(0, 0, 50, 50), moon);
    EXPECT_EQ(p.transform(), before);
}
