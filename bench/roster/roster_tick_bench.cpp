// The centre dashboard's 3-second roster beat at 1280x720 over 13 slots of 10 learners, the
// day shown being today: the beat when the clock moves the current slot on (the card marks the
// two slots concerned in place and paints them; target 16 ms), the beat when nothing it shows
// has moved, and, to compare, the whole tab built again and the page painted, as the beat did
// before it marked slots in place.
// Run by hand: QT_QPA_PLATFORM=offscreen build-clang/bench/bench_roster_tick.

#include "app/core/preferences.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/roster_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;

namespace {

// A weekday at 09:10: slot 2 (09:00 to 09:45) is the current one.
QDateTime weekdayMorning() {
    QDate day = QDate::currentDate();
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    return QDateTime(day, QTime(9, 10), Qt::LocalTime);
}

struct Dashboard {
    std::shared_ptr<const app::AppServices> services = app::AppServices::standard();
    ui::ScreenServices screenServices = app::screenServices(*services);
    ui::CopyCatalog copy = app::appCopy();
    ui::ScreenRegistry screens = app::appScreens();
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(weekdayMorning());
    std::unique_ptr<QWidget> page;

    Dashboard() {
        auto dashboardServices = std::make_shared<institution::InstitutionDashboardScreenServices>(
            *screenServices.get(institution::kInstitutionDashboardServices));
        dashboardServices->now = [clock = clock] { return *clock; };
        // No first-run welcome over the roster.
        dashboardServices->preferences = nullptr;
        screenServices.put(institution::kInstitutionDashboardServices, dashboardServices);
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
        // The start-up loads find an empty day first; the bench's day replaces it.
        settle();
        auto* dashboard = static_cast<institution::InstitutionDashboard*>(page.get());
        institution::InstitutionDashboardState& s = dashboard->controller().mutableState();
        const QDateTime first(clock->date(), QTime(7, 30), Qt::LocalTime);
        s.slotStarts.clear();
        s.slotAssignments.clear();
        for (int slot = 0; slot < 13; ++slot) {
            s.slotStarts << first.addSecs(slot * 45 * 60);
            for (int i = 0; i < 10; ++i) {
                const QString slug = QStringLiteral("learner-%1-%2").arg(slot).arg(i);
                s.slotAssignments[slot].append(roster::RosterEntry::ofLearner(
                    {{QStringLiteral("slug"), slug},
                     {QStringLiteral("name"), QStringLiteral("Learner %1").arg(slot * 10 + i)}}));
                s.studentSlotIndex.insert(slug, slot);
            }
        }
        dashboard->rosterTab()->rebuild();
        settle();
        // The slots the clock moves through are in view: the page scrolled down to the card,
        // the slot list to the 09:00 slot.
        if (auto* outer =
                page->findChild<QScrollArea*>(QStringLiteral("institution-dashboard-scroll")))
            outer->verticalScrollBar()->setValue(outer->verticalScrollBar()->maximum());
        settle();
        ready = slotTwoInView();
    }
    // Scrolls the slot list to slot 2 until its tile stays wholly in view (5 s at most). The
    // tiles take their heights over several layout passes, so one scroll made early ends up
    // elsewhere once they shrink, and every beat then marks tiles nobody sees.
    bool slotTwoInView() const {
        QElapsedTimer total, shown;
        total.start();
        while (total.elapsed() < 5000) {
            QWidget* tile = tab().card() ? tab().card()->slotTile(2) : nullptr;
            for (QWidget* w = tile; w; w = w->parentWidget())
                if (auto* list = qobject_cast<QScrollArea*>(w)) {
                    list->verticalScrollBar()->setValue(
                        tile->mapTo(list->widget(), QPoint(0, 0)).y() + tile->height() -
                        list->viewport()->height() / 2);
                    break;
                }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            tile = tab().card() ? tab().card()->slotTile(2) : nullptr;
            if (!tile || tile->visibleRegion().boundingRect().height() < tile->height())
                shown.invalidate();
            else if (!shown.isValid())
                shown.start();
            else if (shown.elapsed() >= 300)
                return true;
        }
        return false;
    }
    // Runs the event loop until the start-up loads have stopped building the tab and its height
    // has settled (5 s at most).
    void settle() const {
        QElapsedTimer quiet, total;
        total.start();
        int builds = tab().builds();
        quiet.start();
        while (quiet.elapsed() < 600 && total.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (tab().builds() != builds) {
                builds = tab().builds();
                quiet.restart();
            }
        }
    }
    // Paints what is waiting to be painted now rather than at the window's next frame.
    void paintNow() const {
        QEvent update(QEvent::UpdateRequest);
        QApplication::sendEvent(page.get(), &update);
    }
    institution::InstitutionRosterTab& tab() const {
        return *static_cast<institution::InstitutionDashboard*>(page.get())->rosterTab();
    }

    // The bench's day is shown with slot 2 in view.
    bool ready = false;
};

// Counts the widgets painted, to show what a beat repaints, and the paints of the tiles a beat
// concerns.
class PaintCounter : public QObject {
public:
    int paints = 0;
    int tiles = 0;
    int concernedPaints = 0;
    QList<const QObject*> concerned;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched->objectName().startsWith(QStringLiteral("slot_")))
                ++tiles;
            if (concerned.contains(watched))
                ++concernedPaints;
        }
        return false;
    }
};

Dashboard& shared() {
    static Dashboard* d = new Dashboard;
    return *d;
}

// A bench over a dashboard that does not show the bench's day in view would time beats that
// paint nothing.
bool dashboardReady(benchmark::State& state, const Dashboard& d) {
    if (d.ready)
        return true;
    state.SkipWithError("the roster did not show slot 2 of the bench's day in view");
    return false;
}

// Paints until one of the tiles a beat concerns has painted beyond `painted` (1 s at most);
// false when none did.
bool waitForTilePaint(const Dashboard& d, const PaintCounter& counter, int painted) {
    QElapsedTimer waited;
    waited.start();
    while (counter.concernedPaints == painted && waited.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        d.paintNow();
    }
    return counter.concernedPaints > painted;
}

// The slot's tile shows the clock's mark on its time line.
bool markedCurrent(const QWidget* tile) {
    const auto* time =
        tile ? tile->findChild<QLabel*>(QStringLiteral("roster-slot-time")) : nullptr;
    return time && time->text().startsWith(QStringLiteral("◉"));
}

// The clock crosses a slot's end at each beat: 09:10 in slot 2, then 09:50 in slot 3. A beat
// lasts until its frame has painted the tiles it marked; one that leaves the mark where it was
// or paints neither tile fails the run. Each run of the bench starts at 09:10, wherever the
// run before it left the clock.
void BM_RosterTickSlotMoves(benchmark::State& state) {
    Dashboard& d = shared();
    if (!dashboardReady(state, d))
        return;
    const QDateTime morning = weekdayMorning();
    *d.clock = morning;
    d.tab().clockTicked();
    QApplication::processEvents();
    d.paintNow();
    bool later = false;
    const int builds = d.tab().builds();
    PaintCounter counter;
    counter.concerned = {d.tab().card()->slotTile(2), d.tab().card()->slotTile(3)};
    if (!markedCurrent(d.tab().card()->slotTile(2)) || counter.concerned.contains(nullptr)) {
        state.SkipWithError("the roster did not mark slot 2 at 09:10");
        return;
    }
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        later = !later;
        *d.clock = morning.addSecs(later ? 40 * 60 : 0);
        const int painted = counter.concernedPaints;
        d.tab().clockTicked();
        QApplication::processEvents();
        d.paintNow();
        if (!markedCurrent(d.tab().card()->slotTile(later ? 3 : 2))) {
            state.SkipWithError("a beat left the current slot's mark where it was");
            break;
        }
        if (counter.concernedPaints == painted && !waitForTilePaint(d, counter, painted)) {
            state.SkipWithError("a beat that moved the current slot painted neither tile");
            break;
        }
    }
    qApp->removeEventFilter(&counter);
    const double beats = double(state.iterations());
    QWidget* tile = d.tab().card() ? d.tab().card()->slotTile(2) : nullptr;
    state.counters["slot2_shown_px"] = tile ? tile->visibleRegion().boundingRect().height() : -1;
    state.counters["builds"] = d.tab().builds() - builds;
    state.counters["tiles_painted"] = counter.tiles / beats;
    state.counters["widgets_painted"] = counter.paints / beats;
}
BENCHMARK(BM_RosterTickSlotMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RosterTickUnchanged(benchmark::State& state) {
    Dashboard& d = shared();
    if (!dashboardReady(state, d))
        return;
    for (auto _ : state) {
        d.tab().clockTicked();
        QApplication::processEvents();
        d.paintNow();
    }
}
BENCHMARK(BM_RosterTickUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What every beat that moved the slot cost before: the tab built again, the page painted.
void BM_RosterFullRebuild(benchmark::State& state) {
    Dashboard& d = shared();
    if (!dashboardReady(state, d))
        return;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        const int tiles = counter.tiles;
        d.tab().rebuild();
        QApplication::processEvents();
        d.page->repaint();
        if (counter.tiles == tiles) {
            state.SkipWithError("the page painted after the rebuild showed no tile");
            break;
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["widgets_painted"] = counter.paints / double(state.iterations());
}
BENCHMARK(BM_RosterFullRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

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
