// The arcade hub over a journal at its bounds: its first paint, from the hub's construction to
// the student library painted with the loaded journal (the journal read as the first read of a
// run), and one hover over a library tile, whose lift runs 140 ms: the longest paint of one
// animation step (the GUI thread's longest turn) against the 16 ms of a frame. Run by hand:
// build/bench/bench_arcade_hub.
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/screens/gamification/arcade/arcade_platform_screen.h"
#include "app/screens/gamification/arcade/widgets/kid_game_library.h"
#include "app/utils/student_asset_utils.h"
#include "bench/arcade/arcade_journal_bounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;
using namespace tessaly::bench::arcade_bounds;

namespace {

// Keeps the pointer to the caller's shared_ptr, not a copy, and reads it each time links() is
// called, so the hub gets whatever journals are held at that moment. The pointed-to shared_ptr
// must therefore outlive the services.
std::shared_ptr<const ArcadeHubServices>
benchHubServices(std::shared_ptr<ArcadeJournals>* journals) {
    auto services = std::make_shared<ArcadeHubServices>();
    services->links = [journals] {
        ArcadeHubLinks l;
        l.journals = *journals;
        l.isChildDevice = []() -> QCoro::Task<bool> { co_return false; };
        l.readWallet = [](QString) -> QCoro::Task<DodarAderur> {
            co_return DodarAderur(DodarAderur::Fields{});
        };
        l.readArcadeXp = [](QString) -> QCoro::Task<qint64> { co_return 0; };
        l.rewardScopeKey = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        l.hasPendingRewards = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
        return l;
    };
    services->currentPlayer = std::make_shared<CurrentArcadePlayer>();
    services->cloud = &ArcadeCloudService::instance();
    return services;
}

// Runs the event loop in slices of at most 5 ms and tests the condition between them. After 120
// seconds it gives up without reporting it, so callers have to check the outcome themselves.
void pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_HubFirstPaintAtBounds(benchmark::State& state) {
    Journal j(0);
    const auto services = benchHubServices(&j.journals);
    double loadMs = 0;
    double paintMs = 0;
    for (auto _ : state) {
        // Done before the timer starts: each pass begins with a reopened journal, but the
        // reopening itself is not counted.
        j.reopen();
        QWidget window;
        window.resize(1280, 720);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        QElapsedTimer t;
        t.start();
        ArcadeHubInputs inputs;
        inputs.studentSlug = kPlayer;
        inputs.studentName = QStringLiteral("Thandi");
        inputs.studentLibrary = true;
        inputs.initialTab = QStringLiteral("games");
        auto* hub = new ArcadePlatformScreen(services, std::move(inputs));
        // The layout gives the hub to the window, which deletes it at the end of the pass, after
        // the time has been taken.
        column->addWidget(hub);
        window.show();
        pumpUntil([hub] { return !hub->state().loading() && hub->library(); });
        // The library can exist before it has tiles, so this second wait keeps an empty library
        // from counting as loaded.
        pumpUntil([hub] { return hub->library() && !hub->library()->tiles().isEmpty(); });
        const qint64 loaded = t.nsecsElapsed();
        // grab() renders the whole window into a pixmap before returning, so the next reading of
        // the timer includes the finished paint.
        const QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.width());
        const qint64 painted = t.nsecsElapsed();
        state.SetIterationTime(double(painted) / 1e9);
        // Both counters keep their worst pass, possibly different ones, so load_ms and paint_ms
        // need not add up to any reported time.
        loadMs = std::max(loadMs, double(loaded) / 1e6);
        paintMs = std::max(paintMs, double(painted - loaded) / 1e6);
        if (!hub->state().snapshot())
            state.SkipWithError("the journal did not load");
    }
    state.counters["load_ms"] = loadMs;
    state.counters["paint_ms"] = paintMs;
    state.SetLabel("2,000 rounds, 1,000 reading checks, 1,000 checks; student library, 1280x720");
}
// Manual time leaves out reopening the journal, making the window and tearing it down.
BENCHMARK(BM_HubFirstPaintAtBounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Counts the paints of the watched widget.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

void BM_TileHover(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    KidGameLibraryOptions o;
    o.onPlay = [](const ArcadeGameDefinition&) {};
    auto* library = new KidGameLibrary(o);
    column->addWidget(library);
    window.show();
    pumpUntil([&] { return window.isVisible(); });
    QCoreApplication::processEvents();
    // value(0) gives null for an empty list, where at(0) would be out of range.
    KidGameTile* tile = library->tiles().value(0);
    if (!tile) {
        state.SkipWithError("no tile");
        return;
    }
    PaintCount clock;
    tile->installEventFilter(&clock);
    double longest = 0;
    int frames = 0;
    for (auto _ : state) {
        clock.paints = 0;
        // New for each pass and read before the leave event, so the longest turn covers the lift
        // but not the tile's return.
        TurnWatch watch;
        QElapsedTimer t;
        t.start();
        // Sent straight to the tile, so the hover needs no real pointer.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(tile, &enter);
        // 170 ms covers the 140 ms lift with 30 ms to spare. The pass time is therefore at least
        // 170 ms however fast the paints are; the figure to judge by is longest_step_ms.
        while (t.elapsed() < 170)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // The longest turn of the GUI thread while the tile lifted: one animation step each.
        longest = std::max(longest, watch.longestMs());
        frames = std::max(frames, clock.paints);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tile, &leave);
        // Gives the tile as long to settle as it had to lift, so the next pass starts from rest: a
        // lift that ended at 171 ms is followed by waiting until 341 ms. The pass time is already
        // set and does not include this.
        const qint64 settle = t.elapsed() + 170;
        while (t.elapsed() < settle)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["paints"] = frames;
    // Read after the last leave and its wait, so it shows the tile at rest, not lifted.
    state.counters["final_scale"] = tile->scale();
    state.SetLabel("one tile of a 1280-wide library, 140 ms lift");
}
BENCHMARK(BM_TileHover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Drops debug messages, so writing them does not add to the measured turns.
    setDebugLogSink([](const QString&) {});
    // The tile pictures as the application's bundle holds them.
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
