// The pacing clock's drift over ten minutes of word-by-word reading at 300 words a minute, with
// every timer firing late by up to 4 ms: each word's shown time against its deadline, the worst
// and the last. And one frame of word-by-word reading of a 300-line story (pagination, lens and
// drawing at 900 x 700), as the display ticker asks ten times a second, with and without the
// pagination cache.

#include "app/core/log.h"
#include "app/features/reading/reading_pacer.h"
#include "app/features/reading/reading_pages.h"
#include "app/screens/reading/reading_screen.h"
#include "app/utils/reading_timing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::reading;
namespace RT = utils::ReadingTiming;

namespace {

void BM_PacingDriftTenMinutesAt300(benchmark::State& state) {
    constexpr int kWords = 3000; // ten minutes at 300 words a minute
    QStringList words;
    for (int i = 0; i < kWords; ++i)
        words << QStringLiteral("w");
    const QString text = words.join(u' ');
    double worst = 0, last = 0;
    int skipped = 0;
    for (auto _ : state) {
        qint64 now = 0;
        ReadingPacer pacer([&now] { return now; }, [](std::function<void()> step) { step(); });
        pacer.configure(ReadingMode::word, 300, kWords, {text});
        pacer.setPages({text}, {kWords}, {0}, 1);
        QRandomGenerator jitter(7);
        worst = 0;
        skipped = 0;
        int shown = 0;
        pacer.startWordByWord();
        while (pacer.unitTimerActive()) {
            // The timer fires late by up to 4 ms.
            now += pacer.unitDelay().count() + qint64(jitter.bounded(4000));
            pacer.fireUnitTimer();
            const int k = pacer.currentWord();
            if (!pacer.unitTimerActive())
                break;
            skipped += std::max(0, k - shown - 1);
            shown = k;
            const double drift = double(now - RT::durationForWords(k, 300).count());
            worst = std::max(worst, drift);
            last = drift;
        }
        benchmark::DoNotOptimize(last);
    }
    state.counters["worst_us"] = worst;
    state.counters["last_us"] = last;
    state.counters["skipped_words"] = skipped;
}
BENCHMARK(BM_PacingDriftTenMinutesAt300)->Unit(benchmark::kMillisecond);

QString story300Lines() {
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("Line %1: the storm rolled over the farm and Leo ran to the shed.")
                     .arg(i + 1);
    return lines.join(u'\n');
}

void frame(benchmark::State& state, bool cached) {
    const QString story = story300Lines();
    PaginationCache cache;
    ReadingPageView view;
    view.resize(900, 700);
    QImage image(900, 700, QImage::Format_ARGB32_Premultiplied);
    int tick = 0;
    for (auto _ : state) {
        const Pagination p = cached ? cache.paginate(story, 1.0, 700, 900)
                                    : paginateVisibleLines(story.split(u'\n'), 1.0, 700, 900);
        QList<int> counts;
        for (const QString& page : p.pages)
            counts << RT::countWords(page);
        const int word = (tick++ * 3) % 3000;
        const int page = pageIndexForWord(counts, word);
        ReadingPageView::Drawing d;
        d.text = p.pages.value(page);
        if (auto lens = lensRange(d.text, pageStartWordIndex(counts, page), word, 300,
                                  RT::durationForWords(word, 300)))
            d.visible << std::pair{lens->start, lens->end};
        view.setDrawing(d);
        image.fill(Qt::white);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_WordFrameWithPaginationCache(benchmark::State& state) {
    frame(state, true);
}
BENCHMARK(BM_WordFrameWithPaginationCache)->Unit(benchmark::kMicrosecond);

void BM_WordFrameWithoutPaginationCache(benchmark::State& state) {
    frame(state, false);
}
BENCHMARK(BM_WordFrameWithoutPaginationCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
