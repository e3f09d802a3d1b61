/*
 * Gives playback tests real sound to play and a record of how the player was driven. A generated
 * WAV goes to disk, and a maker builds an mpv-backed player inside a wrapper that forwards each
 * call and notes some of them. The maker shares ownership of its wrappers, so their counts outlive
 * the code under test.
 */
#pragma once

#include "app/core/log.h"
#include "plugins/media_player.h"
#include "plugins/mpv_player.h"
#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::test {

// A mono 16-bit WAV of a quiet tone, long enough for a loop or short for a cue.
inline QByteArray toneWav(double seconds, double frequency, int rate = 22050) {
    // The fraction is cut off and a sample takes two bytes: 0.5 s at 22050 Hz gives 11025 samples,
    // so 22050 bytes of PCM.
    const int samples = int(seconds * rate);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto v = qint16(2000 * std::sin(2 * M_PI * frequency * i / rate));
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
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36: 22050 bytes of
    // PCM give 22086.
    QByteArray out = "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                     le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size());
    return out + pcm;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE returns only from this function, so the caller carries on after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, just like one with no bytes.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A real libmpv player that counts what it is asked to do.
class CountingPlayer : public plugins::MediaPlayer {
public:
    explicit CountingPlayer(std::shared_ptr<plugins::MpvPlayer> inner) : inner_(std::move(inner)) {
        connect(inner_.get(), &MediaPlayer::playbackStarted, this, [this] {
            // Counted before the signal is passed on, so directly connected slots already see the
            // new number.
            ++started;
            Q_EMIT playbackStarted();
        });
        connect(inner_.get(), &MediaPlayer::endReached, this, &MediaPlayer::endReached);
    }
    QCoro::Task<void> open(QString file, bool play) override {
        opened.append(file);
        // Only opens that ask for playback count: open(f, true), pause(), play() leaves plays at
        // 1.
        if (play)
            ++plays;
        auto t = inner_->open(std::move(file), play);
        co_await std::move(t);
    }
    void play() override { inner_->play(); }
    void pause() override { inner_->pause(); }
    void stop() override {
        ++stops;
        inner_->stop();
    }
    void setVolume(double volume) override {
        volumes.append(volume);
        inner_->setVolume(volume);
    }
    void setLooping(bool looping) override { inner_->setLooping(looping); }
    QCoro::Task<void> ended() override { return inner_->ended(); }
    bool isPlaying() const override { return inner_->isPlaying(); }
    void dispose() override {
        ++disposals;
        inner_->dispose();
    }
    quintptr nativeHandle() const override { return inner_->nativeHandle(); }
    plugins::MpvPlayer& mpv() const { return *inner_; }

    QStringList opened;
    int plays = 0;
    int stops = 0;
    int started = 0;
    int disposals = 0;
    QList<double> volumes;

private:
    std::shared_ptr<plugins::MpvPlayer> inner_;
};

// Makes counting players over libmpv and keeps them for the test to look at.
struct CountingMaker {
    std::vector<std::shared_ptr<CountingPlayer>> made;
    plugins::MediaKind kind = plugins::MediaKind::Audio;

    std::function<QCoro::Task<std::shared_ptr<plugins::MediaPlayer>>()> maker() {
        // The closure's this is used again after the await, so both this object and the returned
        // function must outlive the task. kind is read when a call starts, so a change applies to
        // later players.
        return [this]() -> QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> {
            auto create = plugins::MpvPlayer::create(kind);
            auto inner = co_await std::move(create);
            auto player = std::make_shared<CountingPlayer>(inner);
            made.push_back(player);
            std::shared_ptr<plugins::MediaPlayer> out = player;
            co_return out;
        };
    }
};

struct LogCapture {
    QStringList lines;
    LogCapture() {
        // The sink holds this, so the object must stay in place until its destructor installs an
        // empty sink.
        setDebugLogSink([this](const QString& l) { lines.append(l); });
    }
    ~LogCapture() { setDebugLogSink({}); }
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& l : lines)
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

} // namespace tessaly::test
