// The centre dashboard's 3-second roster beat at 1280x720: the roster tab of 13 slots with 10
// learners each built again and painted, as the beat does when the current slot moves on; and
// the beat when nothing it shows has moved (no build). Target: 16 ms for the redraw.
// Run by hand: QT_QPA_PLATFORM=offscreen build-clang/bench/bench_roster_tick.

#include "app/core/preferences.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/ui/screen_registry.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;

namespace {

struct Dashboard {
    std::shared_ptr<const app::AppServices> services = app::AppServices::standard();
    ui::ScreenServices screenServices = app::screenServices(*services);
    ui::CopyCatalog copy = app::appCopy();
    ui::ScreenRegistry screens = app::appScreens();
    std::unique_ptr<QWidget> page;

    Dashboard() {
        ui::ScreenContext context;
        context.copy = &copy;
        context.services = &screenServices;
        page.reset(
            app::buildScreen(screens, context, QStringLiteral("InstitutionDashboard"),
                             {{QStringLiteral("franchiseId"), QStringLiteral("c1")},
                              {QStringLiteral("franchiseName"), QStringLiteral("Hillcrest")}},
                             QStringLiteral("/institutionDashboard")));
        page->resize(1280, 720);
        page->show();
        QApplication::processEvents();
        auto* dashboard = static_cast<institution::InstitutionDashboard*>(page.get());
        institution::InstitutionDashboardState& s = dashboard->controller().mutableState();
        const QDateTime first(QDate::currentDate(), QTime(7, 30), Qt::LocalTime);
        s.slotStarts.clear();
        s.slotAssignments.clear();
        for (int slot = 0; slot < 13; ++slot) {
            s.slotStarts << first.addSecs(slot * 45 * 60);
            for (int i = 0; i < 10; ++i) {
                const QString slug = QStringLiteral("learner-%1-%2").arg(slot).arg(i);
                s.slotAssignments[slot].append(
                    {{QStringLiteral("slug"), slug},
                     {QStringLiteral("name"), QStringLiteral("Learner %1").arg(slot * 10 + i)}});
                s.studentSlotIndex.insert(slug, slot);
            }
        }
        dashboard->rosterTab()->rebuild();
        QApplication::processEvents();
    }
    institution::InstitutionRosterTab& tab() const {
        return *static_cast<institution::InstitutionDashboard*>(page.get())->rosterTab();
    }
};

Dashboard& shared() {
    static Dashboard* d = new Dashboard;
    return *d;
}

void BM_RosterTickRedraw(benchmark::State& state) {
    Dashboard& d = shared();
    for (auto _ : state) {
        d.tab().rebuild();
        QApplication::processEvents();
        d.page->repaint();
    }
}
BENCHMARK(BM_RosterTickRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RosterTickUnchanged(benchmark::State& state) {
    Dashboard& d = shared();
    for (auto _ : state) {
        d.tab().clockTicked();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RosterTickUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
