// From the bee's listen to the start of what the learner hears: a clip of a cached cloud
// address, a clip whose address the loopback narration server answers first, and the device
// voice (to its start of speaking). Median of 20 each. Run by hand:
// build/bench/bench_spelling_bee_voice.

#include "app/api/session_reporting.h"
#include "app/core/async.h"
#include "app/features/spelling_bee/bee_device_engine.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "app/features/spelling_bee/media_bee_clip_player.h"
#include "bench/support/bench_db.h"
#include "plugins/mpv_player.h"
#include "plugins/text_to_speech.h"
#include "tests/support/fake_http_server.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
using namespace tessaly::json;

namespace {

// Times how long a learner waits for speech, by driving a real voice object against a local fake
// server and either a real audio player or the device's speech engine. One shared rig holds the
// server, the player and the voice; the benchmarks differ in whether narration is switched on and
// whether the text was spoken before. A measurement begins just before the speak request and ends
// when a signal from the player or the voice sets a flag, while a small event loop keeps the
// coroutines and sockets moving. Playback is then stopped before the next measurement, and the
// benchmark library receives the measured time by hand.
QByteArray wav(int milliseconds) {
    const int rate = 16000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while WAV fields are little-endian. The tags go
    // through writeRawData because the stream operators would put a length before them.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1500 ms is 24000 samples, or 48000 bytes of
    // sound, so this holds 48036 and the whole clip has 48044 bytes.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // A quiet square wave that flips sign after 20 samples: 40 samples a cycle at 16000 a second
    // is 400 Hz.
    for (int i = 0; i < samples; ++i)
        out << qint16((i / 20) % 2 ? 500 : -500);
    return data;
}

// Pumps events until the flag is set or two seconds pass.
bool waitFor(const bool& flag, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    // The flag is set by a signal handler that runs inside loop.exec(), so sleeping here instead
    // would keep it from changing. The timer ends each pass after about 1 ms, which is also
    // roughly how finely a start can be timed.
    while (!flag && t.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return flag;
}

// The bench has no session to report answers to.
struct NoGate : api::SessionGateLink {
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Holds what the benchmarks share. The handlers and the player factory capture this, so a Rig must
// stay where it was built. Members are destroyed in reverse order: the voice goes before the
// player, and both before the server they talk to.
struct Rig {
    test::FakeHttpServer server;
    std::shared_ptr<plugins::MediaPlayer> player;
    std::shared_ptr<BeeSpeechVoice> voice;
    bool cloudOn = true;

    Rig() {
        server.on(
            QStringLiteral("GET"), QStringLiteral("/clip.wav"),
            test::FakeResponse{
                200, {{QStringLiteral("Content-Type"), QStringLiteral("audio/wav")}}, wav(1500)});
        // cloudOn is read when a request arrives, so a benchmark can switch narration off (a 503
        // answer) without registering the route again.
        server.on(QStringLiteral("POST"), BeeSpeechVoice::kNarrationPath,
                  [this](const test::RecordedRequest& r) {
                      if (!cloudOn)
                          return test::FakeResponse::json(503, Json::object());
                      // Each text its own address, so the player opens a fresh stream.
                      const QString text = toQString(r.json().value("text", Json("")));
                      // Encoding keeps the space in the text from breaking the address: "meadow 3"
                      // ends in ?t=meadow%203.
                      const QString address = server.baseUrl() + QStringLiteral("/clip.wav?t=") +
                                              QString::fromLatin1(QUrl::toPercentEncoding(text));
                      return test::FakeResponse::json(200, Json{{"audioUrl", toStd(address)}});
                  });
        BeeVoiceLinks links;
        links.client = std::make_shared<api::TessalyAuthenticatedClient>(
            std::make_shared<http::HttpTransport>(), std::make_shared<NoGate>(),
            api::BackendConfig{});
        links.gatewayOrigin = server.baseUrl();
        links.bearer = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(QStringLiteral("bench"));
        };
        links.clips = std::make_shared<MediaBeeClipPlayer>(
            [this]() -> QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> {
                auto made = plugins::MpvPlayer::create(plugins::MediaKind::Audio);
                std::shared_ptr<plugins::MediaPlayer> p = co_await std::move(made);
                // Keeps a second reference to the player, which timeToStart needs for its
                // playbackStarted signal. Until this factory has run, player is null.
                player = p;
                co_return p;
            });
        links.makeDeviceEngine = deviceBeeEngines(plugins::makeQtTextToSpeech());
        links.now = [] { return QDateTime::currentDateTimeUtc(); };
        voice = std::make_shared<BeeSpeechVoice>(std::move(links));
    }

    // Milliseconds from the request to the clip's start (or, for the device voice, to the
    // moment it begins to speak); -1 when nothing started.
    double timeToStart(const QString& text, bool device) {
        // started is declared before watch so that watch is destroyed first. That drops the
        // connections before the flag they write to is gone.
        bool started = false;
        QObject watch;
        if (device) {
            QObject::connect(voice.get(), &BeeVoice::changed, &watch, [&] {
                // changed can report other state changes too; only one that finds the voice
                // audible counts as the start.
                if (voice->audible())
                    started = true;
            });
        } else if (player) {
            // Connected before speak is called, so a start that comes at once is not missed.
            QObject::connect(player.get(), &plugins::MediaPlayer::playbackStarted, &watch,
                             [&] { started = true; });
        }
        QElapsedTimer t;
        t.start();
        // The task is kept but not awaited: the start matters here, not the end of the speech. The
        // timer already runs, so work done inside the call itself is counted.
        auto speaking = voice->speak(text, QStringLiteral("en-ZA"));
        if (!device && !player) {
            // The first play makes the player; watch it once it exists.
            QElapsedTimer made;
            made.start();
            while (!player && made.elapsed() < 3000) {
                QEventLoop loop;
                QTimer::singleShot(1, &loop, &QEventLoop::quit);
                loop.exec();
            }
            if (player)
                QObject::connect(player.get(), &plugins::MediaPlayer::playbackStarted, &watch,
                                 [&] { started = true; });
        }
        const bool ok = waitFor(started);
        // Read before stop, so the time it takes to end playback is not part of the result.
        const double ms = t.nsecsElapsed() / 1e6;
        bench::run(voice->stop());
        return ok ? ms : -1;
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_CachedCloudAddress(benchmark::State& state) {
    Rig& r = rig();
    r.cloudOn = true;
    r.voice->retryCloud();
    // This unmeasured call also makes the player when none exists yet, so that cost stays out of
    // the samples.
    r.timeToStart(QStringLiteral("garden"), false); // caches the address
    for (auto _ : state) {
        const double ms = r.timeToStart(QStringLiteral("garden"), false);
        if (ms < 0) {
            state.SkipWithError("the clip did not start");
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            break;
        }
        // The library expects seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_UncachedFromLoopbackServer(benchmark::State& state) {
    Rig& r = rig();
    r.cloudOn = true;
    r.voice->retryCloud();
    // Static because the function runs again for each repetition. A counter that began at 1 each
    // time would ask for "meadow 1" again, whose address may by then be cached.
    static int n = 0;
    for (auto _ : state) {
        const double ms = r.timeToStart(QStringLiteral("meadow ") + QString::number(++n), false);
        if (ms < 0) {
            state.SkipWithError("the clip did not start");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_DeviceVoice(benchmark::State& state) {
    Rig& r = rig();
    // Each benchmark sets this switch itself, so they can run in any order or alone under a
    // filter.
    r.cloudOn = false;
    static int n = 0;
    for (auto _ : state) {
        r.voice->retryCloud();
        const double ms = r.timeToStart(QStringLiteral("ladder ") + QString::number(++n), true);
        if (ms < 0) {
            state.SkipWithError("no device voice here (speech-dispatcher did not start)");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

} // namespace

// With one iteration per repetition, the median is taken over 20 single starts rather than over
// averages. Manual time means only the value given to SetIterationTime counts, which leaves out
// the warm-up call and the stop.
BENCHMARK(BM_CachedCloudAddress)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncachedFromLoopbackServer)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceVoice)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
