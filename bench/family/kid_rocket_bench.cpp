// One frame of the Kid Mode rocket scene at 1280 × 720: the painter alone into a window-sized
// image (waiting, mid-flight, the mission warp), and the whole scene widget with its caption.
// Target: well inside one frame (16 ms).

#include "app/screens/family_kid_mode/kid_rocket_launch.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly::family;

namespace {

void BM_RocketPainterFrame(benchmark::State& state) {
    KidRocketFrame frame;
    frame.burn = 0.37;
    frame.flight = state.range(0) == 1 ? 0.6 : 0;
    frame.mission = state.range(0) == 2;
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        KidRocketPainter(frame).paint(p, QSizeF(1280, 720));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        // The clocks move between frames as they would on screen.
        frame.burn = frame.burn >= 0.98 ? 0 : frame.burn + 0.016;
    }
}
BENCHMARK(BM_RocketPainterFrame)
    ->ArgName("scene") // 0 waiting, 1 in flight, 2 mission warp
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_RocketSceneWidgetFrame(benchmark::State& state) {
    KidLaunchSignal ready;
    KidRocketLaunchOptions options;
    options.childName = QStringLiteral("Kiran");
    options.reduceMotion = true; // the bench drives the frames itself
    KidRocketLaunch scene(&ready, options);
    scene.resize(1280, 720);
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        scene.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RocketSceneWidgetFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
