// From a lesson cue to the start of its playback in libmpv, with a warm pool and for the first
// cue of a run (player made and file copied); and preparing a 2 MB clip, first and second time
// in a run.

#include "app/features/play/arcade_audio_service.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/video_assets.h"
#include "bench/support/bench_db.h"
#include "host/plugins/mpv_video_view.h"
#include "plugins/media_library.h"
#include "plugins/mpv_player.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace tessaly;

namespace {

// Measures how long a lesson cue takes from the request to the player's start signal, and how long
// a video controller takes to be ready for a 2 MB clip. All four benchmarks share one temporary
// bundle of generated tones and a padded clip, which libraryReady() puts in place before it checks
// for libmpv; without the library they are skipped. Each pass is timed by hand, which keeps
// disposal out of the figure. The warm and second-time variants keep one service or factory and
// its support folder for all passes, while the first-time variants make new ones for every pass.
QByteArray toneWav(double seconds, double frequency) {
    const int rate = 22050;
    const int samples = int(seconds * rate);
    // Two bytes per sample: 0.5 s gives 11025 samples and 22050 bytes. The buffer can start
    // uninitialised because the loop writes both bytes of every sample.
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto v = qint16(2000 * std::sin(2 * M_PI * frequency * i / rate));
        // WAV samples are little-endian, so the low byte goes first: 2000, which is 0x07D0, is
        // stored as D0 07.
        pcm[2 * i] = char(v & 0xFF);
        pcm[2 * i + 1] = char((v >> 8) & 0xFF);
    }
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples. The format fields say PCM, one
    // channel, 22050 Hz, 44100 bytes per second, 2 bytes per frame and 16 bits.
    return "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
           le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size()) + pcm;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the bench bundle");
}

// A bundle with the lesson cues and a 2 MB clip (the cow padded at its end, which players skip).
struct Bundle {
    // Has to stay ahead of folder, whose initialiser reads the path of this directory.
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/bundle");
    Bundle() {
        writeFile(folder + QStringLiteral("/assets/sounds/memory_match/complete.wav"),
                  toneWav(0.5, 660));
        writeFile(folder + QStringLiteral("/assets/sounds/memory_match/flip.wav"),
                  toneWav(0.2, 880));
        QFile clip(QStringLiteral(TESSALY_BENCH_SOURCE_DIR "/assets/png/happy_cow.mp4"));
        if (!clip.open(QIODevice::ReadOnly))
            throw std::runtime_error("the cow clip is missing");
        QByteArray bytes = clip.readAll();
        // Zeros fill the clip up to 2097152 bytes; a clip of 500000 bytes gets 1597152 of them. A
        // clip already larger than that would get no padding and keep its size.
        bytes.append(QByteArray(2 * 1024 * 1024 - bytes.size(), '\0'));
        writeFile(folder + QStringLiteral("/assets/png/big_cow.mp4"), bytes);
        utils::AssetManifestCache::setBundleFolder(folder);
    }
};

Bundle& bundle() {
    // Built on the first call and kept until the program exits, so the files are written once and
    // the folder outlives every benchmark.
    static Bundle b;
    return b;
}

// Waits on the event loop until the flag is set.
void waitFor(const bool& flag, int limitMs = 10000) {
    QElapsedTimer t;
    t.start();
    // Each turn runs a short event loop that quits at once, which lets queued player signals
    // arrive on this thread. It does not sleep between turns, so the measured start is not rounded
    // up to a polling interval.
    while (!flag && t.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!flag)
        throw std::runtime_error("playback did not start");
}

// Players whose playback start sets the flag.
play::AudioPlayerMaker signallingPlayers(bool* started) {
    // The players keep a bare pointer to the flag, so the flag must outlive them; both cue
    // benchmarks declare it before the service.
    return [started]() -> QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> {
        auto create = plugins::MpvPlayer::create(plugins::MediaKind::Audio);
        std::shared_ptr<plugins::MpvPlayer> player = co_await std::move(create);
        // With the player as context object, the connection ends when the player is destroyed.
        QObject::connect(player.get(), &plugins::MediaPlayer::playbackStarted, player.get(),
                         [started] { *started = true; });
        std::shared_ptr<plugins::MediaPlayer> out = player;
        co_return out;
    };
}

QCoro::Task<std::optional<QString>> libraryLoaded() {
    QFuture<std::optional<QString>> loaded = plugins::mediaLibraryLoaded();
    std::optional<QString> version = co_await loaded;
    co_return version;
}

bool libraryReady(benchmark::State& state) {
    bundle();
    const auto version = bench::run(libraryLoaded());
    // Callers must return when this gives false, as the benchmark has then already been marked as
    // skipped.
    if (!version || !plugins::loadedMpvApi()) {
        state.SkipWithError("libmpv is not on this machine");
        return false;
    }
    return true;
}

void BM_LessonCueWarmPool(benchmark::State& state) {
    if (!libraryReady(state))
        return;
    QTemporaryDir support;
    bool started = false;
    play::ArcadeAudioService service(signallingPlayers(&started), support.path());
    for (int i = 0; i < 4; ++i) { // fill the pool and the cache
        started = false;
        bench::run(service.playLessonCue(QStringLiteral("complete")));
        waitFor(started);
    }
    for (auto _ : state) {
        // Reset before the cue is asked for. If the flag were still true from the pass before,
        // waitFor() would return at once and only the call itself would be timed.
        started = false;
        QElapsedTimer t;
        t.start();
        bench::run(service.playLessonCue(QStringLiteral("complete")));
        waitFor(started);
        // Manual time is given in seconds: 3500000 ns become 0.0035 and are reported as 3.5 ms.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    bench::run(service.dispose());
}
BENCHMARK(BM_LessonCueWarmPool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LessonCueFirstOfARun(benchmark::State& state) {
    if (!libraryReady(state))
        return;
    for (auto _ : state) {
        QTemporaryDir support; // nothing cached: the copy is part of it
        bool started = false;
        play::ArcadeAudioService service(signallingPlayers(&started), support.path());
        // Started after the service is constructed, so only the cue's own path is measured.
        QElapsedTimer t;
        t.start();
        bench::run(service.playLessonCue(QStringLiteral("complete")));
        waitFor(started);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        bench::run(service.dispose());
    }
}
BENCHMARK(BM_LessonCueFirstOfARun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_VideoControllerFirstInRun(benchmark::State& state) {
    if (!libraryReady(state))
        return;
    // The plugin is shared by all passes; only the cache folder and the factory are new each time.
    auto playback = std::make_shared<plugins::MpvVideoPlaybackPlugin>();
    for (auto _ : state) {
        QTemporaryDir support; // a fresh cache: the 2 MB copy is written
        shared::VideoAssetControllerFactory factory(playback, support.path());
        QElapsedTimer t;
        t.start();
        auto controller = bench::run(
            factory.createInitializedController(QStringLiteral("assets/png/big_cow.mp4")));
        // Recorded before the check and the disposal, so neither adds to the figure.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!controller)
            throw std::runtime_error("no controller");
        bench::run(controller->dispose());
    }
}
BENCHMARK(BM_VideoControllerFirstInRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_VideoControllerSecondInRun(benchmark::State& state) {
    if (!libraryReady(state))
        return;
    auto playback = std::make_shared<plugins::MpvVideoPlaybackPlugin>();
    QTemporaryDir support;
    shared::VideoAssetControllerFactory factory(playback, support.path());
    // One untimed request fills the support folder, so every timed pass below is at least the
    // second for this factory.
    auto first =
        bench::run(factory.createInitializedController(QStringLiteral("assets/png/big_cow.mp4")));
    bench::run(first->dispose());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto controller = bench::run(
            factory.createInitializedController(QStringLiteral("assets/png/big_cow.mp4")));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        bench::run(controller->dispose());
    }
}
BENCHMARK(BM_VideoControllerSecondInRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
