// The family schedule page's work on each arriving answer: six learners' fortnights merged over
// what the page shows (a saved copy, so every lesson takes the shown answer) and the lessons
// counted per day for the week strip. Target: well inside one frame (16 ms).
#include "app/features/centre_schedule/centre_schedule_controller.h"

#include <benchmark/benchmark.h>

namespace {

using tessaly::centre_schedule::ParentCentreLesson;
using tessaly::centre_schedule::ParentCentreSchedule;
using tessaly::centre_schedule::ParentCentreScheduleController;

// Four lessons a day for 14 days; every third one answered, every seventh cancelled.
ParentCentreSchedule fortnight(int learner, bool fresh) {
    ParentCentreSchedule s;
    s.fresh = fresh;
    const QDate monday(2025, 3, 3);
    int n = 0;
    for (int day = 0; day < 14; ++day)
        for (int slot = 0; slot < 4; ++slot, ++n) {
            ParentCentreLesson l;
            l.studentSlug = QStringLiteral("learner-%1").arg(learner);
            l.centreId = QStringLiteral("riverside");
            l.day = monday.addDays(day);
            l.slot = QStringLiteral("%1:00").arg(9 + 2 * slot, 2, 10, QLatin1Char('0'));
            l.teachingSpaceSlug = QStringLiteral("room-%1").arg(slot);
            l.classSessionSlug = QStringLiteral("class-%1").arg(slot);
            l.teachingSpaceName = QStringLiteral("Room %1").arg(slot);
            l.classSessionName = QStringLiteral("Class %1").arg(slot);
            if (n % 7 == 0)
                l.status = QStringLiteral("cancelled");
            if (fresh && n % 3 == 0)
                l = l.withResponse(QStringLiteral("attending"));
            s.items << l;
        }
    return s;
}

void BM_ScheduleScreenMergeAndDayCounts(benchmark::State& state) {
    constexpr int kLearners = 6;
    QHash<QString, ParentCentreSchedule> shown;
    QList<QPair<QString, ParentCentreSchedule>> incoming;
    for (int i = 0; i < kLearners; ++i) {
        const QString id = QStringLiteral("learner-%1").arg(i);
        shown.insert(id, fortnight(i, true));
        incoming.append({id, fortnight(i, false)});
    }
    qint64 counted = 0;
    for (auto _ : state) {
        QHash<QString, ParentCentreSchedule> next = shown;
        for (const auto& [id, schedule] : incoming) {
            const auto it = next.constFind(id);
            next.insert(id, ParentCentreScheduleController::mergeSchedule(
                                it == next.constEnd() ? nullptr : &*it, schedule));
        }
        const QMap<QString, int> counts = ParentCentreScheduleController::dayCounts(next);
        counted += counts.size();
        benchmark::DoNotOptimize(counts);
    }
    state.counters["days"] = double(counted) / double(state.iterations());
    state.counters["lessons"] = kLearners * 56;
}
BENCHMARK(BM_ScheduleScreenMergeAndDayCounts)->Unit(benchmark::kMillisecond);

} // namespace
