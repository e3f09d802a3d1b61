/*
 * Follows the first-run flow through the launcher: a welcome dialog, then an introduction sheet
 * with a choice of tours, then the chosen tour on the page. The service keeps the outcome in
 * preferences under a centre key, and the tests read it back through the same service. Skipping,
 * dismissing the sheet or leaving a tour all mark the centre as done, while destroying the page
 * does not. Each test starts the flow as a task, works the visible layer, and then lets runTask
 * finish it.
 */
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/onboarding/onboarding_launcher.h"
#include "tests/onboarding/tour_test_page.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using test::OverlayDriver;
using test::pump;
using test::runTask;
using test::waitUntil;

// The members depend on each other in the order they are declared: the service uses the
// preferences, the launcher uses the service, and the driver needs the window of the harness.
// Destruction runs in reverse, so the window goes before the launcher and its service. Keep this
// order when adding members.
class OnboardingTest : public ::testing::Test {
protected:
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    OnboardingService service{*prefs};
    OnboardingLauncher launcher{service};
    test::TourTestPage* page = new test::TourTestPage;
    test::WidgetHarness ui{page, QSize(1400, 900)};
    OverlayDriver driver{ui.widget()};

    // Waits up to three seconds for a layer of type L that is visible and not finished, and
    // returns null if none turns up. A layer that has closed but is still in the widget tree is
    // skipped. A test that expects null has to sit out the timeout.
    template <class L> L* open() const {
        L* found = nullptr;
        waitUntil(
            [&] {
                for (auto* l : ui.widget()->findChildren<L*>()) {
                    if (l->isVisible() && !l->isFinished())
                        found = l;
                }
                return found != nullptr;
            },
            3000);
        return found;
    }
    // The assertion leaves this helper, not the calling test, so a missing button is reported and
    // the test goes on. The short pump lets the flow react to the click before the caller looks
    // again.
    void click(QWidget* layer, const char* name) const {
        auto* b = layer->findChild<QPushButton*>(s(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        pump(5);
    }
    bool completed(const char* key) { return runTask(service.isCompleted(s(key))); }
};

TEST_F(OnboardingTest, CompletedNeedsTheFlagAndAVersion) {
    EXPECT_FALSE(completed("c1"));
    // Writes the stored flag directly, bypassing markCompleted, which also stores the version.
    runTask(prefs->setBool(s("onboarding_completed_c1"), true));
    EXPECT_FALSE(completed("c1")); // no version yet: offered again
    runTask(service.markCompleted(s("c1")));
    EXPECT_TRUE(completed("c1"));
    EXPECT_EQ(prefs->getInt(s("onboarding_version_c1")), 1);
    EXPECT_FALSE(completed("c2")); // every centre its own
}

TEST_F(OnboardingTest, WelcomeClosesOnlyByItsButtonsAndSkipMarksWithoutTheSheet) {
    // The welcome must still appear in this state, since a flag without a version does not count
    // as completed.
    runTask(prefs->setBool(s("onboarding_completed_c1"), true)); // flag without version
    auto run = launcher.maybeStart(page, s("c1"), page->controller());
    auto* welcome = open<WelcomeDialog>();
    ASSERT_NE(welcome, nullptr);
    const QString text = ui.visibleText();
    EXPECT_TRUE(text.contains(s("Welcome to Tessaly 👋")));
    EXPECT_TRUE(
        text.contains(s("Tessaly is ever-evolving — a mobile version is also in progress.")));
    EXPECT_TRUE(text.contains(s("Now let’s take a quick tour of the new Tessaly Centre app.")));
    // A press outside and Escape do nothing.
    QTest::mouseClick(welcome, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(welcome, Qt::Key_Escape);
    // Lets any close caused by the press or the key take effect, so the visibility check that
    // follows means something.
    pump(10);
    EXPECT_TRUE(welcome->isVisible());
    click(welcome, "onboarding-skip");
    runTask(std::move(run));
    EXPECT_EQ(open<IntroductionSheet>(), nullptr);
    EXPECT_TRUE(completed("c1"));
    EXPECT_TRUE(page->tabChanges.empty());
    // Once done, it is not offered again.
    auto again = launcher.maybeStart(page, s("c1"), page->controller());
    // No button is pressed this time, so the task can only finish if the launcher stops without
    // waiting for a dialog.
    runTask(std::move(again));
    EXPECT_EQ(open<WelcomeDialog>(), nullptr);
}

TEST_F(OnboardingTest, AChosenTourRunsThenMarks) {
    auto run = launcher.maybeStart(page, s("c1"), page->controller());
    click(open<WelcomeDialog>(), "onboarding-start");
    auto* sheet = open<IntroductionSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NEAR(sheet->fraction(), 0.6, 1e-9);
    const QString text = ui.visibleText();
    EXPECT_TRUE(text.contains(s("Hi! I’m Reze 👋")));
    for (const char* b :
         {"Roster", "Students", "Student dashboard", "Catch up", "Evaluate", "Upload stories"})
        EXPECT_TRUE(text.contains(s(b))) << b;
    // Choices are numbered from 0 in the order of the labels above: Roster is 0, Students 1 and
    // Student dashboard 2.
    click(sheet, "onboarding-intro-choice-2"); // Student dashboard: the hand-over
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Choose your explorer"));
    // The mark is written after the tour, not when it is chosen, so the centre is still open while
    // the card is up.
    EXPECT_FALSE(completed("c1"));
    driver.press("rezi-guide-exit"); // however the tour ends, it marks
    runTask(std::move(run));
    EXPECT_TRUE(completed("c1"));
    EXPECT_EQ(page->tabChanges, (std::vector<int>{1}));
}

TEST_F(OnboardingTest, ADismissedSheetMarksWithoutATour) {
    auto run = launcher.maybeStart(page, s("c1"), page->controller());
    click(open<WelcomeDialog>(), "onboarding-start");
    auto* sheet = open<IntroductionSheet>();
    ASSERT_NE(sheet, nullptr);
    // Dragged up it stops at 95 %; dragged down past 40 % it goes.
    sheet->dragTo(1.2);
    EXPECT_NEAR(sheet->fraction(), 0.95, 1e-9);
    sheet->releaseDrag();
    EXPECT_TRUE(sheet->isVisible());
    auto* handle = sheet->findChild<QWidget*>(s("onboarding-intro-handle"));
    // The point is in the handle's own coordinates, which is what the QTest mouse calls and the
    // local position of the event expect.
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    // A move event carries no button of its own, but its buttons state has to hold the left one
    // for a handler to see a drag and not a hover. The 700 px travelled are about 78 % of the 900
    // px window.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 700)),
                     QPointF(handle->mapToGlobal(at + QPoint(0, 700))), Qt::NoButton,
                     Qt::LeftButton, {});
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
    // here. postEvent would need one from the heap.
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(0, 700));
    runTask(std::move(run));
    EXPECT_TRUE(completed("c1"));
    EXPECT_TRUE(page->tabChanges.empty());
    EXPECT_EQ(driver.overlay(), nullptr);
}

TEST_F(OnboardingTest, ClosingThePageMidWayMarksNothing) {
    // Both passes can share the key "c9" because the first one must leave it unmarked. If it did
    // mark it, the second welcome would not open.
    for (bool midTour : {false, true}) {
        SCOPED_TRACE(midTour ? "during the tour" : "during the welcome");
        // A separate page is used so that it can be deleted while the fixture's window and driver
        // live on. As a child of that window, its layers are still found by open and by the
        // driver.
        auto* host = new test::TourTestPage;
        host->setParent(ui.widget());
        host->setGeometry(0, 0, 1400, 900);
        host->show();
        auto run = launcher.maybeStart(host, s("c9"), host->controller());
        auto* welcome = open<WelcomeDialog>();
        ASSERT_NE(welcome, nullptr);
        if (midTour) {
            click(welcome, "onboarding-start");
            click(open<IntroductionSheet>(), "onboarding-intro-choice-0");
            ASSERT_TRUE(driver.waitForOverlay());
        }
        // The flow is suspended at this point, waiting for the dialog or the tour card. It has to
        // notice that its page has gone and still run to its end, or runTask below could not
        // return normally.
        delete host;
        runTask(std::move(run));
        EXPECT_FALSE(completed("c9"));
        pump(10);
        EXPECT_EQ(open<WelcomeDialog>(), nullptr);
        EXPECT_EQ(driver.overlay(), nullptr);
    }
}

TEST_F(OnboardingTest, AnEmptyKeyDoesNothing) {
    auto run = launcher.maybeStart(page, QString(), page->controller());
    // Ready straight after the call means the coroutine ended without suspending, so no dialog was
    // awaited. The preferences stay without a single key.
    EXPECT_TRUE(run.isReady());
    runTask(std::move(run));
    EXPECT_TRUE(prefs->keys().isEmpty());
}

} // namespace
} // namespace tessaly::onboarding
