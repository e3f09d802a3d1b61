// Saves pictures of the coach marks, the onboarding and the help popup for a person to look
// at. Runs only when TESSALY_TOURS_SHOTS names a folder (under a real display server).
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/onboarding/assistant_widget.h"
#include "app/onboarding/onboarding_launcher.h"
#include "tests/onboarding/tour_test_page.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using test::pump;
using test::runTask;
using test::waitUntil;

// Takes one page through a tour, the onboarding and the help popup, saving a picture at each stop.
// Every flow is ended and its task collected before the next begins, so that no layer of one shows
// up in the pictures of another.
TEST(TourScreenshots, RosterTourOnboardingAndPopup) {
    const QString dir = qEnvironmentVariable("TESSALY_TOURS_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "TESSALY_TOURS_SHOTS is not set";
    QDir().mkpath(dir);
    // The fourth roster step points at rosterEdit. Leaving that key unbound is what produces the
    // card for a missing control.
    auto* page = new test::TourTestPage({s("rosterEdit"), s("rosterPlay")});
    VessaAssistantWidget::Options o;
    o.tourController = page->controller();
    o.tab = 0;
    o.bottom = 24;
    auto* assistant = new VessaAssistantWidget(page, o);
    test::WidgetHarness ui(assistant, QSize(1400, 900));
    test::OverlayDriver driver(ui.widget());
    // Pumps first so that pending layout and paint work is done before the window is grabbed. The
    // image format follows from the suffix of the name.
    const auto save = [&](const char* name) {
        pump(150);
        EXPECT_TRUE(ui.widget()->grab().save(dir + u'/' + s(name)));
    };
    save("dashboard.png");

    auto tour = page->controller().run(page, VessaMenuAction::roster);
    ASSERT_TRUE(driver.waitForOverlay());
    save("coachmark-spotlight.png");
    // Three presses lead from the first card to the fourth, the one without its control.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver.waitForOverlay());
        driver.press("rezi-guide-next");
    }
    ASSERT_TRUE(driver.waitForOverlay());
    save("coachmark-missing.png");
    driver.press("rezi-guide-exit");
    runTask(std::move(tour));

    auto prefs = makeMemoryPreferences();
    OnboardingService service(*prefs);
    OnboardingLauncher launcher(service);
    auto onboarding = launcher.maybeStart(page, s("c1"), page->controller());
    ASSERT_TRUE(waitUntil([&] { return ui.widget()->findChild<WelcomeDialog*>() != nullptr; }));
    save("welcome.png");
    QTest::mouseClick(ui.widget()->findChild<QPushButton*>(s("onboarding-start")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ui.widget()->findChild<IntroductionSheet*>() != nullptr; }));
    save("introduction.png");
    // Escape closes the sheet without choosing a tour, so the onboarding task can finish here.
    QTest::keyClick(ui.widget()->findChild<IntroductionSheet*>(), Qt::Key_Escape);
    runTask(std::move(onboarding));

    // The popup belongs to the assistant that wraps the page, which is why the assistant is the
    // root of the harness.
    auto help = assistant->openHelp();
    ASSERT_TRUE(
        waitUntil([&] { return ui.widget()->findChild<support::VessaHelpPopup*>() != nullptr; }));
    save("help-popup.png");
    QTest::mouseClick(ui.widget()->findChild<QPushButton*>(s("vessa-help-close")), Qt::LeftButton);
    runTask(std::move(help));
}

} // namespace
} // namespace tessaly::onboarding
