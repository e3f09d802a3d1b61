// The centre dashboard's Students tab at 1280x720 with 500 learners, the whole application's
// services behind it: one keystroke in the learner search until the tab is built again and the
// page has painted (BM_StudentsSearchKeystroke; target one frame, 16 ms), the page painted with
// nothing changed (BM_StudentsRepaintOnly), and a live learner event of 500 rows merged into the
// list and applied until painted (BM_LiveLearnerEvent; reported). The live event runs what the
// dashboard's learner watch runs with it: the merge, the state, the cells and the redraw.
// Run by hand: QT_QPA_PLATFORM=offscreen build-clang/bench/bench_students_tab.

#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/startup_chain.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_students_tab.h"
#include "app/ui/screen_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace tessaly;

namespace {

// The row depends only on i and version, and only the name carries the version, so rows of two
// versions pair up by slug. learner(42, 3) gives slug learner-042, number 1042, "Learner 42 v3",
// Level 1, afrikaans, STORY-2, speed 122 and no ticket. BM_LiveLearnerEvent builds its known slugs
// with the same three-digit padding; change both together.
QVariantMap learner(int i, int version) {
    const QString slug = QStringLiteral("learner-%1").arg(i, 3, 10, QLatin1Char('0'));
    return {{QStringLiteral("slug"), slug},
            {QStringLiteral("studentNumber"), 1000 + i},
            {QStringLiteral("name"), QStringLiteral("Learner %1 v%2").arg(i).arg(version)},
            {QStringLiteral("online_level"), QStringLiteral("Level %1").arg(1 + i % 6)},
            {QStringLiteral("learning_language"),
             i % 3 == 0 ? QStringLiteral("afrikaans") : QStringLiteral("english")},
            {QStringLiteral("online_story"), QStringLiteral("STORY-%1").arg(i % 40)},
            {QStringLiteral("online_reading_speed"), 80 + i % 90},
            {QStringLiteral("online_ticket_selected"), i % 5 == 0}};
}

QList<QVariantMap> learners(int version) {
    QList<QVariantMap> out;
    for (int i = 0; i < 500; ++i)
        out << learner(i, version);
    return out;
}

// Member order matters: screenServices is built from *services, and page is declared last so that
// it is destroyed before the copy and services its context points to.
struct Dashboard {
    std::shared_ptr<const app::AppServices> services = app::AppServices::standard();
    ui::ScreenServices screenServices = app::screenServices(*services);
    ui::CopyCatalog copy = app::appCopy();
    ui::ScreenRegistry screens = app::appScreens();
    std::unique_ptr<QWidget> page;

    Dashboard() {
        // A copy of the registered services, so that the preferences can be cleared without
        // touching the registered object. It has to be put back before buildScreen, which is
        // handed screenServices through the context.
        auto dashboardServices = std::make_shared<institution::InstitutionDashboardScreenServices>(
            *screenServices.get(institution::kInstitutionDashboardServices));
        // No first-run welcome over the tab.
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
        // Lets the start-up loads finish before the learners are set below; a load ending later
        // could replace them.
        settle();
        dashboard().selectTab(institution::kStudentsTab);
        // The start-up loads find no learners; the bench's 500 replace them.
        institution::InstitutionDashboardState& s = dashboard().controller().mutableState();
        s.students = learners(0);
        dashboard().controller().notifyChanged();
        settle();
    }
    // The cast is unchecked: it holds because the constructor builds page under the name
    // InstitutionDashboard.
    institution::InstitutionDashboard& dashboard() const {
        return *static_cast<institution::InstitutionDashboard*>(page.get());
    }
    // Needs the Students tab to exist; settle() also runs before it is selected and so tests the
    // pointer first.
    institution::InstitutionStudentsTab& tab() const { return *dashboard().studentsTab(); }

    // Runs the event loop until the tab has stopped building (5 s at most).
    void settle() const {
        // Each build seen restarts the quiet clock, and 400 ms without one ends the wait. Builds
        // at 100 ms and 300 ms make it return at about 700 ms, and a call with nothing to build
        // still takes 400 ms, so keep it out of timed loops.
        QElapsedTimer quiet, total;
        total.start();
        int builds = dashboard().studentsTab() ? tab().builds() : 0;
        quiet.start();
        while (quiet.elapsed() < 400 && total.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (dashboard().studentsTab() && tab().builds() != builds) {
                builds = tab().builds();
                quiet.restart();
            }
        }
    }
    // Runs the event loop until the tab has been built again after `builds`, then paints.
    void untilBuiltAndPainted(int builds) const {
        // `builds` must be read before the action that causes the build; read afterwards, it could
        // already include that build, and the loop would run its full 2 s. When the time runs out,
        // the page is painted all the same.
        QElapsedTimer total;
        total.start();
        while (tab().builds() == builds && total.elapsed() < 2000)
            QApplication::processEvents();
        // Sent straight to the window, the request makes it paint its pending updates within this
        // call, so the caller's clock includes the paint.
        QEvent update(QEvent::UpdateRequest);
        QApplication::sendEvent(page.get(), &update);
    }
};

// Counts the widgets painted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    QHash<QString, int> byName;

protected:
    // Installed on the application, the filter sees the events of all its widgets; returning false
    // lets each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The name is put together only when PROBE is set, as doing so at every paint would
            // add to the time measured.
            if (qEnvironmentVariableIsSet("PROBE"))
                ++byName[QString::fromLatin1(watched->metaObject()->className()) + u' ' +
                         watched->objectName()];
        }
        return false;
    }
};

// Built on the first call, which must come after QApplication exists, and never deleted, so no
// widget is destroyed after main has returned. Search text and learners carry over from one
// benchmark to the next, so each sets what it depends on.
Dashboard& shared() {
    static Dashboard* d = new Dashboard;
    return *d;
}

// Sorts the caller's samples in place. With an even count the median is the upper of the middle
// two: of 4 samples, index 2. Without samples no counter is set, as for widen after a single
// iteration.
void report(benchmark::State& state, std::vector<double>& times, const std::string& prefix) {
    std::sort(times.begin(), times.end());
    if (times.empty())
        return;
    state.counters[prefix + "min_ms"] = times.front();
    state.counters[prefix + "median_ms"] = times[times.size() / 2];
}

// "learner 4" + "2", then Backspace: each press changes the matches, and the tab builds again.
void BM_StudentsSearchKeystroke(benchmark::State& state) {
    Dashboard& d = shared();
    QLineEdit* field = d.tab().searchField();
    field->setFocus();
    // Resets what an earlier run left, which may end on "learner 42". settle() then takes up the
    // build this causes before tiles and times are counted.
    field->setText(QStringLiteral("learner 4"));
    d.settle();
    bool add = true;
    const int tilesBefore = d.tab().tilesBuilt();
    std::vector<double> narrow, widen;
    QElapsedTimer* clock = nullptr;
    qint64 rebuiltAt = 0;
    // The tab outlives this function, while the lambda refers to its locals. As the connection's
    // context, probe ends the connection on return, and being declared after those locals it goes
    // before them.
    QObject probe;
    QObject::connect(&d.tab(), &institution::InstitutionStudentsTab::rebuilt, &probe,
                     [&] { rebuiltAt = clock ? clock->nsecsElapsed() : 0; });
    for (auto _ : state) {
        // Read before the key is sent, since the tab may build while sendEvent is still running.
        const int builds = d.tab().builds();
        // The field inserts the event's text, so the "2" has to be given as text too; Backspace
        // acts by its key alone.
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_2 : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("2") : QString());
        QElapsedTimer t;
        t.start();
        clock = &t;
        QCoreApplication::sendEvent(field, &press);
        const qint64 key = t.nsecsElapsed();
        d.untilBuiltAndPainted(builds);
        const qint64 built = rebuiltAt;
        // Events left over after the paint are run here and count towards the sample.
        QApplication::processEvents();
        const qint64 settled = t.nsecsElapsed();
        (add ? narrow : widen).push_back(t.nsecsElapsed() / 1e6);
        if (qEnvironmentVariableIsSet("PROBE"))
            fprintf(stderr, "key %.1f built %.1f painted %.1f\n", key / 1e6, built / 1e6,
                    settled / 1e6);
        clock = nullptr;
        add = !add;
    }
    report(state, narrow, "narrow_");
    report(state, widen, "widen_");
    state.counters["tiles_built_per_key"] =
        double(d.tab().tilesBuilt() - tilesBefore) / double(state.iterations());
    state.counters["tiles_kept"] = double(d.tab().tilesKept());
    state.counters["shown"] = double(d.tab().shownRows().size());
    state.SetLabel("500 learners, one key until built and painted");
}
BENCHMARK(BM_StudentsSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor under a keystroke: the page painted again with nothing changed.
void BM_StudentsRepaintOnly(benchmark::State& state) {
    Dashboard& d = shared();
    std::vector<double> times;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // repaint() paints before it returns, so no event loop turn is in the sample.
        d.page->repaint();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    qApp->removeEventFilter(&counter);
    report(state, times, "");
    state.counters["widgets_painted"] = counter.paints / double(state.iterations());
    // Lists only widgets painted more than once per iteration on average: over 100 iterations, 100
    // paints are left out and 300 print as 3.0.
    if (qEnvironmentVariableIsSet("PROBE"))
        for (auto it = counter.byName.cbegin(); it != counter.byName.cend(); ++it)
            if (it.value() > state.iterations())
                fprintf(stderr, "%s %.1f\n", qPrintable(it.key()),
                        it.value() / double(state.iterations()));
    state.SetLabel("the page painted again, nothing changed");
}
BENCHMARK(BM_StudentsRepaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// A live event of 500 rows, every name changed: merged with the list and the last load's
// learners, applied to the state and the cells, the tab built again and painted.
void BM_LiveLearnerEvent(benchmark::State& state) {
    Dashboard& d = shared();
    // An empty search lets the list show without a filter, and the build it causes is over before
    // timing starts.
    d.tab().searchField()->clear();
    d.settle();
    institution::InstitutionDashboardController& c = d.dashboard().controller();
    QSet<QString> known;
    for (int i = 0; i < 500; ++i)
        known.insert(QStringLiteral("learner-%1").arg(i, 3, 10, QLatin1Char('0')));
    c.mutableState().knownStudentSlugs = known;
    int version = 1;
    std::vector<double> merge, applied;
    for (auto _ : state) {
        // Made before the clock starts, so neither merge nor applied includes it, though the
        // benchmark's own time does.
        const QList<QVariantMap> event = learners(version++);
        const int builds = d.tab().builds();
        QElapsedTimer t;
        t.start();
        institution::InstitutionDashboardState& s = c.mutableState();
        s.students = institution::mergeLiveLearnerEvent(event, s.students, s.knownStudentSlugs);
        merge.push_back(t.nsecsElapsed() / 1e6);
        c.notifyChanged();
        d.untilBuiltAndPainted(builds);
        // Measured from the same start as merge, so it contains it: merge 2 ms and applied 12 ms
        // leave 10 ms for state, build and paint.
        applied.push_back(t.nsecsElapsed() / 1e6);
    }
    report(state, merge, "merge_");
    report(state, applied, "applied_");
    state.SetLabel("500 rows merged, applied, built and painted");
}
BENCHMARK(BM_LiveLearnerEvent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // The test mode and the directories are set before QApplication and the services exist, so
    // paths looked up later lead away from the user's own data. home is declared before app and so
    // is removed after it.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    // QApplication takes its own options out of argv first, and the benchmark library then reads
    // what is left.
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
