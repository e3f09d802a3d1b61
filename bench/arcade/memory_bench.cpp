// The memory game's picture atlas, built from the release's assets, and one frame of an 8 × 8
// board drawn while two cards turn (target: within one 16 ms frame).

#include "app/core/log.h"
#include "app/features/memory/memory_board.h"
#include "app/screens/gamification/arcade/widgets/lumarok_memory_atlas.h"
#include "app/screens/memory/memory_board_view.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace tessaly;

QString benchBundle() {
    return QStringLiteral(TESSALY_BENCH_DATA_DIR);
}

void BM_MemoryAtlasBuild(benchmark::State& state) {
    arcade::LumarokMemoryAtlas maker(benchBundle());
    bench::run(maker.build()); // the font loads once, before the measured builds
    for (auto _ : state) {
        QImage atlas = bench::run(maker.build());
        benchmark::DoNotOptimize(atlas.constBits());
    }
}
BENCHMARK(BM_MemoryAtlasBuild)->Unit(benchmark::kMillisecond);

void BM_MemoryBoardFrameDuringAFlip(benchmark::State& state) {
    arcade::LumarokMemoryAtlas maker(benchBundle());
    const QImage atlas = bench::run(maker.build());
    QList<int> faces;
    for (int i = 0; i < 32; ++i)
        faces << i << i;
    memory::MemoryBoard board(faces, 8, 8);
    // Half the board found, so open faces and backs are both drawn.
    for (int card = 0; card < 32; card += 2) {
        board.flip(card);
        board.flip(card + 1);
    }
    screens::MemoryBoardView view(&board, memory::MemoryCardMode::pictures, false);
    view.setAtlas(atlas);
    view.resize(1280, 640);
    view.advance(1000);
    board.flip(32);
    board.flip(34); // a miss: two cards turning
    view.advance(90);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::black);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_MemoryBoardFrameDuringAFlip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
