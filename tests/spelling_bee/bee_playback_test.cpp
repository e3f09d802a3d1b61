/*
 * Plays real clips through MediaBeeClipPlayer and libmpv and speaks through DeviceBeeEngine and
 * speech-dispatcher, so the results depend on real time and on what the machine has installed. The
 * clips are generated in memory and served from this process, over http by the Playback fixture
 * and over https by TlsClipServer. Coroutines are either run to their end by tt::runTask or
 * started and left waiting while the test pumps the event loop. TlsClipServer and SpeechService do
 * not throw when they cannot start: they leave a reason in failure, which a test has to read
 * before using them.
 */
#include "app/core/utf8_text.h"
#include "app/features/spelling_bee/bee_device_engine.h"
#include "app/features/spelling_bee/media_bee_clip_player.h"
#include "plugins/mpv_player.h"
#include "plugins/text_to_speech.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
namespace tt = tessaly::test;

namespace {

// A mono 16-bit PCM WAV of a quiet tone.
QByteArray wav(int milliseconds) {
    const int rate = 16000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // WAV fields are little-endian, while QDataStream writes big-endian unless told otherwise. The
    // tags go through writeRawData because it adds no length before the bytes.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // 36 counts the header bytes after this field: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's own header. One second is 16000 samples, so 32000 bytes of data and 32036
    // here.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // The sign flips every 20 samples, which makes a 400 Hz square wave at this rate.
    for (int i = 0; i < samples; ++i)
        out << qint16((i / 20) % 2 ? 800 : -800);
    return data;
}

struct Playback : tt::ProcessStateFixture {
    tt::FakeHttpServer server;

    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        auto clip = tt::FakeResponse{200, {{s("Content-Type"), s("audio/wav")}}, wav(1000)};
        server.on(s("GET"), s("/one.wav"), clip);
        server.on(s("GET"), s("/long.wav"),
                  tt::FakeResponse{200, {{s("Content-Type"), s("audio/wav")}}, wav(4000)});
        server.on(s("GET"), s("/missing.wav"), tt::FakeResponse::text(404, "no"));
    }

    std::shared_ptr<MediaBeeClipPlayer>
    player(std::chrono::milliseconds cap = MediaBeeClipPlayer::kCap) {
        return std::make_shared<MediaBeeClipPlayer>(
            []() -> QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> {
                auto made = plugins::MpvPlayer::create(plugins::MediaKind::Audio);
                std::shared_ptr<plugins::MediaPlayer> p = co_await std::move(made);
                co_return p;
            },
            cap);
    }
    QString url(const char* path) const { return server.baseUrl() + s(path); }
};

// Looks at these two paths only, so a libmpv installed elsewhere counts as absent and the playback
// tests are skipped.
bool mediaLibraryHere() {
    return QFile::exists(s("/usr/lib/x86_64-linux-gnu/libmpv.so.2")) ||
           QFile::exists(s("/usr/lib/x86_64-linux-gnu/libmpv.so"));
}

} // namespace

TEST_F(Playback, AClipPlaysToItsEndAtEitherRate) {
    if (!mediaLibraryHere())
        GTEST_SKIP() << "libmpv is not installed";
    auto clips = player();
    // The first play also makes the player; time the plays after it.
    EXPECT_TRUE(tt::runTask(clips->play(url("/one.wav"), 1.0)));
    QMap<double, qint64> took;
    for (double rate : {1.0, 0.75}) {
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(tt::runTask(clips->play(url("/one.wav"), rate))) << rate;
        took[rate] = t.elapsed();
        const auto* mpv = dynamic_cast<plugins::MpvPlayer*>(clips->player().get());
        ASSERT_NE(mpv, nullptr);
        EXPECT_NEAR(mpv->property("speed").toDouble(), rate, 1e-6);
    }
    // A one-second clip (the silent output reads ahead a little): about a second at 1.0, longer
    // at 0.75.
    RecordProperty("ms_at_1_0", int(took[1.0]));
    RecordProperty("ms_at_0_75", int(took[0.75]));
    // The ideal times are 1000 ms and about 1333 ms. The limits are loose to allow for read-ahead
    // and a slow machine: if the first play took 1000 ms, the slower one has to take more than
    // 1050.
    EXPECT_GE(took[1.0], 600);
    EXPECT_LT(took[1.0], 4000);
    EXPECT_GT(double(took[0.75]), 1.05 * double(took[1.0]))
        << took[0.75] << " ms at 0.75, " << took[1.0] << " ms at 1.0";
    EXPECT_NE(clips->player(), nullptr) << "one player, made once and reused";
}

TEST_F(Playback, AMissingClipStopAndDisposeAnswerFalse) {
    if (!mediaLibraryHere())
        GTEST_SKIP() << "libmpv is not installed";
    auto clips = player();
    EXPECT_FALSE(tt::runTask(clips->play(url("/missing.wav"), 1.0)));

    bool done = false;
    // Starts as true so that the false checked below can only have come from play.
    bool outcome = true;
    // The captures live in the lambda object and not in the coroutine's frame, so playLong has to
    // stay in scope for as long as a call to it is suspended. A temporary lambda called in place
    // would leave the references dangling.
    auto playLong = [&]() -> QCoro::Task<void> {
        auto p = clips->play(url("/long.wav"), 1.0);
        outcome = co_await std::move(p);
        done = true;
    };
    // A QCoro task starts running when it is called, so the play is already under way here and
    // goes on whenever the event loop turns.
    auto running = playLong();
    tt::pump(400);
    clips->stop();
    // At most 2400 ms have passed when this wait gives up, well short of the four-second clip, so
    // reaching the natural end cannot be mistaken for a stop.
    ASSERT_TRUE(tt::waitUntil([&] { return done; }, 2000)) << "stop releases a waiting play";
    EXPECT_FALSE(outcome);

    // Dispose while the clip opens.
    done = false;
    outcome = true;
    auto again = playLong();
    // The event loop is not pumped between the call and this line, so dispose meets a play that
    // has only just begun.
    clips->dispose();
    ASSERT_TRUE(tt::waitUntil([&] { return done; }, 3000));
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(tt::runTask(clips->play(url("/one.wav"), 1.0))) << "disposed for good";
}

TEST_F(Playback, TheCapEndsALongClip) {
    if (!mediaLibraryHere())
        GTEST_SKIP() << "libmpv is not installed";
    auto clips = player(std::chrono::milliseconds(600));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(tt::runTask(clips->play(url("/long.wav"), 1.0)));
    // The limit lies below the clip's four seconds, yet leaves room beyond the 600 ms cap for
    // making the player, which this first play also has to do.
    EXPECT_LT(t.elapsed(), 3500);
}

namespace {

// A clip served over https from this process, with a certificate for 127.0.0.1 signed by a
// certificate authority the test makes with `openssl`; its reason when it cannot.
struct TlsClipServer {
    QTemporaryDir dir;
    QSslServer server;
    QByteArray clip = wav(600);
    // Empty means the server is listening. The constructor returns at the first step that fails,
    // so with a reason set the rest may not be configured.
    QString failure;
    int served = 0; // requests that got past the handshake

    TlsClipServer() {
        const QString openssl = QStandardPaths::findExecutable(s("openssl"));
        if (openssl.isEmpty()) {
            failure = s("openssl is not installed");
            return;
        }
        QFile ext(dir.filePath(s("server.ext")));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        ext.close();
        // -nodes leaves the new keys unencrypted, so neither the signing step nor QSslKey below
        // needs a passphrase.
        const QStringList ec{s("-newkey"), s("ec"), s("-pkeyopt"),
                             s("ec_paramgen_curve:prime256v1"), s("-nodes")};
        // The order matters: the authority signs itself first, then the server's request is made,
        // and the last step needs the files of both to issue server.pem.
        const QList<QStringList> steps{
            QStringList{s("req"), s("-x509")} + ec +
                QStringList{s("-keyout"), s("ca.key"), s("-out"), s("ca.pem"), s("-days"), s("2"),
                            s("-subj"), s("/CN=Bee test authority"), s("-addext"),
                            s("basicConstraints=critical,CA:TRUE"), s("-addext"),
                            s("keyUsage=critical,keyCertSign,cRLSign")},
            QStringList{s("req")} + ec +
                QStringList{s("-keyout"), s("server.key"), s("-out"), s("server.csr"), s("-subj"),
                            s("/CN=127.0.0.1")},
            {s("x509"), s("-req"), s("-in"), s("server.csr"), s("-CA"), s("ca.pem"), s("-CAkey"),
             s("ca.key"), s("-CAcreateserial"), s("-out"), s("server.pem"), s("-days"), s("2"),
             s("-extfile"), s("server.ext")}};
        for (const QStringList& args : steps) {
            QProcess step;
            step.setWorkingDirectory(dir.path());
            step.start(openssl, args);
            // waitForFinished also answers false when the program could not be started, so the
            // exit code is read only after a real run.
            if (!step.waitForFinished(20000) || step.exitCode() != 0) {
                failure = s("openssl could not make the certificates: ") +
                          QString::fromLocal8Bit(step.readAllStandardError());
                return;
            }
        }
        QFile cert(dir.filePath(s("server.pem")));
        QFile key(dir.filePath(s("server.key")));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
        // The server asks the client for no certificate; the check under test is the one the
        // player makes of the server.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (!QSslSocket::supportsSsl() || config.localCertificate().isNull() ||
            config.privateKey().isNull()) {
            failure = s("no TLS backend here for the test's server");
            return;
        }
        server.setSslConfiguration(config);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] {
            // QSslServer hands out a connection only once its handshake is done, which is why
            // served leaves out refused clients. One signal may find several connections queued,
            // so the loop empties the queue.
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
        if (!server.listen(QHostAddress::LocalHost))
            failure = s("the test's https server could not listen");
    }
    // Answers one request with the whole clip and closes.
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request can arrive in pieces, so the bytes so far are kept on the socket itself,
            // apart for each connection, until the blank line that ends the headers is in.
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            if (!request.contains("\r\n\r\n"))
                return;
            ++served;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(clip.size()) + "\r\n\r\n" + clip);
            // The bytes just written may still be queued; disconnectFromHost sends them before it
            // closes, where abort would cut the clip short.
            socket->disconnectFromHost();
        });
    }
    QString authority() const { return dir.filePath(s("ca.pem")); }
    QString url() const {
        return s("https://127.0.0.1:") + QString::number(server.serverPort()) + s("/one.wav");
    }
};

// An audio player that also trusts the authority in the file, when one is given.
QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> mpvTrusting(std::optional<QString> file) {
    // The path comes in by value, so the coroutine's frame holds its own copy across the wait
    // below; a reference could outlive its string.
    auto made = plugins::MpvPlayer::create(plugins::MediaKind::Audio);
    std::shared_ptr<plugins::MpvPlayer> player = co_await std::move(made);
    if (file)
        player->setCertificateAuthorities(*file);
    co_return player;
}

} // namespace

TEST_F(Playback, AnHttpsClipPlaysOnlyWithATrustedCertificate) {
    if (!mediaLibraryHere())
        GTEST_SKIP() << "libmpv is not installed";
    TlsClipServer tls;
    if (!tls.failure.isEmpty())
        GTEST_SKIP() << tls.failure.toStdString();
    const auto withAuthority = [](std::optional<QString> file) {
        // The inner lambda copies the path because the player is made later, at the first play,
        // when the argument of withAuthority is gone.
        return std::make_shared<MediaBeeClipPlayer>([file] { return mpvTrusting(file); });
    };
    // With the test's authority the clip plays to its end; without it, the system's
    // authorities do not know the server and the same clip is refused.
    auto trusted = withAuthority(tls.authority());
    EXPECT_TRUE(tt::runTask(trusted->play(tls.url(), 1.0), 20000));
    auto untrusted = withAuthority(std::nullopt);
    EXPECT_FALSE(tt::runTask(untrusted->play(tls.url(), 1.0), 20000));
    EXPECT_EQ(tls.served, 1) << "the refused player never got as far as asking for the clip";
}

// Starts a speech service of the test's own in a private runtime folder; its reason when it
// cannot.
struct SpeechService {
    QTemporaryDir runtime;
    QProcess process;
    QString failure;

    SpeechService() {
        // The engine's own thread may still be closing its connection when the service is
        // stopped; a write to it then fails instead of ending the test.
        std::signal(SIGPIPE, SIG_IGN);
        // A runtime folder must be open to its owner alone.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        // Set before the service starts, so that the child inherits it, and before a test creates
        // its engine, so that the client side looks for the socket in the same folder.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const QString program = QStandardPaths::findExecutable(s("speech-dispatcher"));
        if (program.isEmpty()) {
            failure = s("speech-dispatcher is not installed");
            return;
        }
        process.start(program, {s("-s"), s("-t"), s("60")});
        const QString socket = runtime.filePath(s("speech-dispatcher/speechd.sock"));
        // waitForStarted only tells that the program was launched; the socket file appearing is
        // taken as the sign that it accepts clients.
        if (!process.waitForStarted(5000) ||
            !tt::waitUntil([&] { return QFile::exists(socket); }, 8000))
            failure = s("speech-dispatcher did not start: ") + lastError();
    }
    // The service's own last error line (no voice module, no sound device, ...).
    QString lastError() {
        QFile log(runtime.filePath(s("speech-dispatcher/log/speech-dispatcher.log")));
        // Standard error is the fallback, and each matching log line replaces it, so the last
        // match wins. Reading standard error also empties it, so a second call sees only what came
        // since.
        QString last = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                if (line.contains("Error") || line.contains("ERROR"))
                    last = QString::fromLocal8Bit(line).trimmed();
        return last;
    }
    ~SpeechService() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            // A service still running after three seconds is killed by QProcess's own destructor.
            process.waitForFinished(3000);
        }
    }
};

TEST(DeviceVoice, EnglishAndAfrikaansVoicesAndAnUtteranceThatEnds) {
    // Declared first so that it is destroyed last: the engine must find the service running when
    // it connects and lets go of it before the service is stopped.
    SpeechService service;
    if (!service.failure.isEmpty())
        GTEST_SKIP() << service.failure.toStdString();
    auto plugin = plugins::makeQtTextToSpeech();
    auto engine = plugin->createEngine();
    const bool ready = tt::runTask(engine->ready());
    if (!ready || engine->languages().isEmpty())
        GTEST_SKIP() << "speech-dispatcher did not start here: "
                     << engine->errorText().toStdString();
    DeviceBeeEngine bee(std::move(engine));
    EXPECT_EQ(tt::runTask(bee.isLanguageAvailable(s("en"))), QVariant(true));
    EXPECT_EQ(tt::runTask(bee.isLanguageAvailable(s("af"))), QVariant(true));
    EXPECT_EQ(tt::runTask(bee.isLanguageAvailable(s("xx-YY"))), QVariant(false));
    tt::runTask(bee.configure(s("en"), 0.43, 1.0, 1.05));
    int ended = 0;
    try {
        ended = tt::runTask(bee.speak(s("cat")), 20000);
    } catch (const std::exception&) {
        // Sets a thrown failure, such as running out of the 20 seconds, apart from whatever number
        // speak itself answers.
        ended = -1;
    }
    // A service without a sound device takes the utterance and never finishes it.
    const QString why = service.lastError();
    // Only an error that mentions audio excuses the missing end; another cause still reaches the
    // check below and fails with the service's last error line.
    if (ended != 1 && why.contains(s("audio"), Qt::CaseInsensitive))
        GTEST_SKIP() << "the speech service has no sound output here: " << why.toStdString();
    EXPECT_EQ(ended, 1) << why.toStdString();
}

TEST(DeviceVoice, RatesAndPitchMoveOntoTheEngineScale) {
    // The engine's scale has its normal rate at 0, and the shown values follow twice the rate
    // minus one: 0.43 gives 0.86 - 1 = -0.14, and 0.3 gives -0.4. The pitch moves down by one,
    // from 1.05 to 0.05. The tolerance absorbs floating-point rounding.
    EXPECT_DOUBLE_EQ(DeviceBeeEngine::engineRate(0.5), 0.0);
    EXPECT_NEAR(DeviceBeeEngine::engineRate(0.43), -0.14, 1e-12);
    EXPECT_NEAR(DeviceBeeEngine::engineRate(0.3), -0.4, 1e-12);
    EXPECT_NEAR(DeviceBeeEngine::enginePitch(1.05), 0.05, 1e-12);
}
