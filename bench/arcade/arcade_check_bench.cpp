// The saved checks at the journal's bound (1,000): the history list's rule (wrap, keep one
// language, newest first), the previous comparable check and the next-games rule for the
// newest, building the history list, and one repaint of it (target: one frame, 16 ms). Run by
// hand: QT_QPA_PLATFORM=offscreen build/bench/bench_arcade_checks.
#include "app/features/gamification/arcade/checks/arcade_saved_check.h"
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"
#include "tests/arcade/check_fixtures.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Split evenly by checks(): 500 reading checks and 500 assessment results.
constexpr int kSavedChecks = 1000;

struct Checks {
    QList<QuickReadingCheckResult> readings;
    QList<ArcadeAssessmentResult> results;
};

// Built on the first call and kept until the program ends, so the benchmarks share one set and may
// hold references to it. Each calls this before its loop, which keeps the building out of the
// measured time.
const Checks& checks() {
    static const Checks made = [] {
        Checks c;
        for (int i = 0; i < kSavedChecks / 2; ++i) {
            // Every fifth reading is "af" (i = 0, 5, 10), so 100 of the 500 give the language
            // filter something to drop.
            c.readings.append(
                test::readingResult(600 + 600 * i, QStringLiteral("q-%1").arg(i),
                                    i % 5 ? QStringLiteral("en") : QStringLiteral("af"), i % 3));
            // The offsets interleave with the readings: 600 for the first reading, 900 and 1000
            // for the first result's rounds, then 1200 for the second reading. Neither list can
            // simply be put after the other to get the newest first.
            c.results.append(test::savedResult(
                QStringLiteral("attention_profile"),
                {test::moduleRound(QStringLiteral("space_radar"), 4 + i % 5, 900 + 600 * i),
                 test::moduleRound(QStringLiteral("colour_clash"), 3 + i % 6, 1000 + 600 * i)},
                QStringLiteral("r-%1").arg(i)));
        }
        return c;
    }();
    return made;
}

void BM_HistoryRule(benchmark::State& state) {
    const Checks& c = checks();
    for (auto _ : state) {
        const QList<ArcadeSavedCheck> h =
            ArcadeAssessmentFeedbackService::history(c.results, QStringLiteral("en"), c.readings);
        benchmark::DoNotOptimize(h.size());
    }
}
BENCHMARK(BM_HistoryRule)->Unit(benchmark::kMillisecond);

void BM_PreviousAndNextGames(benchmark::State& state) {
    const Checks& c = checks();
    // Made once outside the loop, so only the three calls on the newest entry are timed. front()
    // needs a history that is not empty.
    const QList<ArcadeSavedCheck> h =
        ArcadeAssessmentFeedbackService::history(c.results, QStringLiteral("en"), c.readings);
    for (auto _ : state) {
        const auto previous = ArcadeAssessmentFeedbackService::previousComparable(h.front(), h);
        const auto changes = ArcadeAssessmentFeedbackService::changes(h.front(), previous);
        const auto next = ArcadeAssessmentFeedbackService::nextGames(h.front());
        // Adding both sizes uses both results, so the compiler cannot drop either call.
        benchmark::DoNotOptimize(next.size() + changes.size());
    }
}
BENCHMARK(BM_PreviousAndNextGames)->Unit(benchmark::kMillisecond);

void BM_HistoryListBuild(benchmark::State& state) {
    const Checks& c = checks();
    for (auto _ : state) {
        // Construction, layout and destruction all fall inside the timed pass, as the list goes
        // out of scope at its end. It is never shown, so no painting is counted.
        ArcadeAssessmentHistory list(c.readings, c.results, QStringLiteral("en"), {});
        list.resize(680, 4000);
        benchmark::DoNotOptimize(list.history().size());
    }
}
BENCHMARK(BM_HistoryListBuild)->Unit(benchmark::kMillisecond);

void BM_HistoryListRepaint(benchmark::State& state) {
    const Checks& c = checks();
    ArcadeAssessmentHistory list(c.readings, c.results, QStringLiteral("en"), {});
    list.resize(680, 720);
    list.show();
    // Lets the events of the first showing run before the loop, so their one-off work stays out of
    // the repaint figures.
    QApplication::processEvents();
    for (auto _ : state) {
        // repaint() paints before it returns; update() would only queue a paint, and the loop
        // would measure almost nothing.
        list.repaint();
    }
}
BENCHMARK(BM_HistoryListRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Widgets need a QApplication, which is why BENCHMARK_MAIN is not used. It also takes Qt's own
    // arguments out of argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
