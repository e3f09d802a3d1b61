#pragma once

#include "plugins/media_player.h"
#include "plugins/mpv_api.h"

#include <QPointer>
#include <atomic>
#include <functional>

namespace tessaly::plugins {

// A settled-once outcome a coroutine waits on; shared, so it outlives the player if need be.
class PlayerWait : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QString error; // empty: success
    void settle(QString failure = {});
Q_SIGNALS:
    void settled();
};

// A player on one libmpv handle: "loop-file" for looping, "volume" 0..100, the audio output
// falling back to none where no device opens (so playback still advances and ends).
class MpvPlayer : public MediaPlayer {
    Q_OBJECT
public:
    // Waits for the media library; throws MediaPlayerError when it is missing or the handle
    // cannot be made.
    static QCoro::Task<std::shared_ptr<MpvPlayer>> create(MediaKind kind);
    MpvPlayer(const MpvApi& api, MediaKind kind);
    ~MpvPlayer() override;

    QCoro::Task<void> open(QString file, bool play) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setVolume(double volume) override;
    void setLooping(bool looping) override;
    void setSpeed(double speed) override;
    // The certificate authorities https addresses are checked against, besides the system's.
    void setCertificateAuthorities(const QString& file);
    QCoro::Task<void> ended() override;
    bool isPlaying() const override;
    void dispose() override;
    quintptr nativeHandle() const override { return reinterpret_cast<quintptr>(handle_); }

    // For the video view: the handle, its entry points, and the render context it attaches
    // (freed by `release` before the handle goes).
    mpv_handle* handle() const { return handle_; }
    const MpvApi& api() const { return api_; }
    void attachRender(std::function<void()> release);
    void detachRender();
    // Picture decoding on or off (a video player decodes only while a view shows it).
    void setVideoEnabled(bool enabled);
    // A property read as text ("eof-reached", "volume", ...); empty when unavailable.
    QString property(const char* name) const;

private:
    static void wakeup(void* context);
    void command(std::initializer_list<const char*> args);
    void drain();
    void handleEvent(const mpv_event& event);
    void reachEnd();

    const MpvApi& api_;
    MediaKind kind_;
    mpv_handle* handle_ = nullptr;
    std::atomic<bool> drainQueued_{false};
    std::shared_ptr<PlayerWait> pendingOpen_;
    bool awaitingStart_ = false;
    qint64 pendingEntry_ = -1;
    qint64 currentEntry_ = -1;
    bool atEnd_ = false;
    bool coreIdle_ = true;
    std::vector<std::shared_ptr<PlayerWait>> endWaits_;
    std::function<void()> releaseRender_;
};

// The media player plug-in over libmpv.
class MpvMediaPlayerPlugin : public MediaPlayerPlugin {
public:
    QCoro::Task<std::shared_ptr<MediaPlayer>> createPlayer(MediaKind kind) override;
};

} // namespace tessaly::plugins
