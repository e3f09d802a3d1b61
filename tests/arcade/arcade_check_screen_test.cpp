/*
 * Drives the arcade's check, history and skill pack screens the way a user would. A test fills a
 * launch struct with callbacks, puts the screen in a WidgetHarness, clicks widgets by object name,
 * then reads labels, run state and what the callbacks recorded. Saving, loading and playing are
 * coroutines, so their effects show up while test::pump or test::waitUntil turns the event loop; a
 * check made sooner would see the page as it was. The callbacks capture test locals by reference,
 * so those locals are declared ahead of the screens that use them.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/quick_reading_check_screen.h"
#include "app/screens/gamification/arcade/skill_pack_screen.h"
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "tests/arcade/check_fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;
using test::checkAt;
using test::moduleRound;
using test::readingResult;
using test::savedResult;

namespace {

// Time stands still until a test adds to now. Both readings come from that one field, so they
// cannot drift apart: now = 4'000'000 makes nowMicros() 4'000'000 and wallNow() four seconds after
// checkAt(0).
class StillClock : public ReadingCheckClock {
public:
    qint64 nowMicros() const override { return now; }
    ArcadeTime wallNow() const override { return checkAt(0).plusMicros(now); }
    qint64 now = 0;
};

// Pumps first, so that changes still waiting in the event loop reach the widgets. A missing widget
// and a hidden one both give false, and isVisible() also needs visible ancestors, so the root has
// to be on show in a harness.
bool shown(QWidget* root, const char* name) {
    test::pump(1);
    QWidget* w = root->findChild<QWidget*>(QLatin1String(name));
    return w && w->isVisible();
}

// A missing label reads as an empty string, so comparing with a non-empty text also proves that
// the label exists.
QString labelOf(QWidget* root, const char* name) {
    test::pump(1);
    auto* l = root->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QString();
}

} // namespace

TEST(QuickReadingCheckScreen, LeavingAfterTheResultAsksFirst) {
    // The fixed seed gives the same draws on each run. The generator is handed over by pointer, so
    // it must outlive both screens of this test.
    QRandomGenerator random(3);
    auto clock = std::make_shared<StillClock>();
    int saves = 0;
    QuickReadingCheckLaunch launch;
    launch.inputs.playerId = QStringLiteral("kiran");
    launch.inputs.grade = 2;
    // The save fails each time, and saves counts attempts, not successes. The co_return after the
    // throw is never reached, but it makes the lambda a coroutine: the exception is kept in the
    // task and raised where the task is awaited, instead of leaving the call itself.
    launch.inputs.onSaveResult = [&saves](QuickReadingCheckResult) -> QCoro::Task<void> {
        ++saves;
        throw TessalyException(QStringLiteral("offline"));
        co_return;
    };
    launch.inputs.onRecordSession = [](ArcadeGameSession) -> QCoro::Task<qint64> { co_return 0; };

    // Before starting, back leaves at once with nothing.
    {
        // Two levels of optional: the outer one tells whether the close action ran at all, the
        // inner one whether it was given a result. Closing without a result therefore sets the
        // outer and leaves the inner empty.
        std::optional<std::optional<QuickReadingCheckResult>> closed;
        auto* screen = new QuickReadingCheckScreen(launch, clock, &random);
        screen->setCloseAction([&](std::optional<QuickReadingCheckResult> r) { closed = r; });
        test::WidgetHarness ui(screen);
        test::pump(5);
        EXPECT_TRUE(shown(screen, "startReading"));
        screen->leave();
        ASSERT_TRUE(closed);
        EXPECT_FALSE(*closed);
    }
    std::optional<std::optional<QuickReadingCheckResult>> closed;
    auto* screen = new QuickReadingCheckScreen(launch, clock, &random);
    screen->setCloseAction([&](std::optional<QuickReadingCheckResult> r) { closed = r; });
    test::WidgetHarness ui(screen);
    test::pump(5);
    ASSERT_TRUE(ui.click(QStringLiteral("startReading")));
    // Four seconds pass between the two clicks. The reading time comes from this clock, and the
    // label expected below says that it was too short to interpret.
    clock->now += 4'000'000;
    ASSERT_TRUE(ui.click(QStringLiteral("doneReading")));
    QuickReadingCheckRun& run = screen->run();
    // Takes the first option until the run leaves the questions phase, so the test need not know
    // how many questions there are. The ASSERT ends the test when a click fails; an EXPECT would
    // leave the loop turning for ever.
    while (run.phase() == QuickReadingCheckRun::Phase::questions)
        ASSERT_TRUE(ui.click(QStringLiteral("readingOption0")));
    // The save runs as a coroutine. Its failure has to arrive before the error text and the retry
    // button can be checked.
    EXPECT_TRUE(test::waitUntil([&] { return !run.saving(); }));
    EXPECT_EQ(labelOf(screen, "readingSpeedLine"),
              QStringLiteral("Reading speed was not shown because the reading time was too short "
                             "to interpret."));
    EXPECT_EQ(labelOf(screen, "readingSaveStatus"), QuickReadingCheckRun::kSaveError);
    EXPECT_TRUE(shown(screen, "retrySave"));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("backToArcade"))->isEnabled());

    // Back with an unsaved result asks; staying keeps the page, leaving pops with the result.
    screen->leave();
    test::pump(5);
    ASSERT_TRUE(ui.click(QStringLiteral("checkStay")));
    test::pump(5);
    // The outer optional is still empty, so the close action has not run: the first leave() did no
    // more than ask.
    EXPECT_FALSE(closed);
    screen->leave();
    test::pump(5);
    ASSERT_TRUE(ui.click(QStringLiteral("checkLeave")));
    EXPECT_TRUE(test::waitUntil([&] { return closed.has_value(); }));
    // Checks both levels: the close action ran, and it received the unsaved result rather than
    // nothing.
    ASSERT_TRUE(closed && *closed);
    // The one attempt is the automatic save after the last question; neither staying nor leaving
    // starts another.
    EXPECT_EQ(saves, 1);
}

TEST(ArcadeAssessmentScreen, ModulesThroughTheirPagesAndLeaving) {
    // The route callback resolves no names, since the pages of this test are pushed with builders
    // of their own.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    test::WidgetHarness ui(nav);
    std::optional<ArcadeAssessmentResult> stored;
    // Makes the first save fail and later ones pass. The counter is compared before it drops: the
    // first call sees 1 and throws, the second sees 0 and stores the result.
    int saveFailures = 1;
    // Collects one sink for each module page built, in the order of opening, so sinks[0] belongs
    // to the first module and sinks.back() to the latest.
    std::vector<ArcadeCheckSink> sinks;
    ArcadeAssessmentLaunch launch;
    launch.inputs.definition =
        *ArcadeAssessmentRepository::byId(QStringLiteral("attention_profile"));
    launch.inputs.playerId = QStringLiteral("kiran");
    launch.inputs.language = QStringLiteral("en");
    launch.inputs.difficulty = 2;
    launch.onSave = [&](ArcadeAssessmentResult r) -> QCoro::Task<void> {
        if (saveFailures-- > 0)
            throw TessalyException(QStringLiteral("offline"));
        stored = r;
        co_return;
    };
    // A plain label takes the place of a game. No round is played; the test hands rounds to the
    // kept sink itself and pops the page afterwards.
    launch.moduleBuilder = [&](const ArcadeGameDefinition& game, ArcadeCheckSink sink) {
        sinks.push_back(sink);
        auto* page = new QLabel(game.id);
        page->setObjectName(QStringLiteral("modulePage"));
        return page;
    };
    // Set when the navigator runs the builder. It is good for use while that route is on the
    // stack, and the last part of the test sets it again for a new screen.
    ArcadeAssessmentScreen* screen = nullptr;
    std::optional<QVariant> popped;
    nav->push([] { return new QLabel(QStringLiteral("hub")); });
    const app::RouteHandle route = nav->push([&] {
        screen = new ArcadeAssessmentScreen(launch);
        return screen;
    });
    test::pump(5);
    ASSERT_TRUE(ui.click(QStringLiteral("assessment-next-module")));
    test::pump(5);
    ASSERT_EQ(sinks.size(), 1u);
    // The module page hands its round to the sink, then closes.
    qint64 xp = test::runTask(sinks[0](moduleRound(QStringLiteral("space_radar"), 6, 0)));
    EXPECT_EQ(xp, 0);
    nav->pop();
    test::pump(5);
    EXPECT_EQ(screen->capture().captured().size(), 1);
    EXPECT_EQ(labelOf(screen, "assessmentProgress"),
              QStringLiteral("1 of 2 activities completed · Difficulty 2"));

    // With one module captured, back asks first; staying keeps the check.
    screen->leave();
    test::pump(5);
    ASSERT_TRUE(ui.click(QStringLiteral("checkStay")));
    test::pump(5);
    // Two pages remain, the hub and the check itself: the module page was popped earlier, and the
    // question has closed without taking the check with it.
    EXPECT_EQ(nav->depth(), 2);

    ASSERT_TRUE(ui.click(QStringLiteral("assessment-next-module")));
    test::pump(5);
    ASSERT_EQ(sinks.size(), 2u);
    test::runTask(sinks[1](moduleRound(QStringLiteral("colour_clash"), 4, 100)));
    nav->pop();
    test::pump(5);
    // The definition has two activities, so a result exists as soon as the second round is
    // captured, before anything is saved.
    ASSERT_TRUE(screen->result());
    auto* save = screen->findChild<QAbstractButton*>(QStringLiteral("assessment-save"));
    ASSERT_TRUE(save);
    // Matches the end of the text, so something may stand in front of the words on the button.
    EXPECT_TRUE(save->text().endsWith(QStringLiteral("Save my check")));
    ASSERT_TRUE(ui.click(QStringLiteral("assessment-save")));
    test::pump(10);
    EXPECT_TRUE(shown(screen, "assessment-save-error"));
    // Looks the button up by name again instead of using the pointer from before the click, so the
    // check still holds if the page was rebuilt after the failure.
    EXPECT_TRUE(screen->findChild<QAbstractButton*>(QStringLiteral("assessment-save"))
                    ->text()
                    .endsWith(QStringLiteral("Retry save")));
    // The second attempt finds the failure counter at 0, so the same result now reaches stored
    // with both of its modules.
    ASSERT_TRUE(ui.click(QStringLiteral("assessment-save")));
    test::pump(10);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->modules.size(), 2);
    ASSERT_TRUE(ui.click(QStringLiteral("assessment-done")));
    test::pump(5);
    EXPECT_TRUE(route.finished());

    // A changed player shows the notice, and a late capture is refused.
    nav->push([&] {
        screen = new ArcadeAssessmentScreen(launch);
        return screen;
    });
    test::pump(5);
    ASSERT_TRUE(ui.click(QStringLiteral("assessment-next-module")));
    test::pump(5);
    // Starts from the inputs in use and changes the player alone, so nothing but the player can
    // cause the notice and the refusal.
    ArcadeCheckInputs other = launch.inputs;
    other.playerId = QStringLiteral("ayesha");
    screen->setInputs(other);
    test::pump(1);
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("assessmentPlayerChanged")));
    QString refusal;
    try {
        // This sink was given out before the player changed. A round that finishes late must not
        // be counted for the new player, so the sink throws; refusal stays empty if it takes the
        // round.
        test::runTask(sinks.back()(moduleRound(QStringLiteral("space_radar"))));
    } catch (const TessalyException& e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, ArcadeCheckCapture::kPlayerChanged);
}

TEST(ArcadeAssessmentHistory, TwelveNewestAndTheDetail) {
    QList<QuickReadingCheckResult> readings;
    // Thirteen English readings, q-0 to q-12, with the first argument rising from 600 to 1320 and
    // the last one running 0, 1, 2 in turn. That is one more than the list shows. The Afrikaans
    // reading added after them must be left out by language.
    for (int i = 0; i < 13; ++i)
        readings.append(readingResult(600 + 60 * i, QStringLiteral("q-%1").arg(i), "en", i % 3));
    readings.append(readingResult(9000, QStringLiteral("af-1"), "af"));
    // The navigator's second callback refers to the registry when a detail is opened, so the
    // registry is declared before the navigator and the harness.
    ui::ScreenRegistry registry;
    registerArcadeCheckDetailScreen(registry);
    auto* nav = new app::Navigator(
        [](const app::RouteSettings&) -> QWidget* { return nullptr; },
        [&registry](const QString& screen, const QVariantMap& options) -> QWidget* {
            // An EXPECT, because an ASSERT returns without a value and does not compile in a
            // lambda that returns a pointer.
            EXPECT_EQ(screen, QStringLiteral("ArcadeCheckDetailScreen"));
            const ui::ScreenBuilder* build = registry.find(screen);
            return build ? (*build)(ui::ScreenContext{}, options) : nullptr;
        });
    test::WidgetHarness ui(nav);
    ArcadeAssessmentHistory* history = nullptr;
    std::optional<QString> played;
    nav->push([&] {
        history =
            new ArcadeAssessmentHistory(readings, {}, QStringLiteral("en"),
                                        [&](const ArcadeGameDefinition& g) { played = g.id; });
        // The hub's look, which the detail takes with it.
        history->setFont(QFont(QStringLiteral("Sen"), 17));
        return history;
    });
    test::pump(5);
    // The history keeps all thirteen English readings although it draws twelve rows: rows count
    // from 0, so checkHistory11 is the last and checkHistory12 is never built.
    EXPECT_EQ(history->history().size(), 13);
    EXPECT_TRUE(shown(history, "checkHistory11"));
    EXPECT_FALSE(history->findChild<QWidget*>(QStringLiteral("checkHistory12")));
    EXPECT_FALSE(ui.visibleText().contains(QStringLiteral("Afrikaans")));

    // The newest check against the one before it: a change line and the comparison text.
    ASSERT_TRUE(ui.click(QStringLiteral("checkHistoryOpen0")));
    test::pump(5);
    // The page on the stack is the guard, with the detail as its child. Fonts are therefore
    // checked on the guard and labels are looked up below the child.
    auto* guard = qobject_cast<ArcadeScopeGuard*>(nav->currentPage());
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->font().pointSize(), 17);
    QWidget* detail = guard->child();
    ASSERT_TRUE(qobject_cast<ArcadeCheckDetail*>(detail));
    EXPECT_TRUE(labelOf(detail, "checkCompareLine")
                    .startsWith(QStringLiteral("Compared with your check on ")));
    EXPECT_TRUE(
        ui.visibleText().contains(QStringLiteral("since your previous comparable check")) ||
        ui.visibleText().contains(QStringLiteral("Same result as your previous comparable check")));
    EXPECT_TRUE(ui.visibleText().contains(QStringLiteral("seconds of reading")));
    ASSERT_TRUE(ui.click(QStringLiteral("checkTryNext0")));
    test::pump(5);
    // Trying a suggested game reports its id to the callback and also closes the detail, which
    // leaves the history as the one page on the stack.
    EXPECT_TRUE(played);
    EXPECT_EQ(nav->depth(), 1);
}

TEST(ArcadeAssessmentHistory, EmptyAndKeepExploring) {
    // This widget is never put on show, so the test asks whether the child exists; shown() would
    // answer false here even for the right page.
    ArcadeAssessmentHistory empty({}, {}, QStringLiteral("en"), {});
    test::pump(1);
    EXPECT_TRUE(empty.findChild<QWidget*>(QStringLiteral("checkHistoryEmpty")));

    ArcadeGameSession module = moduleRound(QStringLiteral("cargo_recall"));
    // One skill with 0.79 is listed under keep exploring, and as it is the sole skill, the
    // strengths part is not built at all.
    module.skillResults = {{QStringLiteral("visual_memory"), 0.79}};
    // With no earlier check passed in, the compare line speaks of a future check instead of naming
    // a date.
    auto* detail = new ArcadeCheckDetail(
        ArcadeSavedCheck(savedResult(QStringLiteral("memory_check"), {module})), std::nullopt, {});
    test::WidgetHarness ui(detail);
    EXPECT_EQ(labelOf(detail, "checkKeepExploring"), QStringLiteral("Visual memory"));
    EXPECT_FALSE(detail->findChild<QWidget*>(QStringLiteral("checkStrengths")));
    EXPECT_EQ(labelOf(detail, "checkCompareLine"),
              QStringLiteral("A future check with the same activities, difficulty and language "
                             "can show your progress."));
}

TEST(SkillPackScreen, NewAndHalfDoneRuns) {
    const SkillPackDefinition pack = *skillPackById(QStringLiteral("memory_booster"));
    ArcadePlatformSnapshot snapshot;
    std::vector<std::tuple<QString, QString, int>> plays;
    SkillPackLaunch launch;
    launch.pack = pack;
    // Copies the snapshot as it stands at the moment of loading. Sessions or a language set later
    // are seen by a screen that loads afterwards, which is how the three stages below differ.
    launch.load = [&]() -> QCoro::Task<ArcadePlatformSnapshot> {
        const ArcadePlatformSnapshot s = snapshot;
        co_return s;
    };
    launch.onPlay = [&](QString game, QString key, int index) -> QCoro::Task<void> {
        plays.emplace_back(game, key, index);
        co_return;
    };
    {
        auto* screen = new SkillPackScreen(launch);
        test::WidgetHarness ui(screen);
        test::pump(10);
        EXPECT_EQ(screen->done(), 0);
        EXPECT_EQ(labelOf(screen, "skillPackSession"), QStringLiteral("Session 1"));
        EXPECT_EQ(labelOf(screen, "skillPackSummary"),
                  QStringLiteral("0 sessions completed · 0 minutes"));
        EXPECT_EQ(labelOf(screen, "skillPackDays"), QStringLiteral("0 practice days"));
        EXPECT_EQ(labelOf(screen, "skillPackTrend"),
                  QStringLiteral("Keep practising to build a trend"));
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("skillPackAccuracy")));
        EXPECT_TRUE(screen->findChild<QAbstractButton*>(QStringLiteral("skillPackStart"))
                        ->text()
                        .contains(QStringLiteral("Start session")));
        ASSERT_TRUE(ui.click(QStringLiteral("skillPackStart")));
        test::pump(10);
        ASSERT_EQ(plays.size(), 1u);
        // The pack has cargo_recall at positions 0 and 2, so the game's id alone does not tell
        // which activity was started; the index does.
        EXPECT_EQ(std::get<0>(plays[0]), QStringLiteral("cargo_recall"));
        EXPECT_EQ(std::get<2>(plays[0]), 0);
    }
    // Two of three done in the profile's language: the next press continues at activity 2.
    const QString key = std::get<1>(plays[0]);
    for (int i = 0; i < 2; ++i) {
        // The rounds carry the key from the first press and the positions 0 and 1. Pack, key and
        // position tie them to that run, so the next screen counts two activities as done.
        ArcadeGameSession s = moduleRound(pack.activities.at(i), 6, 100 * i);
        s.packId = pack.id;
        s.packSessionId = key;
        s.packActivityIndex = i;
        snapshot.sessions.append(s);
    }
    auto* screen = new SkillPackScreen(launch);
    test::WidgetHarness ui(screen);
    test::pump(10);
    EXPECT_EQ(screen->done(), 2);
    ASSERT_TRUE(ui.click(QStringLiteral("skillPackStart")));
    test::pump(10);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1], std::make_tuple(QStringLiteral("cargo_recall"), key, 2));
    // In another profile language the run is no longer current: a new run starts.
    snapshot.profile.language = QStringLiteral("af");
    auto* again = new SkillPackScreen(launch);
    test::WidgetHarness other(again);
    test::pump(10);
    // Both rounds are still in the snapshot; the profile's language is the one thing that changed.
    // The run is matched by language too, so the count falls back to 0 and the next press gets a
    // new key.
    EXPECT_EQ(again->done(), 0);
    ASSERT_TRUE(other.click(QStringLiteral("skillPackStart")));
    test::pump(10);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_NE(std::get<1>(plays[2]), key);
    EXPECT_EQ(std::get<2>(plays[2]), 0);
}
