/*
 * Builds the services a dashboard screen needs and opens the screen in a widget harness, for tests
 * that work on its page. SetUp joins controllers, a store and an asset reader over the base
 * fixture. After that, open makes the screen, records its controller and waits for the cloud
 * refresh and the start-up loads, so that a test starts from settled data.
 */
#pragma once

// The dashboard screen with its page over the dashboard fixture: real database file, settings
// repository, outbox, fake gateway and cloud copies; the asset list is the test's.

#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_layout.h"
#include "tests/student_dashboard/dashboard_fixture.h"
#include "tests/support/widget_harness.h"

namespace tessaly::test {

class PageFixture : public DashboardFixture {
protected:
    static QCoro::Task<QStringList> keys(QStringList list) { co_return list; }
    void SetUp() override {
        DashboardFixture::SetUp();
        controllers = std::make_shared<student_dashboard::StudentDashboardControllers>(services);
        screenServices = std::make_shared<screens::StudentDashboardScreenServices>();
        screenServices->controllers = controllers;
        screenServices->store =
            std::make_shared<student_dashboard::StandardStudentDashboardStore>(db());
        screenServices->centreStories = stories;
        // The lambda reads manifest when it is called, not when it is stored, so a test can still
        // change the list before it opens a screen.
        screenServices->assetKeys = [this] { return keys(manifest); };
        screenServices->centreMergeLimit = std::chrono::milliseconds(300);
    }
    std::unique_ptr<WidgetHarness> open(const QVariantMap& data, bool fromCentre,
                                        QSize size = QSize(1280, 720),
                                        const QString& openingLanguage = {}) {
        auto h = std::make_unique<WidgetHarness>(
            new screens::StudentDashboard(screenServices, data, fromCentre, openingLanguage), size);
        auto* screen = dashboard(*h);
        tracked.push_back(screen->controller().shared_from_this());
        waitUntil([&] { return !screen->controller().cloudRefreshPending(); }, 5000);
        runTask(screen->controller().startLoadsSettled());
        return h;
    }
    // The cast is unchecked, so it holds only for a harness whose widget is a StudentDashboard, as
    // open makes it.
    static screens::StudentDashboard* dashboard(const WidgetHarness& h) {
        return static_cast<screens::StudentDashboard*>(h.widget());
    }

    std::shared_ptr<student_dashboard::StudentDashboardControllers> controllers;
    std::shared_ptr<screens::StudentDashboardScreenServices> screenServices;
    // DE3 stands before DE1 and DA3 before DA1, so a sight-word list shown as DE1, DE3 proves that
    // the code sorted it.
    QStringList manifest{"assets/LEVEL1/STORY1.SPL",        "assets/LEVEL1/STORY1.TXT",
                         "assets/LEVEL1/STORY2.SPL",        "assets/PERSEP/Preading/ML51.TXT",
                         "assets/PERSEP/Preading/ML52.TXT", "assets/PERSEP/Pspelling/L1ABC.SPL",
                         "assets/PERSEP/Pspelling/L2X.SPL", "assets/PERSEP/Pspelling/DE3.SPL",
                         "assets/PERSEP/Pspelling/DE1.SPL", "assets/PERSEP/Pspelling/DA3.SPL",
                         "assets/PERSEP/Pspelling/DA1.SPL"};
};

inline const QVariantMap kPageLearner{{"slug", "ana"}, {"name", "Ana"}, {"franchise_id", "c1"}};

} // namespace tessaly::test
