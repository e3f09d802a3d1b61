// One arcade journal at its bounds (2,000 rounds, 1,000 reading checks, 1,000 checks, 10,000
// digests of each kind and 10,000 waiting observations): one saved round, as the first save of
// a run (every row read strictly) and as a later one; one update of a 400,000-character
// checkpoint; and, for comparison, the same journal kept as one preferences value, read, parsed
// and written again as each save would. Each reports the whole operation, the CPU time of every
// thread of the process while it ran (what it costs on one CPU) and the GUI thread's longest
// turn. Run by hand: build/bench/bench_arcade_journal (pinned: taskset -c 3 ...).
#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "bench/arcade/arcade_journal_bounds.h"
#include "bench/support/bench_db.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;

using namespace tessaly::bench::arcade_bounds;

namespace {

ArcadeGameSession newRound(int n) {
    ArcadeGameSession s = roundAt(5000 + n);
    s.completedAt = kNow.plusMicros(-qint64(3600 - n) * 1000000);
    s.startedAt = s.completedAt.plusMicros(-qint64(150) * 1000000);
    return s;
}

template <class F, class P> void timed(benchmark::State& state, F operation, P prepare) {
    double longest = 0;
    double longestCpu = 0;
    double cpu = 0;
    for (auto _ : state) {
        prepare();
        DispatcherTurnWatch watch;
        const qint64 cpuBefore = processCpuNs();
        QElapsedTimer t;
        t.start();
        operation();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        cpu = std::max(cpu, double(processCpuNs() - cpuBefore) / 1e6);
        longest = std::max(longest, watch.longestMs());
        longestCpu = std::max(longestCpu, watch.longestCpuMs());
    }
    state.counters["longest_turn_ms"] = longest;
    state.counters["longest_turn_cpu_ms"] = longestCpu;
    state.counters["most_cpu_ms"] = cpu;
}

template <class F> void timed(benchmark::State& state, F operation) {
    timed(state, std::move(operation), [] {});
}

void BM_SaveSessionAtBounds(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const int saves = 8;
    Journal j(saves);
    if (!cold)
        bench::run(j.store().load());
    int n = 0;
    timed(
        state,
        [&] {
            const ArcadePlatformSnapshot s = bench::run(j.store().saveSession(newRound(n++)));
            benchmark::DoNotOptimize(s.sessions.size());
        },
        [&] {
            if (cold)
                j.reopen();
        });
    state.SetLabel(cold ? "first save of a run: every row read strictly" : "a later save");
}
BENCHMARK(BM_SaveSessionAtBounds)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CheckpointUpdate400k(benchmark::State& state) {
    Journal j(0);
    const ArcadePlatformStore store = j.store();
    Json checkpoint{{"d", std::string(400000 - 8, 'a')}};
    bench::run(store.saveFactoryCheckpoint(QStringLiteral("stages"), checkpoint));
    int n = 0;
    timed(state, [&] {
        ArcadePlatformStore::CheckpointUpdate update =
            [n](std::optional<Json> before) -> QCoro::Task<Json> {
            Json after = std::move(*before);
            after["d"].get_ref<std::string&>()[std::size_t(n % 1000)] = 'b';
            co_return after;
        };
        ++n;
        benchmark::DoNotOptimize(
            bench::run(store.updateFactoryCheckpoint(QStringLiteral("stages"), update)).size());
    });
    state.SetLabel("400,000 characters read, changed and written");
}
BENCHMARK(BM_CheckpointUpdate400k)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The journal as one compact JSON value in the preferences file, beside 40 other preferences:
// each save reads it, reads every record strictly and writes the whole file again.
void BM_SaveAsOnePreferencesValue(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tessaly.ini"));
    auto preferences = makeSettingsPreferences(file);
    for (int i = 0; i < 40; ++i)
        bench::run(preferences->setString(QStringLiteral("setting_%1").arg(i),
                                          QStringLiteral("value %1").arg(i)));
    const Bounds b = boundsFor(0);
    Json document = Json::object();
    document["schemaVersion"] = 1;
    Json sessions = Json::array();
    Json digests = Json::object();
    for (const ArcadeGameSession& s : b.sessions) {
        sessions.push_back(s.toJson());
        digests[json::toStd(s.sessionId)] = json::toStd(sessionFingerprint(s));
    }
    for (int i = 0; digests.size() < 10000; ++i)
        digests[json::toStd(QStringLiteral("gone-%1").arg(i))] = digestText(i).toStdString();
    Json readings = Json::array();
    Json checks = Json::array();
    for (int i = 0; i < 1000; ++i) {
        readings.push_back(b.readings[i].toJson());
        checks.push_back(b.checks[i].toJson());
    }
    document["sessions"] = sessions;
    document["sessionDigests"] = digests;
    document["assessmentResults"] = readings;
    document["assessmentDigests"] = digests;
    document["batteryResults"] = checks;
    document["batteryDigests"] = digests;
    const QString key = QStringLiteral("arcade_platform_v1_bench");
    bench::run(preferences->setString(key, QString::fromUtf8(json::dump(document))));
    timed(state, [&] {
        const std::optional<Json> read =
            json::parse(preferences->getString(key).value_or(QString()).toUtf8());
        QList<ArcadeGameSession> parsed;
        for (const Json& s : (*read)["sessions"])
            parsed.append(ArcadeGameSession::fromJson(s));
        for (const Json& r : (*read)["assessmentResults"])
            benchmark::DoNotOptimize(QuickReadingCheckResult::fromJson(r).answers.size());
        for (const Json& r : (*read)["batteryResults"])
            benchmark::DoNotOptimize(ArcadeAssessmentResult::fromJson(r).modules.size());
        Json written = *read;
        written["sessions"].push_back(newRound(0).toJson());
        bench::run(preferences->setString(key, QString::fromUtf8(json::dump(written))));
    });
    state.counters["document_mb"] = double(json::dump(document).size()) / 1e6;
    state.counters["file_mb"] = double(QFileInfo(file).size()) / 1e6;
    state.SetLabel("read, every record read strictly, the whole file written");
}
BENCHMARK(BM_SaveAsOnePreferencesValue)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The Unix dispatcher signals every wake-up and wait, which the turn watch reads.
    qputenv("QT_NO_GLIB", "1");
    return bench::runBenchmarks(argc, argv);
}
