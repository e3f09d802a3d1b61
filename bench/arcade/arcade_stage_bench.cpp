// The stage ladder: the launch progress of one game loaded from a journal of 2,000 saved rounds
// of its track, replayed into an empty checkpoint as after a failed recording (every round that
// improves the track is recorded again), and one frame of the stage result's star animation.
// Run by hand: build/bench/bench_arcade_stages. The animation's frame has a budget of 16 ms.
#include "app/core/preferences.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"
#include "app/screens/gamification/arcade/arcade_stage_result.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Used both as each round's playerId and as the store's player, so the seeded rows belong to the
// player whose progress is loaded.
const QString kPlayer = QStringLiteral("kiran-naidoo");
const QString kScope = QStringLiteral(R"(["u-1","tenant-1","centre-1"])");
const ArcadeTime kStart = ArcadeTime::parseIso(QStringLiteral("2024-03-01T06:00:00Z"));

// Round i plays the stage its place in the run reaches: the track climbs all 15 stages and
// replays them, some rounds falling short.
ArcadeGameSession stageRound(int i) {
    // Four rounds in a row share a stage: rounds 0 to 3 play ordinal 1, rounds 56 to 59 play 15,
    // and round 60 is back at 1.
    const ArcadeStage stage = ArcadeStage::fromOrdinal(1 + (i / 4) % 15);
    ArcadeGameSession s;
    s.sessionId = QStringLiteral("stage-%1").arg(i);
    s.playerId = kPlayer;
    s.gameId = QStringLiteral("space_scan");
    // Rounds start 20 minutes apart and last two, so they never overlap. The cast keeps the
    // product in 64 bits; as an int it would overflow from round 2 on (2,400,000,000).
    s.startedAt = kStart.plusMicros(qint64(i) * 20 * 60 * 1000000);
    s.completedAt = s.startedAt.plusMicros(qint64(120) * 1000000);
    s.durationMs = 120000;
    s.difficulty = stage.level;
    s.attempts = 8;
    // Correct answers run 5, 6, 7, 8 over the four rounds of a stage, so accuracy climbs from
    // 0.625 to 1.0 on each visit, and from round 60 on the same scores come round again.
    s.correct = 5 + i % 4;
    s.incorrect = 8 - s.correct;
    s.accuracy = double(s.correct) / 8.0;
    s.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(3));
    s.extraMetrics.insert(QStringLiteral("launchLevel"), qint64(stage.level));
    s.extraMetrics.insert(QStringLiteral("launchStage"), qint64(stage.stage));
    return s;
}

// Member order matters: the journals hold raw pointers to the database and the preferences, and
// both keep files in dir. Members are destroyed in reverse, so the journals' reference goes first
// and the folder last.
struct StageJournal {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<ArcadeJournals> journals;

    StageJournal() {
        bench::BenchDatabaseOptions o;
        o.applicationSchema = true;
        database = bench::makeBenchDatabase(dir, o);
        preferences = makeSettingsPreferences(dir.filePath(QStringLiteral("tessaly.ini")));
        ArcadeJournalLinks links;
        links.database = database.get();
        links.preferences = preferences.get();
        links.resolveScope = []() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> scope = kScope;
            co_return scope;
        };
        // A fixed clock, later than the last seeded round (late March 2024), so results don't
        // depend on the day of the run.
        links.now = [] { return ArcadeTime::parseIso(QStringLiteral("2024-06-01T12:00:00Z")); };
        journals = std::make_shared<ArcadeJournals>(std::move(links));
        ArcadeDocumentChange c;
        c.head = ArcadeJournalHead().write();
        // Each round puts two rows under its session id, the record with its completion time and
        // its fingerprint without one: 4,000 puts, written as one change.
        for (int i = 0; i < 2000; ++i) {
            const ArcadeGameSession s = stageRound(i);
            c.puts.append({journal_member::sessions, s.sessionId, json::dump(s.toJson()),
                           s.completedAt.micros()});
            c.puts.append({journal_member::sessionDigests, s.sessionId,
                           sessionFingerprint(s).toLatin1(), std::nullopt});
        }
        // store() copies the journals pointer, so this can only run once journals is set.
        bench::run(journals->documents().write(store().journalKey(), std::move(c)));
    }
    ArcadePlatformStore store() const { return ArcadePlatformStore(journals, kPlayer, kScope); }
};

void BM_LoadReplaying2000Rounds(benchmark::State& state) {
    StageJournal j;
    const ArcadeLaunchProgressStore progress(j.store(), std::nullopt, 1, QStringLiteral("en"));
    const QString id = progress.checkpointId(QStringLiteral("space_scan"));
    int stars = 0;
    for (auto _ : state) {
        // Loading records rounds into this checkpoint, so it is emptied before each pass and
        // outside the timer. Otherwise only the first pass would replay, and the rest would
        // measure what BM_LoadAlreadyRecorded does.
        bench::run(j.store().saveFactoryCheckpoint(id, Json{{"format", "arcade-launch-progress-v2"},
                                                            {"gameId", "space_scan"},
                                                            {"stars", Json::object()},
                                                            {"passed", Json::array()}}));
        QElapsedTimer t;
        t.start();
        const ArcadeLaunchProgress p = bench::run(progress.load(QStringLiteral("space_scan")));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Each pass starts from the same empty track, so the last pass's total stands for them
        // all.
        stars = p.totalStars();
    }
    state.counters["stars"] = stars;
    state.SetLabel("2,000 rounds read, the improving ones recorded into an empty track");
}
BENCHMARK(BM_LoadReplaying2000Rounds)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadAlreadyRecorded(benchmark::State& state) {
    StageJournal j;
    const ArcadeLaunchProgressStore progress(j.store(), std::nullopt, 1, QStringLiteral("en"));
    // This untimed load does the recording, so the timed ones find the track already filled.
    bench::run(progress.load(QStringLiteral("space_scan")));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(
            bench::run(progress.load(QStringLiteral("space_scan"))).completed());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetLabel("2,000 rounds read, the track already holds them");
}
BENCHMARK(BM_LoadAlreadyRecorded)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StarAnimationFrame(benchmark::State& state) {
    ArcadeStageCompletion c;
    c.id = QStringLiteral("scope:kiran-naidoo:s1");
    c.stars = 2;
    c.unlockedNext = true;
    c.nextPlayable = true;
    c.accuracy = 0.875;
    ArcadeStageResultView view(ArcadeStage{2, 3}, c, {}, QStringLiteral("en"));
    view.resize(1280, 720);
    // Widgets are normally polished when first shown, and this one never is; doing it here keeps
    // that work out of the first timed frame.
    view.ensurePolished();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    double value = 0.1;
    for (auto _ : state) {
        view.showAt(value);
        // The value steps from 0.1 to about 0.9 and starts over, roughly 17 frames a sweep, so 60
        // iterations cover it more than three times.
        value = value >= 0.9 ? 0.1 : value + 0.05;
        QElapsedTimer t;
        t.start();
        // Only painting is timed, as showAt ran before the clock started. The painter is ended
        // before the clock is read, so its closing work counts too.
        QPainter p(&frame);
        view.render(&p);
        p.end();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetLabel("the whole result at 1280 x 720, stars and burst mid-flight; budget 16 ms");
}
BENCHMARK(BM_StarAnimationFrame)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so this must come first. A
    // value already set in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argc and argv before the benchmark library parses the rest,
    // and must exist before the star benchmark creates its widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
