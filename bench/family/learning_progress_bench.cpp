// The learning panel and story overview rebuild the summary from the results document on every
// build: one summary of 50 records should stay well within one frame (16 ms).
#include "app/core/json.h"
#include "app/features/family/learning/learning_documents_json.h"
#include "app/features/family/learning/learning_progress_summary.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

// Fifty rounds over a fortnight: five games, two levels, some adaptive, two checks.
Json learningBenchDocument(const QDateTime& now) {
    const char* games[] = {"word_rocket", "memory_match", "meteor_maths", "space_radar",
                           "story_detective"};
    Json items = Json::array();
    for (int i = 0; i < 50; ++i) {
        const QDateTime end = now.addSecs(-3600 * 7 * (i + 1));
        const bool check = i % 25 == 24;
        Json r{{"id", "round-" + std::to_string(i)},
               {"kind", check ? "check" : "practice"},
               {"gameId", check ? "memory_check" : games[i % 5]},
               {"language", "en"},
               {"difficulty", 1 + i % 2},
               {"contentVersion", "arcade-content-v1"},
               {"protocol", "arcade-indicators-v1"},
               {"attempts", 10},
               {"correct", 4 + i % 6},
               {"incorrect", 6 - i % 6},
               {"durationMs", 60000},
               {"startedAt", end.addSecs(-60).toString(Qt::ISODate).toStdString()},
               {"completedAt", end.toString(Qt::ISODate).toStdString()},
               {"accuracy", (4 + i % 6) / 10.0},
               {"adaptive", i % 7 == 0}};
        items.push_back(r);
    }
    return Json{{"items", items}, {"hasMore", false}};
}

void BM_LearningSummaryFromResponse(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const family::LearningResultsDocument document =
        family::learningResultsFromJson(learningBenchDocument(now));
    for (auto _ : state) {
        auto summary = family::LearningProgressSummary::fromResponse(
            document, std::nullopt, QStringLiteral("family_player:bench"), now);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_LearningSummaryFromResponse)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
