// The family home runs both on every rebuild: each should stay well within one frame (16 ms).
#include "app/features/family_presentation/family_records.h"
#include "app/features/family_presentation/learning_provider.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

// Times two lookups: composing 1,000 attention items into sections, and finding the learner an
// activity belongs to among 500. Both build their input before the timed loop, so the figure
// covers the call alone, and pass the result to DoNotOptimize so the compiler cannot drop the
// work. The clock is a fixed moment, which keeps the dates the same on every run.
void BM_ComposeAttention(benchmark::State& state) {
    const QDateTime now(QDate(2026, 12, 18), QTime(9, 0), QTimeZone("Africa/Johannesburg"));
    QList<family::FamilyAttention> items;
    for (int i = 0; i < state.range(0); ++i) {
        family::FamilyAttention item;
        // Every tenth id repeats an earlier one.
        item.id = QStringLiteral("inbox:%1").arg(i % 10 == 9 ? i - 5 : i);
        item.unread = i % 3 != 0;
        item.category = static_cast<family::FamilyAttentionCategory>(i % 6);
        if (i % 2 == 0) {
            // Here i is even, so starts run from 100 hours before now (i = 0) to 298 hours after
            // it (i = 398), then begin again at i = 400. Past and coming items are thus mixed.
            item.startsAt = now.addSecs((i % 400 - 100) * 3600);
            if (i % 4 == 0)
                item.endsAt = item.startsAt->addSecs(3600);
        } else if (i % 5 != 0) {
            // Odd multiples of 5, such as 5 and 15, get no start and no creation time: 100 undated
            // items in 1,000.
            item.createdAt = now.addSecs(-i * 600);
        }
        items.append(item);
    }
    for (auto _ : state) {
        auto sections = family::FamilyAttentionSections::compose(items, now);
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_ComposeAttention)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LinkedStudent(benchmark::State& state) {
    std::vector<Json> students;
    for (int i = 0; i < state.range(0); ++i) {
        Json inner{{"externalId", "ext-" + std::to_string(i)},
                   {"rawPayload", {{"student_slug", "deep-" + std::to_string(i)}}}};
        students.push_back(Json{{"slug", "learner-" + std::to_string(i)},
                                {"name", "Learner"},
                                {"rawPayload", {{"studentNumber", i}, {"rawPayload", inner}}}});
    }
    // The match sits two levels down in the last learner, so every learner is walked whole.
    const Json activity{{"studentSlug", "deep-" + std::to_string(state.range(0) - 1)},
                        {"studentAliases", {"nobody", 12345678}}};
    for (auto _ : state) {
        auto found = family::linkedStudentForActivity(students, activity);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinkedStudent)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
