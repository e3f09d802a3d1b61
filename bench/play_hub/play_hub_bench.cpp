// The frame time of the lesson's painted night sky at 1280x720, and the hub's settings resolved
// from a learner row with its launch overrides applied three times, as start-up does.

#include "app/features/play/hub/play_hub_settings.h"
#include "app/features/play/presentation/lesson_adventure.h"
#include "bench/support/bench_db.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

void BM_BackdropFrame(benchmark::State& state) {
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        play::LessonAdventureBackdrop::paintSky(painter, QSizeF(1280, 720));
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_BackdropFrame)->Unit(benchmark::kMicrosecond);

void BM_ResolveSettings(benchmark::State& state) {
    const QVariantMap row{{QStringLiteral("online_language"), QStringLiteral("English")},
                          {QStringLiteral("online_level"), QStringLiteral("3")},
                          {QStringLiteral("online_story"), QStringLiteral("Kite (Level 3)")},
                          {QStringLiteral("online_reading_speed"), QStringLiteral("180")},
                          {QStringLiteral("online_spelling_speed"), QStringLiteral("600")}};
    const QVariantMap overrides{{QStringLiteral("readingMode"), QStringLiteral("line")},
                                {QStringLiteral("practiceSpellingMs"), 900},
                                {QStringLiteral("ticketGroup"), QStringLiteral("2")}};
    for (auto _ : state) {
        play::PlayHubSettings settings;
        QVariantMap student = row;
        play::applyOnlineLessonSettings(settings, student);
        for (int i = 0; i < 3; ++i)
            play::applyLessonOverrides(settings, student, overrides, {});
        benchmark::DoNotOptimize(settings.readingMode);
    }
}
BENCHMARK(BM_ResolveSettings)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
