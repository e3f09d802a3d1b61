// The statistics and insights over a journal of 2,000 saved rounds and 1,000 saved checks: one
// skill insights report, the same report kept for an unchanged snapshot, the comparable groups
// of every round, the performance history's figures, and one paint of the performance history
// (the whole view for all activities and for one, and one screen of it). Target: one frame (16 ms)
// for the paint and for the report, or else the report kept per snapshot. Run by hand:
// build/bench/bench_arcade_insights.
#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/insights/arcade_performance_history.h"
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/screens/gamification/arcade/widgets/arcade_detailed_stats.h"
#include "tests/arcade/insights_fixtures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

const ArcadeInsightScope kBenchScope(QStringLiteral("bench"), QStringLiteral("kiran"));

// Twenty practice games, 100 rounds each at five difficulties; 1,000 reading checks.
std::shared_ptr<const ArcadePlatformSnapshot> benchJournal() {
    {
        ArcadePlatformSnapshot s;
        s.profile.language = QStringLiteral("en");
        QStringList games;
        for (const ArcadeGameDefinition& g : ArcadeGameRepository::all())
            if (g.playable() && !g.check && games.size() < 20)
                games.append(g.id);
        for (int i = 0; i < 2000; ++i) {
            ArcadeGameSession r = test::playedRound(games[i % games.size()], 600 * i + 60, i % 9,
                                                    1 + (i / games.size()) % 5);
            r.sessionId = QStringLiteral("round-%1").arg(i);
            s.sessions.append(r);
        }
        for (int i = 0; i < 1000; ++i)
            s.assessmentResults.append(test::readingCheck(
                1'200'000 + 3600 * i, QStringLiteral("check-%1").arg(i),
                i % 2 ? QStringList{QStringLiteral("comprehension")} : QStringList{}));
        return std::make_shared<const ArcadePlatformSnapshot>(std::move(s));
    }
}

using Journal = std::shared_ptr<const ArcadePlatformSnapshot>;

void insightsReport(benchmark::State& state, const Journal& journal) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ArcadeSkillInsightsService::report(kBenchScope, *journal));
}

void insightsReportKept(benchmark::State& state, const Journal& journal) {
    ArcadeSkillInsightsCache cache;
    cache.report(kBenchScope, journal);
    for (auto _ : state)
        benchmark::DoNotOptimize(&cache.report(kBenchScope, journal));
}

void comparableGroups(benchmark::State& state, const Journal& journal) {
    const QList<ArcadeGameSession> rounds = ArcadeSnapshotFigures::performanceSessions(*journal);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ArcadeStatsService::comparableGroups(rounds, std::nullopt, QStringLiteral("en")));
}

void historyFigures(benchmark::State& state, const Journal& journal) {
    const QList<ArcadeGameSession> rounds = ArcadeSnapshotFigures::performanceSessions(*journal);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ArcadePerformanceHistory::build(rounds, QStringLiteral("en"), std::nullopt, false));
}

// One paint of the history at 1,100 wide, as the support page shows it: all activities, one
// activity, and the first screen of all activities.
void historyPaint(benchmark::State& state, const Journal& journal) {
    const QList<ArcadeGameSession> rounds = ArcadeSnapshotFigures::performanceSessions(*journal);
    ArcadeDetailedStats view(rounds, QStringLiteral("en"), QStringLiteral("en"));
    if (state.range(0) == 1)
        view.selectGame(rounds.front().gameId);
    // 2: only what one 720-pixel screen of a scrolling page shows.
    const QRegion shown = state.range(0) == 2 ? QRegion(0, 0, 1100, 720) : QRegion();
    view.resize(1100, view.sizeHint().height());
    view.ensurePolished();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(&painter, QPoint(), shown);
    }
    state.counters["height"] = view.height();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const Journal journal = benchJournal();
    benchmark::RegisterBenchmark("InsightsReport", insightsReport, journal)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("InsightsReportKept", insightsReportKept, journal)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ComparableGroups", comparableGroups, journal)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HistoryFigures", historyFigures, journal)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HistoryPaint", historyPaint, journal)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
