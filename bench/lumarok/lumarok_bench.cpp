// The Lumarok reveal's frame time at 1280x720 while its sky animates: the whole page (sky,
// art under its effect, texts and cards) rendered at a new animation value each frame, in the
// normal and the low-power look. Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_lumarok.

#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/lumarok/lumarok_reveal.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

QCoro::Task<void> acknowledged(QList<gamification::LumarokRule>) {
    co_return;
}

void BM_RevealFrame(benchmark::State& state) {
    const bool lowPower = state.range(0) == 1;
    const QList<gamification::LumarokRule> catalogue =
        gamification::LumarokProgress::readCatalogue([] {
            QFile file(QStringLiteral(TESSALY_BENCH_DATA "/assets/images/lumarok/journey.json"));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }());
    // A world and a crew member found at once: two reward cards and a crew card.
    gamification::LumarokReveal reveal({{catalogue.at(1), catalogue.at(2)}}, acknowledged, nullptr);
    reveal.setLowPower(lowPower);
    reveal.resize(1280, 720);
    reveal.show();
    QCoreApplication::processEvents();
    QImage frame(reveal.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        reveal.hold((n++ % 60) / 59.0);
        QPainter p(&frame);
        reveal.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.SetLabel(lowPower ? "low-power" : "normal");
}
BENCHMARK(BM_RevealFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_BENCH_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_BENCH_DATA));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
