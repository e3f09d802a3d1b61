/*
 * Covers the dashboard tours from their registry to their run on a page. The registry tests
 * compare entries, recommendations and steps as plain data, with targets that are bound to
 * nothing. The run tests start a tour through the controller of a TourTestPage, press through its
 * cards and check the result: true when the last card is finished, false when the tour is left
 * early. The hand-over to the student guide is a flag shared by the whole process, so the fixture
 * clears it around each test.
 */
#include "app/core/utf8_text.h"
#include "app/onboarding/dashboard_tours.h"
#include "app/services/scope_changes.h"
#include "tests/onboarding/tour_test_page.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using A = VessaMenuAction;
using test::OverlayDriver;
using test::runTask;
using test::waitUntil;

// The order is checked in full because callers see the entries in the order the registry returns
// them. Changing the order or adding an entry means changing this list too.
TEST(TourRegistry, ListsElevenEntriesInOrderWithTheFixedOnes) {
    const auto entries = TourRegistry::allEntries();
    const std::vector<A> order{A::fullTour,         A::connectedData, A::roster,
                               A::rosterSync,       A::homeLessons,   A::students,
                               A::studentDashboard, A::catchup,       A::readingReports,
                               A::evaluate,         A::uploadStories};
    // The sizes must agree before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(entries.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(entries[i].action, order[i]) << i;
    const auto full = TourRegistry::entryFor(A::fullTour);
    // An assertion, since the lines that follow dereference the optional.
    ASSERT_TRUE(full);
    EXPECT_EQ(full->title, s("Full Centre Tour"));
    // No tab is set for the full tour, nor for the student dashboard entry below. An empty
    // optional is different from tab 0, which the roster sync entry has.
    EXPECT_FALSE(full->tab);
    EXPECT_TRUE(full->keywords.isEmpty());
    const auto student = TourRegistry::entryFor(A::studentDashboard);
    ASSERT_TRUE(student);
    EXPECT_EQ(student->title, s("Student Dashboard"));
    EXPECT_FALSE(student->tab);
    const auto sync = TourRegistry::entryFor(A::rosterSync);
    EXPECT_EQ(sync->title, s("Roster sync & weekly schedule"));
    EXPECT_EQ(sync->tab, 0);
    EXPECT_TRUE(sync->keywords.contains(s("rooster")));
    EXPECT_EQ(TourRegistry::entryFor(A::evaluate)->title, s("Report Card Records"));
    // Afrikaans copy reads through the same registry.
    EXPECT_EQ(TourRegistry::entryFor(A::roster, toursCopy(true))->title, s("Rooster"));
}

// The recommendations are compared as ordered lists, so a change of order fails as well. Tabs
// outside the known range, such as 7 and -1, fall back to the full tour alone.
TEST(TourRegistry, RecommendsAndSummarisesPerTab) {
    EXPECT_EQ(TourRegistry::recommendedActionsForTab(0),
              (std::vector<A>{A::roster, A::homeLessons, A::rosterSync, A::catchup, A::fullTour}));
    EXPECT_EQ(TourRegistry::recommendedActionsForTab(3),
              (std::vector<A>{A::readingReports, A::evaluate, A::studentDashboard}));
    EXPECT_EQ(TourRegistry::recommendedActionsForTab(7), (std::vector<A>{A::fullTour}));
    EXPECT_EQ(TourRegistry::recommendedActionsForTab(-1), (std::vector<A>{A::fullTour}));
    // One row per tab with the expected title and tour. The rows for -1 and 9 have no action,
    // since the general help area stands for no single tour.
    struct Area {
        int tab;
        const char* title;
        std::optional<A> action;
    };
    for (const Area& a :
         {Area{0, "Roster", A::roster}, Area{1, "Students", A::students},
          Area{2, "Catch Up", A::catchup}, Area{3, "Reports & Report Card", A::readingReports},
          Area{4, "Story Builder", A::uploadStories}, Area{-1, "Help Centre", std::nullopt},
          Area{9, "Help Centre", std::nullopt}}) {
        const VessaAreaSummary area = TourRegistry::currentAreaForTab(a.tab);
        EXPECT_EQ(area.title, s(a.title)) << a.tab;
        EXPECT_EQ(area.action, a.action) << a.tab;
        EXPECT_FALSE(area.description.isEmpty());
    }
    EXPECT_EQ(TourRegistry::currentAreaForTab(-1).description,
              s("Choose any section below and Reze will guide you through it step by step."));
}

// Every tour's steps: their number, first title and the missing text of each step.
TEST(TourRegistry, EachTourHasItsStepsAndMissingTexts) {
    // Names for the five missing texts, so that the table below can give one per step. They are
    // written out in full here to catch a change in the copy.
    const QString m1 = s("This control is not visible on this screen yet. Close the guide and "
                         "check the selected tab, expanded section or student list.");
    const QString m2 = s("Choose a day with an assigned learner to reveal Edit. The guide does not "
                         "add a student or send a lesson.");
    const QString m3 = s("No learner row is visible for this day/session. Choose a roster with an "
                         "assigned learner, then reopen this guide.");
    const QString m4 = s("No student action is visible. Close the guide, check the search filter "
                         "and wait for a learner to load, then open this guide again.");
    const QString m5 = s("This action appears only when this section contains a matching lesson. "
                         "An empty section has no row to highlight.");
    // The length of `missing` is also the expected number of steps. The roster row, for example,
    // lists eight texts, so its tour must have eight steps, of which the fourth and fifth use the
    // learner row text.
    struct Tour {
        A action;
        const char* firstTitle;
        std::vector<QString> missing;
    };
    // Nine of the eleven actions are listed. The full tour and the student dashboard give no steps
    // through stepsFor, which is checked at the end.
    const Tour tours[] = {
        {A::rosterSync, "One shared Centre roster", {m1, m1}},
        {A::homeLessons, "Prepare the exact lesson", {m2, m1}},
        {A::connectedData, "Find the right learner first", {m1, m1}},
        {A::roster, "Set the day for your crew", {m1, m1, m1, m3, m3, m1, m1, m1}},
        {A::students, "Find your explorer", {m1, m4, m4, m4, m4}},
        {A::catchup, "A second chance in class", {m1, m5, m1, m1, m1, m5}},
        {A::readingReports, "Find the learning story", {m1, m1, m1, m1}},
        {A::evaluate, "Find a saved assessment", {m1, m1, m1, m1}},
        {A::uploadStories, "Write a new adventure", {m1}},
    };
    // Default targets have no widgets behind their keys. Steps can be built from them because a
    // key is looked at when a card is shown, and a step without its control still has text.
    DashboardTourTargets targets;
    for (const Tour& t : tours) {
        SCOPED_TRACE(t.firstTitle);
        const auto steps = TourRegistry::stepsFor(t.action, targets, toursCopy());
        // The pointer access that follows needs a value, and the size check after it guards the
        // index into `missing`.
        ASSERT_TRUE(steps);
        ASSERT_EQ(steps->size(), t.missing.size());
        EXPECT_EQ(steps->front().title, s(t.firstTitle));
        for (std::size_t i = 0; i < steps->size(); ++i) {
            const CoachmarkStep& step = (*steps)[i];
            EXPECT_EQ(step.missingText, t.missing[i]) << i;
            EXPECT_TRUE(step.target) << i;
            EXPECT_TRUE(step.title && !step.title->isEmpty()) << i;
            EXPECT_FALSE(step.body.isEmpty()) << i;
        }
    }
    // Sources and tips only where a step has them.
    const auto roster = *TourRegistry::stepsFor(A::roster, targets, toursCopy());
    EXPECT_FALSE(roster[0].source);
    // The first 20 characters are enough to tell that the source is there and belongs to this
    // step, without repeating the whole text.
    EXPECT_EQ(roster[1].source->left(20), s("Tessaly stores teach"));
    EXPECT_TRUE(roster[3].title == s("Prepare this learner’s lesson"));
    // Ties the step to its control: index 3 must carry the key of the Edit button, not just the
    // right title.
    EXPECT_TRUE(roster[3].target == targets.rosterEdit);
    const auto evaluate = *TourRegistry::stepsFor(A::evaluate, targets, toursCopy());
    EXPECT_FALSE(evaluate[0].tip);
    EXPECT_FALSE(evaluate[3].tip);
    EXPECT_FALSE(TourRegistry::stepsFor(A::fullTour, targets, toursCopy()));
    EXPECT_FALSE(TourRegistry::stepsFor(A::studentDashboard, targets, toursCopy()));
    // The page used by the run tests makes one button per field in this table, so a new target
    // changes this number.
    EXPECT_EQ(dashboardTargetFields().size(), 29u);
}

// Gives each test a fresh page with all keys bound, in a window of its own. The harness needs the
// page and the driver needs the window, so the order of the members matters.
class DashboardTourTest : public ::testing::Test {
protected:
    // consume clears the flag as it reads it, and the value is of no interest here. Without this a
    // guide left pending by one test would show up in the next.
    void SetUp() override { PendingStudentGuide::consume(); }
    void TearDown() override { PendingStudentGuide::consume(); }

    test::TourTestPage* page = new test::TourTestPage;
    test::WidgetHarness ui{page, QSize(1400, 900)};
    OverlayDriver driver{ui.widget()};

    // Waits for a card before each press, because the next one appears some time after the last
    // has closed. A failed wait leaves this helper and not the test, so later checks can fail as
    // well.
    void pressNext(int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(driver.waitForOverlay());
            driver.press("rezi-guide-next");
        }
    }
};

// The full tour chains single tours. Leaving one of them must end the whole chain and not move on
// to the next.
TEST_F(DashboardTourTest, ExitingTheThirdTourOfTheFullTourEndsIt) {
    const auto controller = page->controller();
    auto run = controller.run(page, A::fullTour);
    pressNext(2); // connectedData
    // The counts match the steps in the table above: two for connectedData and eight for roster.
    // The ninth and later presses would land in the students tour.
    pressNext(8); // roster
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Find your explorer"));
    driver.press("rezi-guide-exit");
    EXPECT_FALSE(runTask(std::move(run)));
    // One tab change per tour begun: 1 for connectedData, 0 for roster and 1 for students.
    EXPECT_EQ(page->tabChanges, (std::vector<int>{1, 0, 1}));
    // Gives a fourth tour time to open by mistake before its absence is checked.
    test::pump(20);
    EXPECT_EQ(driver.overlay(), nullptr);
}

TEST_F(DashboardTourTest, ATourSwitchesTabsAndPointsAtItsControls) {
    // Starts away from the roster tab, so that the switch to tab 0 can be seen.
    page->tabs->setCurrentIndex(3);
    page->tabDelayMs = 350;
    const auto controller = page->controller();
    QElapsedTimer clock;
    clock.start();
    auto run = controller.run(page, A::roster);
    // The request is already recorded when run returns, because the task starts at once and goes
    // on until its first real wait.
    EXPECT_EQ(page->tabChanges, (std::vector<int>{0}));
    EXPECT_EQ(driver.overlay(), nullptr); // awaiting the tab change
    ASSERT_TRUE(driver.waitForOverlay());
    // The tab change takes 350 ms, and the card may not come before it is over. The limit is 10 ms
    // lower because a timer can fire slightly early.
    EXPECT_GE(clock.elapsed(), 340);
    EXPECT_EQ(page->tabs->currentIndex(), 0);
    EXPECT_TRUE(driver.has("rezi-guide-highlight"));
    // The frame must match the button to the pixel. mapTo turns the button's corner into page
    // coordinates, and the comparison holds because the overlay has the same origin as the page.
    EXPECT_EQ(driver.overlay()->findChild<QWidget*>(s("rezi-guide-highlight"))->geometry(),
              QRect(page->findChild<QWidget*>(s("rosterDate"))->mapTo(page, QPoint(0, 0)),
                    page->findChild<QWidget*>(s("rosterDate"))->size()));
    driver.press("rezi-guide-exit");
    EXPECT_FALSE(runTask(std::move(run)));
}

// Runs the same tour twice on one page, first left and then finished, to show that the pending
// guide depends on how the tour ends.
TEST_F(DashboardTourTest, FinishingTheHandOverSetsThePendingGuideOnceExitingLeavesIt) {
    const auto controller = page->controller();
    auto exited = controller.run(page, A::studentDashboard);
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Choose your explorer"));
    driver.press("rezi-guide-exit");
    EXPECT_FALSE(runTask(std::move(exited)));
    EXPECT_FALSE(PendingStudentGuide::isSet());

    auto finished = controller.run(page, A::studentDashboard);
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.progress(), s("1 / 1"));
    // The tour has a single card, so next finishes it. The flag is set on this path and the result
    // is true.
    driver.press("rezi-guide-next");
    EXPECT_TRUE(runTask(std::move(finished)));
    EXPECT_TRUE(PendingStudentGuide::consume());
    EXPECT_FALSE(PendingStudentGuide::consume()); // read once, then cleared
    // Both runs asked for tab 1, including the one that was left early.
    EXPECT_EQ(page->tabChanges, (std::vector<int>{1, 1}));
}

// The pending guide belongs to the person who was signed in when it was set. A change of
// credentials in either direction must therefore drop it.
TEST_F(DashboardTourTest, ASignInOrSignOutDropsTheHandedOverGuide) {
    PendingStudentGuide::set();
    SessionScopeChanges::beginCredentialChange();
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    EXPECT_FALSE(PendingStudentGuide::isSet()) << "a new sign-in starts without it";

    PendingStudentGuide::set();
    // Shows that the flag can be set again after the first change. Without this check the last
    // line could pass with a flag that was never set.
    EXPECT_TRUE(PendingStudentGuide::isSet());
    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    SessionScopeChanges::endCredentialChange({.signedOut = true});
    EXPECT_FALSE(PendingStudentGuide::consume());
}

TEST_F(DashboardTourTest, AMissingControlShowsItsMissingText) {
    // The first step of homeLessons points at the Edit button, which this page leaves unbound and
    // hidden. The second step has its control.
    auto* sparse = new test::TourTestPage({s("rosterEdit")});
    test::WidgetHarness other(sparse, QSize(1400, 900));
    // A driver searches a single window, so the second window needs one of its own.
    OverlayDriver d(other.widget());
    const auto controller = sparse->controller();
    auto run = controller.run(sparse, A::homeLessons);
    ASSERT_TRUE(d.waitForOverlay());
    EXPECT_TRUE(d.has("rezi-guide-missing"));
    EXPECT_TRUE(other.visibleText().contains(s("Choose a day with an assigned learner")));
    // A missing control does not stop the tour. Next leads to the second card, and finishing that
    // one still gives true.
    d.press("rezi-guide-next");
    ASSERT_TRUE(d.waitForOverlay());
    EXPECT_FALSE(d.has("rezi-guide-missing"));
    d.press("rezi-guide-next");
    EXPECT_TRUE(runTask(std::move(run)));
}

// Deletes the page through its parent while a card is open, as happens when a user leaves the
// dashboard. The fixture's window stays, so the driver can still look for leftovers.
TEST_F(DashboardTourTest, LeavingTheDashboardDuringATourEndsItQuietly) {
    auto* host = new QWidget(ui.widget());
    auto* inner = new test::TourTestPage;
    inner->setParent(host);
    host->setGeometry(0, 0, 1400, 900);
    inner->setGeometry(0, 0, 1400, 900);
    host->show();
    // Kept in a local variable of the test, so the controller outlives both the page and the
    // running tour.
    const auto controller = inner->controller();
    auto run = controller.run(inner, A::fullTour);
    ASSERT_TRUE(driver.waitForOverlay());
    delete host;
    // The task must finish by itself once the page is gone, and it counts as a tour that was not
    // completed.
    EXPECT_FALSE(runTask(std::move(run)));
    test::pump(20);
    EXPECT_EQ(driver.overlay(), nullptr);
}

// The constructor rejects null callbacks at once, so the mistake shows where the controller is
// made and not in the middle of a tour.
TEST(DashboardTourController, RefusesMissingActions) {
    EXPECT_THROW(DashboardTourController({}, nullptr, nullptr), std::invalid_argument);
}

} // namespace
} // namespace tessaly::onboarding
