/*
 * Opens the eye kinetics screen as a real widget and checks its week choice, its layouts, its
 * result row and how a round ends. The fixture feeds it through callbacks: an in-memory preference
 * store, a settable clock, a recorder for written rows and a completion callback that counts its
 * calls. Apart from the navigator test, the screens come from open(), which returns once loading
 * is over. A press on the complete button then writes the row, settles the section and shows the
 * result panel, in that order. The failure flags are read when a callback runs, so a test can
 * change them between two steps on the same screen.
 */
#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/play/hub/eye_kinetics_screen.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::SectionRewardFeedback;
using play::EyeKineticsScreen;

namespace {

class EyeKineticsTest : public ::testing::Test {
protected:
    // Shared by all screens a test opens, so several screens in one test behave like later visits
    // on the same device.
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    // One entry per write: the result types handed over and the row itself.
    QList<QPair<QStringList, QVariantMap>> rows;
    // Counts calls of the completion callback, including those that go on to throw.
    int settled = 0;
    bool failSettling = false;
    bool failLoading = false;
    // A Wednesday in ISO week 10 of 2026, whose Monday is 2 March. The expected weeks, panel texts
    // and row dates below rest on this value.
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(9, 30));

    void SetUp() override { play::registerLessonFonts(test::binDir() + s("/data")); }
    // The style sheet belongs to the whole application, so a theme applied by one test would
    // otherwise change the sizes measured in the next.
    void TearDown() override { qApp->setStyleSheet({}); }

    // The callbacks capture the fixture, so a screen built from these must not outlive it. The
    // tests keep their screens in locals, which are gone before the fixture is.
    EyeKineticsScreen::Deps deps() {
        EyeKineticsScreen::Deps d;
        d.preferences = prefs;
        d.writeResult = [this](QStringList types, QVariantMap row) -> QCoro::Task<void> {
            rows.append({types, row});
            co_return;
        };
        // Looks at failLoading on each load, which is what lets a retry on the same screen succeed
        // after the flag is cleared.
        d.loadProgramme = [this]() -> QCoro::Task<data::OogKinetikaGenerator> {
            if (failLoading)
                throw std::runtime_error("programme missing");
            auto load = data::OogKinetikaGenerator::load(test::binDir() + s("/data/") +
                                                         data::OogKinetikaGenerator::kAssetPath);
            co_return co_await std::move(load);
        };
        d.now = [this] { return now; };
        return d;
    }
    // Counts before it may throw, so a test can wait for settled to rise even when the claim
    // fails.
    play::SectionCompletion completion() {
        return [this]() -> QCoro::Task<SectionRewardFeedback> {
            ++settled;
            if (failSettling)
                throw std::runtime_error("claim failed");
            co_return SectionRewardFeedback(s("Saved on this device · Syncs automatically"));
        };
    }
    // Returns when loading() turns false, which a failed load also reaches: the error case below
    // comes back from here with the error body showing. Pass withCallback as false for a screen
    // that has no way to settle its section.
    std::unique_ptr<EyeKineticsScreen> open(QVariantMap args, QSize size = {1280, 720},
                                            bool withCallback = true) {
        auto screen = std::make_unique<EyeKineticsScreen>(
            deps(), args, withCallback ? std::optional(completion()) : std::nullopt);
        screen->resize(size);
        screen->show();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return the screen.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
        return screen;
    }
    // Presses "Complete a round" and closes the result dialog when it comes.
    void completeAndClose(EyeKineticsScreen& screen) {
        QTest::mouseClick(screen.completeButton(), Qt::LeftButton);
        QPushButton* back = nullptr;
        // The button is searched from the top-level window, as the result is not looked for inside
        // the screen's own widget tree.
        EXPECT_TRUE(test::waitUntil([&] {
            back = screen.window()->findChild<QPushButton*>(s("BackToLesson"));
            return back != nullptr;
        }));
        if (back)
            QTest::mouseClick(back, Qt::LeftButton);
        // The result closes; without a navigator around it the screen itself stays.
        EXPECT_TRUE(test::waitUntil(
            [&] { return screen.window()->findChild<play::LessonResultPanel*>() == nullptr; }));
    }
};

// The session id carries blanks on purpose: the written row must hold "s-1". Story and label are
// both given, so the row shows which of them wins.
const QVariantMap kAmy{{s("student_slug"), s("amy")},
                       {s("story"), s("kite")},
                       {s("storyLabel"), s("Kite (Level 3)")},
                       {s("session_id"), s(" s-1 ")}};

} // namespace

// Compares the week number of each day from 2020 to 2030, 4018 days, with what the system's date
// program says. It needs a date command that reads a list of dates with -f, as GNU date does.
TEST_F(EyeKineticsTest, IsoWeeksMatchTheSystemCalendar) {
    QTemporaryDir dir;
    QFile list(dir.filePath(s("dates")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    QList<QDate> days;
    for (QDate d(2020, 1, 1); d <= QDate(2030, 12, 31); d = d.addDays(1)) {
        days << d;
        list.write(d.toString(Qt::ISODate).toLatin1() + "\n");
    }
    // Closing writes out what is still buffered; the other process could otherwise read a
    // shortened list.
    list.close();
    QProcess date;
    date.start(s("date"), {s("-f"), list.fileName(), s("+%V")});
    ASSERT_TRUE(date.waitForFinished(20000));
    const QStringList weeks =
        QString::fromLatin1(date.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The answers are paired with the days by position, so one missing line would shift all that
    // follow it.
    ASSERT_EQ(weeks.size(), days.size());
    for (qsizetype i = 0; i < days.size(); ++i)
        ASSERT_EQ(EyeKineticsScreen::isoWeekNumber(days[i]), weeks[i].toInt())
            << days[i].toString(Qt::ISODate).toStdString();
    // This Friday still belongs to the last week of 2026, a year that began on a Thursday and
    // therefore has 53 ISO weeks.
    EXPECT_EQ(EyeKineticsScreen::isoWeekNumber(QDate(2027, 1, 1)), 53);
    // A Monday whose week has its Thursday on 1 January 2026, so it already counts as week 1 of
    // 2026.
    EXPECT_EQ(EyeKineticsScreen::isoWeekNumber(QDate(2025, 12, 29)), 1);

    // A first visit on the device opens on the current week, clamped to the programme.
    for (const auto& [day, week] : std::vector<std::pair<QDate, int>>{
             {QDate(2027, 1, 1), 52}, {QDate(2025, 12, 29), 1}, {QDate(2026, 3, 4), 10}}) {
        // Week 53 opens as 52, the last week of the programme. All three openings share one
        // preference store, so the loop also shows that opening alone stores no week: a stored 52
        // would come back on the second day, where 1 is expected.
        now = QDateTime(day, QTime(8, 0));
        EXPECT_EQ(open(kAmy)->week(), week) << day.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(EyeKineticsTest, TheChosenWeekIsKeptForTheDevice) {
    auto screen = open(kAmy);
    ASSERT_NE(screen->weekPicker(), nullptr);
    EXPECT_EQ(screen->weekPicker()->count(), 52);
    // Changing the index from code does not emit activated, which QComboBox keeps for choices made
    // by the user, so the test emits it by hand. Index 9 is week 10, since the weeks count from 1.
    screen->weekPicker()->setCurrentIndex(9);
    Q_EMIT screen->weekPicker()->activated(9);
    EXPECT_TRUE(test::waitUntil([&] { return screen->week() == 10 && !screen->switchingWeek(); }));
    EXPECT_EQ(prefs->getInt(EyeKineticsScreen::kWeekKey), 10);
    // The stored date is the Monday of the chosen week at midnight, not the clock's 4 March.
    EXPECT_EQ(prefs->getString(EyeKineticsScreen::kDateKey), s("2026-03-02T00:00:00"));
    EXPECT_EQ(screen->selectedDate(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    ASSERT_TRUE(screen->plan());
    EXPECT_FALSE(screen->plan()->rows.isEmpty());
    // Another learner on this device, weeks later, opens on week 10; a bad stored week clamps.
    now = QDateTime(QDate(2026, 6, 1), QTime(8, 0));
    // 1 June 2026 lies in week 23, so a 10 here can only come from the store. The learner differs
    // from the one who chose it, which shows that the choice is not kept per learner.
    EXPECT_EQ(open({{s("slug"), s("ben")}})->week(), 10);
    test::runTask(prefs->setInt(EyeKineticsScreen::kWeekKey, 70));
    EXPECT_EQ(open(kAmy)->week(), 52);
}

TEST_F(EyeKineticsTest, TheBodyFollowsTheWindowAndTheLoad) {
    ui::applyApplicationTheme(ui::ThemeOptions{});
    // The layout changes between 759 and 760 pixels: 760 still gets the table, 759 gets the cards.
    auto wide = open(kAmy, {760, 700});
    EXPECT_EQ(wide->bodyKind(), s("table"));
    EXPECT_EQ(test::clippedButtons(wide.get()), QStringList());
    // Pictures are saved only when the environment names a folder; an ordinary run skips this.
    if (const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !folder.isEmpty()) {
        wide->resize(1280, 720);
        test::pump(30);
        wide->grab().save(QDir(folder).filePath(s("eye_kinetics_1280.png")));
    }
    auto narrow = open(kAmy, {759, 700});
    EXPECT_EQ(narrow->bodyKind(), s("cards"));

    failLoading = true;
    auto broken = open(kAmy);
    EXPECT_EQ(broken->bodyKind(), s("error"));
    // A missing programme does not keep the learner from completing the round.
    EXPECT_TRUE(broken->completeButton()->isEnabled());
    // Must be cleared before the retry is pressed, because that press starts the load which reads
    // it.
    failLoading = false;
    auto* retry = broken->findChild<QPushButton*>(s("EyeKineticsRetry"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return broken->bodyKind() == s("table"); }));
}

TEST_F(EyeKineticsTest, ARoundWritesItsRowAndSettlesTheSection) {
    // In story, nullopt means that no row is expected at all, while an empty string means a row
    // whose story is empty.
    struct Case {
        const char* name;
        QVariantMap args;
        std::optional<QString> story;
        QVariant session;
    };
    // The label wins over the story; an empty label falls back to the story "kite"; a story that
    // is given but empty stays empty; with no story key the row says "eye_kinetics". The cases
    // also pass the learner under four different keys: student_slug, studentSlug, slug and a
    // nested student map.
    const std::vector<Case> cases{
        {"label and story", kAmy, s("Kite (Level 3)"), s("s-1")},
        {"story without label",
         {{s("studentSlug"), s("amy")}, {s("story"), s("kite")}, {s("storyLabel"), QString()}},
         s("kite"),
         QVariant()},
        {"empty story", {{s("slug"), s("amy")}, {s("story"), QString()}}, QString(), QVariant()},
        {"neither",
         {{s("student"), QVariantMap{{s("slug"), s("amy")}}}},
         s("eye_kinetics"),
         QVariant()},
        {"no learner", {{s("story"), s("kite")}}, std::nullopt, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.clear();
        settled = 0;
        auto screen = open(c.args);
        completeAndClose(*screen);
        EXPECT_EQ(settled, 1);
        // Without a learner there is nobody to store a row for, yet the section was settled once,
        // as checked above.
        if (!c.story) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].first, QStringList{s("eye_kinetics_done")});
        const QVariantMap& row = rows[0].second;
        EXPECT_EQ(row.value(s("student_slug")), s("amy"));
        EXPECT_EQ(row.value(s("type")), s("eye_kinetics_done"));
        EXPECT_EQ(row.value(s("story")).toString(), *c.story);
        EXPECT_EQ(row.value(s("session_id")), c.session);
        // A round has no questions, so the score is a plain 1.0 beside totals of 0 and is not
        // worked out from them.
        EXPECT_EQ(row.value(s("score")), 1.0);
        EXPECT_EQ(row.value(s("date_taken")), s("2026-03-04T09:30:00"));
        EXPECT_EQ(row.value(s("total_questions")), 0);
        EXPECT_EQ(row.value(s("correct_answers")), 0);
    }
}

TEST_F(EyeKineticsTest, TwoQuickPressesCompleteOnceAndAFailedSettleCanBeRetried) {
    auto screen = open(kAmy);
    QTest::mouseClick(screen->completeButton(), Qt::LeftButton);
    // Starts the second completion directly and not by a click, so the check does not depend on
    // the button having been disabled.
    ui::runOn(screen.get(), screen->completeRound());
    EXPECT_TRUE(test::waitUntil(
        [&] { return screen->window()->findChild<QPushButton*>(s("BackToLesson")) != nullptr; }));
    // Gives a second write or a second settling time to show up before the counts are read.
    test::pump(20);
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(settled, 1);
    auto* panel = screen->window()->findChild<play::LessonResultPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headlineText(), s("Eyes on the prize!"));
    EXPECT_EQ(panel->metrics(), QStringList{s("Round complete|Week 10")});
    EXPECT_EQ(panel->rewardLine(), s("Saved on this device · Syncs automatically"));
    QTest::mouseClick(screen->window()->findChild<QPushButton*>(s("BackToLesson")), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil(
        [&] { return screen->window()->findChild<play::LessonResultPanel*>() == nullptr; }));

    // The section cannot be settled: the row stays, the button works again, no result.
    rows.clear();
    failSettling = true;
    auto failing = open(kAmy);
    QTest::mouseClick(failing->completeButton(), Qt::LeftButton);
    // settled still holds the 1 from the first half of the test, so the failed claim makes it 2.
    EXPECT_TRUE(test::waitUntil([&] { return settled == 2 && !failing->completing(); }));
    // The row is written before the section is settled, which is why it is there although the
    // claim threw.
    EXPECT_EQ(rows.size(), 1);
    EXPECT_TRUE(failing->completeButton()->isEnabled());
    EXPECT_EQ(failing->window()->findChild<QPushButton*>(s("BackToLesson")), nullptr);
    // No callback at all ends the same way.
    auto alone = open(kAmy, {1280, 720}, false);
    QTest::mouseClick(alone->completeButton(), Qt::LeftButton);
    // Two rows: the one left by the failed claim and the one written by this screen.
    EXPECT_TRUE(test::waitUntil([&] { return rows.size() == 2 && !alone->completing(); }));
    EXPECT_TRUE(alone->completeButton()->isEnabled());
}

// The back arrow leaves for the lesson with no result, but not while a round is being settled.
TEST_F(EyeKineticsTest, TheBackArrowLeavesWithoutAResultExceptWhileARoundSettles) {
    // The pages are pushed as builders, so the route lookup has nothing to return.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    test::WidgetHarness harness(nav, QSize(1280, 720));
    // A page below the screen, so that leaving it has somewhere to go.
    nav->push([] { return new QWidget; }, s("lesson"));
    // Holds the settling open for as long as the test needs. The callback keeps its own share of
    // the gate.
    auto gate = std::make_shared<async::Gate>();
    const auto push = [&] {
        return nav->push([&]() -> QWidget* {
            return new EyeKineticsScreen(
                deps(), kAmy,
                play::SectionCompletion([this, gate]() -> QCoro::Task<SectionRewardFeedback> {
                    ++settled;
                    co_await gate->wait();
                    co_return SectionRewardFeedback(s("Saved"));
                }));
        });
    };
    // Null whenever another kind of page is on top, hence the check before loading() in the waits
    // below.
    const auto shown = [&] { return qobject_cast<EyeKineticsScreen*>(nav->currentPage()); };
    const auto back = [&] { return shown()->findChild<QToolButton*>(s("backButton")); };

    app::RouteHandle left = push();
    ASSERT_TRUE(test::waitUntil([&] { return shown() && !shown()->loading(); }));
    ASSERT_NE(back(), nullptr);
    QTest::mouseClick(back(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return left.finished(); }));
    // An invalid value is how the lesson page learns that no round was completed.
    EXPECT_FALSE(test::runTask(left.result()).isValid());
    EXPECT_TRUE(rows.isEmpty());

    app::RouteHandle completed = push();
    ASSERT_TRUE(test::waitUntil([&] { return shown() && !shown()->loading(); }));
    QTest::mouseClick(shown()->completeButton(), Qt::LeftButton);
    // Once the count is 1 the callback has been entered and waits at the gate, so the next click
    // surely falls within the settling.
    ASSERT_TRUE(test::waitUntil([&] { return settled == 1; }));
    QTest::mouseClick(back(), Qt::LeftButton);
    // Lets a pop that was wrongly allowed take place before finished() is read.
    test::pump(20);
    EXPECT_FALSE(completed.finished());
    gate->open();
    QPushButton* toLesson = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        toLesson = nav->window()->findChild<QPushButton*>(s("BackToLesson"));
        return toLesson != nullptr;
    }));
    QTest::mouseClick(toLesson, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return completed.finished(); }));
    EXPECT_EQ(test::runTask(completed.result()), QVariant(true));
}

// The expected result is taken from the loaded plan: a blank intro must open no sheet, any other
// must open one.
TEST_F(EyeKineticsTest, TheInfoSheetNeedsAnInfoText) {
    auto screen = open(kAmy);
    ASSERT_TRUE(screen->plan());
    auto* info = screen->findChild<QWidget*>(s("EyeKineticsInfo"));
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton);
    test::pump(10);
    const bool sheet = screen->findChild<QWidget*>(s("EyeKineticsInfoSheet")) != nullptr;
    EXPECT_EQ(sheet, !screen->plan()->intro.trimmed().isEmpty());
}
