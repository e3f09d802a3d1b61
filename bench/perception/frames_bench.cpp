// Frame times at 1280x720 of the perceptual reading's letter-cell page (story ML51, the visible
// part of the page) and of the Ticket Train's steam layer while its puffs rise. Run by hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_perception_frames.

#include "app/features/play/lesson_fonts.h"
#include "app/screens/play/presentation/ticket_components.h"
#include "app/screens/reading/percept_reading_screen.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

void BM_LetterCellPage(benchmark::State& state) {
    QFile file(QStringLiteral(TESSALY_BENCH_DATA "/assets/PERSEP/Preading/ML51.TXT"));
    // The file is read before the timed loop, so disk time is not measured. If it cannot be
    // opened, the benchmark reports an error and returns without entering the loop.
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("ML51.TXT is missing");
        return;
    }
    reading::LetterCellPage page;
    page.setText(reading::cleanPerceptText(QString::fromUtf8(file.readAll())));
    // The page gets its full height for a width of 1280 and at least 720, so that the whole text
    // is laid out although the loop draws only the top 720 pixels.
    page.resize(1280, std::max(720, page.heightForWidth(1280)));
    page.show();
    // Lets the events caused by resizing and showing be handled now, which keeps them out of the
    // first timed frame.
    QCoreApplication::processEvents();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        // The region limits the drawing to the part a 1280x720 window would show. Without it the
        // render would cover the full height of the page.
        page.render(&p, QPoint(), QRegion(0, 0, 1280, 720));
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    // Counts the rows of the whole page, including those below the drawn part.
    state.counters["rows"] = double(page.rows().size());
}
BENCHMARK(BM_LetterCellPage)->Unit(benchmark::kMillisecond);

void BM_TicketSteam(benchmark::State& state) {
    play::TicketTrainSteam steam;
    steam.resize(1280, 720);
    steam.update(1, play::TicketTrainSteam::Fit::cover);
    steam.show();
    QCoreApplication::processEvents();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    // Steps through 60 positions and starts again: n = 0 gives 0.05, n = 59 gives 0.95 and n = 60
    // gives 0.05 once more. The reported time is thus an average over the rise.
    int n = 0;
    for (auto _ : state) {
        // Through the middle of the rise, where most puffs are drawn.
        steam.setValue(0.05 + 0.9 * ((n++ % 60) / 59.0));
        // The image is reused, so it is cleared before drawing. Otherwise the puffs of earlier
        // frames would pile up in it. The clearing is part of the measured time.
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        steam.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_TicketSteam)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks the platform plugin when it is built. A
    // platform set by the caller is kept; an unset or empty variable becomes offscreen.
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
