// The parent's family home: upcoming centre lessons over two weeks of rows for 500 linked
// learners, and one rebuild of the Home tab with 20 children and 100 attention items, laid out
// and painted (target: within one 16 ms frame).

#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Two lessons a week over the two weeks from Monday 2025-03-03, for each learner.
QList<Json> homeBenchRows(int learners) {
    QList<Json> rows;
    const char* days[] = {"2025-03-04", "2025-03-06", "2025-03-11", "2025-03-13"};
    for (int i = 0; i < learners; ++i)
        for (const char* day : days) {
            const std::string key = std::to_string(i) + "|" + day;
            rows << Json{{"id", key},
                         {"key", key},
                         {"kind", "lesson"},
                         {"source", "learning"},
                         {"day", day},
                         {"title", "Reading lesson"},
                         {"linkedStudentId", "learner-" + std::to_string(i)},
                         {"timing",
                          {{"date", day},
                           {"allDay", false},
                           {"startTime", i % 2 ? "15:00" : "16:00"},
                           {"endTime", i % 2 ? "15:45" : "16:45"},
                           {"recurrence", "none"},
                           {"timeZone", "Africa/Johannesburg"}}},
                         {"lesson", {{"status", "scheduled"}}}};
        }
    return rows;
}

void BM_UpcomingFiveHundredLearners(benchmark::State& state) {
    const QList<Json> rows = homeBenchRows(500);
    const QDateTime now(QDate(2025, 3, 5), QTime(8, 0), QTimeZone::utc());
    qsizetype kept = 0;
    for (auto _ : state) {
        const QList<ParentHomeOccurrence> upcoming = ParentHomeOccurrence::upcoming(rows, now);
        kept = upcoming.size();
        benchmark::DoNotOptimize(upcoming.data());
    }
    state.counters["rows"] = double(rows.size());
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_UpcomingFiveHundredLearners)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// With `renamed`, every child's name changes with the generation, so no card can be kept.
ParentFamilyHomeInput homeBenchInput(int generation, bool renamed = false) {
    ParentFamilyHomeInput in;
    in.guardianName = QStringLiteral("Thandi");
    in.updatesLoaded = true;
    in.scheduleLoaded = true;
    in.unreadCount = 12 + generation % 2;
    for (int i = 0; i < 20; ++i) {
        FamilyChildSummary c;
        c.id = QStringLiteral("child-") + QString::number(i);
        c.name = QStringLiteral("Child ") + QString::number(i);
        if (renamed)
            c.name += QStringLiteral(" ") + QString::number(generation);
        c.subtitle = QStringLiteral("Riverside Reading Centre");
        c.schoolGrade = i % 13;
        c.portrait = [] {
            auto* l = new QLabel(QStringLiteral("☺"));
            l->setFixedSize(56, 56);
            return static_cast<QWidget*>(l);
        };
        c.onOpen = [] {};
        in.children << c;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QIcon icon = ui::glyphIcon(QStringLiteral("▦"), 24, Qt::white);
    for (int i = 0; i < 100; ++i) {
        FamilyAttention a;
        a.id = QStringLiteral("item-") + QString::number(i);
        a.title = QStringLiteral("Update ") + QString::number(i);
        a.detail = QStringLiteral("Child ") + QString::number(i % 20);
        a.icon = icon;
        a.unread = i % 3 != 0;
        a.category =
            i % 4 == 0 ? FamilyAttentionCategory::lesson : FamilyAttentionCategory::message;
        if (i >= 60) {
            a.category = FamilyAttentionCategory::schedule;
            a.startsAt = now.addSecs(3600 * (i - 59));
            a.endsAt = a.startsAt->addSecs(2700);
            a.timeLabel = QStringLiteral("Tue, 4 Mar · 15:00 · South Africa");
        } else {
            a.createdAt = now.addSecs(-60 * i);
        }
        a.onOpen = [] {};
        in.attention << a;
    }
    return in;
}

// setInput rebuilds the tab (keeping what shows the same: the header, the player cards, the
// feed's headings and learning worlds, its tiles given the new items in place); the next turn of
// the loop lays it out and paints it, as the shown window would for one frame. The argument 1
// renames the children on every rebuild, so every card is made again.
void BM_HomeTabRebuild(benchmark::State& state) {
    const bool renamed = state.range(0) == 1;
    QWidget window;
    window.resize(1280, 720);
    auto* home =
        new ParentFamilyHome(homeBenchInput(0), widgets::LearnerComponentServices{}, &window);
    home->resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    int generation = 0;
    // Where the time goes: building the widgets, then laying out and painting the frame.
    qint64 buildNs = 0, frameNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        ParentFamilyHomeInput input = homeBenchInput(++generation, renamed);
        clock.start();
        home->setInput(std::move(input));
        buildNs += clock.nsecsElapsed();
        clock.start();
        // The running loop deletes the replaced parts first, in the order their deletion was
        // asked; this one is not running, so it is asked for it before the frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        frameNs += clock.nsecsElapsed();
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["build_ms"] = double(buildNs) / n;
    state.counters["layout_paint_ms"] = double(frameNs) / n;
}
BENCHMARK(BM_HomeTabRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed number of runs, for instruction counts under callgrind: the difference between
    // two counts of runs is the cost of the runs between them, free of one-time start-up.
    if (const int runs = qEnvironmentVariableIntValue("TESSALY_BENCH_RUNS"); runs > 0)
        benchmark::RegisterBenchmark("BM_HomeTabRebuild/runs", BM_HomeTabRebuild)
            ->Arg(qEnvironmentVariableIntValue("TESSALY_BENCH_RENAMED"))
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
