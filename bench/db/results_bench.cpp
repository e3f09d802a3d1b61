// Reading a learner's results and building their metrics, and one lesson XP award on a large
// file. Run by hand: build/bench/bench_results (files go to the system's temp folder).

#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_result_metrics.h"
#include "bench/support/bench_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using bench::run;

namespace {

// The fill picks a type with i % 6 and a session id with i / 6, so six rows in a row share a
// session and carry one of each type: rows 0 to 5 are all "s0". The 6 is written out in both
// places, so adding or removing a type means changing them too.
const char* kTypes[] = {
    "reading",    "comprehension", "spelling", "perceptual_reading", "perceptual_spelling",
    "lesson_done"};

// A file whose learner "ana" has `own` rows among `total` rows of 50 learners.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> helper;

    // The first `own` rows go to "ana" and the rest are spread by i % 50 over "l0" to "l49". Rows
    // are one minute apart, so 100,000 of them run from 1 January 2025 at 08:00 to 11 March. Since
    // i % 3 is 0 exactly for the types at 0 and 3, "reading" and "perceptual_reading" rows get 0
    // total questions and the other four types get 5.
    Fixture(int own, int total) {
        helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
        run(helper->ensureGameProgressTable());
        auto fill = helper->write([&](db::WriteTx& tx) {
            for (int i = 0; i < total; ++i) {
                const QString slug =
                    i < own ? QStringLiteral("ana") : QStringLiteral("l") + QString::number(i % 50);
                const QDateTime at = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(i * 60);
                tx.insert(QStringLiteral("results"),
                          {{QStringLiteral("student_slug"), slug},
                           {QStringLiteral("story"), QStringLiteral("story")},
                           {QStringLiteral("total_questions"), i % 3 ? 5 : 0},
                           {QStringLiteral("correct_answers"), i % 5},
                           {QStringLiteral("score"), double(i % 100)},
                           {QStringLiteral("date_taken"), db::formatLocalTimestamp(at)},
                           {QStringLiteral("session_id"),
                            QString(QStringLiteral("s") + QString::number(i / 6))},
                           {QStringLiteral("type"), QString::fromLatin1(kTypes[i % 6])}});
            }
        });
        // The lambda holds `own` and `total` by reference, so the write has to finish here, before
        // the constructor returns.
        run(std::move(fill));
    }
};

void BM_ResultsAndMetrics(benchmark::State& state) {
    // Passing the same number twice makes every row ana's, so the argument is exactly the number
    // of rows read and measured.
    Fixture f(int(state.range(0)), int(state.range(0)));
    for (auto _ : state) {
        const db::SqlRows rows = run(f.helper->getAllResultsBySlug(QStringLiteral("ana")));
        const db::StudentResultMetrics metrics(rows, QStringLiteral("ana"));
        benchmark::DoNotOptimize(metrics.completedSessions());
    }
}
BENCHMARK(BM_ResultsAndMetrics)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MetricsOnly(benchmark::State& state) {
    Fixture f(int(state.range(0)), int(state.range(0)));
    // The rows are read once, ahead of the loop, so only building the metrics is timed. The gap to
    // BM_ResultsAndMetrics at the same size is what the read costs.
    const db::SqlRows rows = run(f.helper->getAllResultsBySlug(QStringLiteral("ana")));
    for (auto _ : state) {
        const db::StudentResultMetrics metrics(rows, QStringLiteral("ana"));
        benchmark::DoNotOptimize(metrics.completedSessions());
    }
}
BENCHMARK(BM_MetricsOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LessonAwardOnLargeFile(benchmark::State& state) {
    Fixture f(1000, 100000);
    int session = 0;
    for (auto _ : state) {
        // The session id is new in each iteration ("new-1", "new-2"), so no award repeats a
        // session from the fill, whose ids start with "s", or from an earlier iteration.
        const auto result = run(f.helper->recordLessonCompletionXp(
            QStringLiteral("ana"), QStringLiteral("new-") + QString::number(++session),
            QStringLiteral("story"), 40, QStringLiteral("2026-03-01"), 90, {}, 100.0));
        benchmark::DoNotOptimize(result.xpTotal);
    }
}
BENCHMARK(BM_LessonAwardOnLargeFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tessaly::bench::runBenchmarks(argc, argv);
}
