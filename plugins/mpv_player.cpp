/*
 * Plays files through libmpv and turns its events into signals and coroutine results. libmpv's
 * wakeup queues a drain on the player's own thread, the drain hands each event to the handler, and
 * the handler settles the waits that open() and ended() are suspended on. Playlist entry ids tie
 * events to the file they belong to, so a replaced file cannot settle the open of its successor. A
 * null handle marks a disposed player, on which commands do nothing and new waits fail.
 */
#include "plugins/mpv_player.h"

#include "plugins/media_library.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QMetaObject>
#include <algorithm>
#include <clocale>

namespace tessaly::plugins {
namespace {

// Takes the pointer by value, so the wait lives on across the suspension even when the player
// drops it. A wait settled beforehand is not awaited, since its signal has already gone by.
QCoro::Task<void> waitFor(std::shared_ptr<PlayerWait> wait) {
    if (!wait->done)
        co_await qCoro(wait.get(), &PlayerWait::settled);
    if (!wait->error.isEmpty())
        throw MediaPlayerError(wait->error.toStdString());
}

} // namespace

void MpvPlayer::wakeup(void* context) {
    // libmpv calls this from its own thread with its wakeup lock held; dispose() clears it
    // under the same lock, so the player is alive here. A queued call to a deleted object is
    // dropped by Qt.
    auto* self = static_cast<MpvPlayer*>(context);
    // Many wakeups may come before the GUI thread gets round to them; only the one that flips the
    // flag queues a drain, which then reads all the waiting events.
    if (self->drainQueued_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        self, [self] { self->drain(); }, Qt::QueuedConnection);
}

void PlayerWait::settle(QString failure) {
    if (done)
        return;
    // The outcome is stored before the signal, because a waiter resumed by it reads `error`
    // straight away.
    done = true;
    error = std::move(failure);
    Q_EMIT settled();
}

QCoro::Task<std::shared_ptr<MpvPlayer>> MpvPlayer::create(MediaKind kind) {
    QFuture<std::optional<QString>> loaded = mediaLibraryLoaded();
    const std::optional<QString> version = co_await loaded;
    // The version alone is not enough: this is null when the library loaded but lacks one of the
    // entry points.
    const MpvApi* api = loadedMpvApi();
    if (!version || !api)
        throw MediaPlayerError("the media library is not available on this machine");
    auto player = std::make_shared<MpvPlayer>(*api, kind);
    co_return player;
}

MpvPlayer::MpvPlayer(const MpvApi& api, MediaKind kind) : api_(api), kind_(kind) {
    // libmpv refuses a handle under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    handle_ = api_.create();
    if (!handle_)
        throw MediaPlayerError("the media library could not make a player");
    const bool video = kind_ == MediaKind::Video;
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"idle", "yes"},
        {"audio-fallback-to-null", "yes"},
#ifndef _WIN32
        // SDL's audio start is not safe from two players' threads at once (it crashed when two
        // clips opened together), so the outputs tried leave it out.
        {"ao", "pipewire,pulse,alsa,null"},
#endif
        {"audio-display", "no"},
        {"audio-client-name", "Tessaly"},
        {"hwdec", "no"},
        // A file stays open at its end: the audio output stays open too, so a pooled player
        // starts its next cue at once instead of probing the outputs again.
        {"keep-open", "yes"},
        {"vo", video ? "libmpv" : "null"},
        {"vid", "no"},
        // Addresses over https are checked against the trusted authorities (off by default).
        {"tls-verify", "yes"},
    };
    // These have to be set between create and initialize, as some of them are read only while the
    // player starts.
    for (const auto& [name, value] : options)
        api_.setOptionString(handle_, name, value);
    // A constructor that throws never reaches the destructor, so the handle is destroyed here.
    if (const int rc = api_.initialize(handle_); rc < 0) {
        api_.terminateDestroy(handle_);
        handle_ = nullptr;
        throw MediaPlayerError(std::string("the player did not start: ") + api_.errorString(rc));
    }
    // With keep-open the file is not unloaded at its end, so "eof-reached" is what reports it. The
    // handler tells the two properties apart by name, not by these ids.
    api_.observeProperty(handle_, 1, "core-idle", MPV_FORMAT_FLAG);
    api_.observeProperty(handle_, 2, "eof-reached", MPV_FORMAT_FLAG);
    api_.setWakeupCallback(handle_, &MpvPlayer::wakeup, this);
}

MpvPlayer::~MpvPlayer() {
    dispose();
}

void MpvPlayer::dispose() {
    if (!handle_)
        return;
    // The render context has to be freed while its handle still exists.
    detachRender();
    api_.setWakeupCallback(handle_, nullptr, nullptr);
    api_.terminateDestroy(handle_);
    // Cleared before the waits are settled, so that a caller resumed by one of them finds the
    // player already disposed.
    handle_ = nullptr;
    if (pendingOpen_)
        std::exchange(pendingOpen_, nullptr)->settle(QStringLiteral("the player was disposed"));
    for (const auto& wait : std::exchange(endWaits_, {}))
        wait->settle(QStringLiteral("the player was disposed"));
}

void MpvPlayer::command(std::initializer_list<const char*> args) {
    if (!handle_)
        return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    api_.command(handle_, argv.data());
}

QCoro::Task<void> MpvPlayer::open(QString file, bool play) {
    if (!handle_)
        throw MediaPlayerError("the player was disposed");
    // The earlier open() returns without an error, although its file may never have loaded.
    if (pendingOpen_)
        std::exchange(pendingOpen_, nullptr)->settle(); // replaced by this file
    auto wait = std::make_shared<PlayerWait>();
    atEnd_ = false;
    // Set before the load, so that a file opened with `play` false does not start sounding first.
    api_.setPropertyString(handle_, "pause", play ? "no" : "yes");
    const QByteArray path = file.toUtf8();
    const char* argv[] = {"loadfile", path.constData(), "replace", nullptr};
    mpv_node result{};
    const int rc = api_.commandRet(handle_, argv, &result);
    // Stays -1 when the reply holds no integer "playlist_entry_id", which fails the open below:
    // without an id its events could not be recognised.
    qint64 entry = -1;
    if (rc >= 0 && result.format == MPV_FORMAT_NODE_MAP && result.u.list) {
        for (int i = 0; i < result.u.list->num; ++i)
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                entry = result.u.list->values[i].u.int64;
    }
    if (rc >= 0)
        api_.freeNodeContents(&result);
    if (rc < 0)
        wait->settle(QStringLiteral("the player refused the file: ") +
                     QString::fromUtf8(api_.errorString(rc)));
    else if (entry < 0)
        wait->settle(QStringLiteral("the player gave the file no playlist entry"));
    else {
        // Events of the file this one replaces carry another entry id and are ignored.
        pendingOpen_ = wait;
        // Events are handled later, from this thread's event queue, so none for this entry can be
        // seen before these fields are set.
        pendingEntry_ = entry;
        awaitingStart_ = true;
    }
    co_await waitFor(wait);
}

void MpvPlayer::play() {
    if (!handle_)
        return;
    // A file held at its end would not move on by unpausing alone, so it is first taken back to 0.
    // The flag is cleared so that the next end is reported again.
    if (atEnd_) {
        atEnd_ = false;
        command({"seek", "0", "absolute"});
    }
    api_.setPropertyString(handle_, "pause", "no");
}

void MpvPlayer::pause() {
    if (handle_)
        api_.setPropertyString(handle_, "pause", "yes");
}

void MpvPlayer::stop() {
    command({"stop"});
}

void MpvPlayer::setVolume(double volume) {
    if (!handle_)
        return;
    // Out-of-range values are brought to the nearest limit: 130 plays at 100, -5 at 0.
    double v = std::clamp(volume, 0.0, 100.0);
    api_.setProperty(handle_, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MpvPlayer::setLooping(bool looping) {
    if (handle_)
        api_.setPropertyString(handle_, "loop-file", looping ? "inf" : "no");
}

void MpvPlayer::setSpeed(double speed) {
    if (!handle_)
        return;
    // The speed cannot reach zero: 0 becomes 0.01.
    double v = std::clamp(speed, 0.01, 100.0);
    api_.setProperty(handle_, "speed", MPV_FORMAT_DOUBLE, &v);
}

void MpvPlayer::setCertificateAuthorities(const QString& file) {
    if (handle_)
        api_.setPropertyString(handle_, "tls-ca-file", file.toUtf8().constData());
}

void MpvPlayer::setVideoEnabled(bool enabled) {
    // An audio player ignores this and keeps its picture track off.
    if (handle_ && kind_ == MediaKind::Video)
        api_.setPropertyString(handle_, "vid", enabled ? "auto" : "no");
}

QString MpvPlayer::property(const char* name) const {
    if (!handle_)
        return {};
    char* text = nullptr;
    if (api_.getProperty(handle_, name, MPV_FORMAT_STRING, &text) < 0 || !text)
        return {};
    // The text belongs to libmpv's allocator, so it is copied and then given back through the
    // library's own free.
    const QString out = QString::fromUtf8(text);
    api_.free(text);
    return out;
}

void MpvPlayer::attachRender(std::function<void()> release) {
    releaseRender_ = std::move(release);
}

void MpvPlayer::detachRender() {
    // The callback is taken out before it runs, so a second detach, such as the one in dispose(),
    // does not free the context twice.
    if (auto release = std::exchange(releaseRender_, nullptr))
        release();
}

QCoro::Task<void> MpvPlayer::ended() {
    auto wait = std::make_shared<PlayerWait>();
    if (!handle_)
        wait->settle(QStringLiteral("the player was disposed"));
    else if (atEnd_)
        wait->settle();
    else
        endWaits_.push_back(wait);
    co_await waitFor(wait);
}

bool MpvPlayer::isPlaying() const {
    // `coreIdle_` starts out true, so this is false until libmpv has reported that playback is
    // running.
    return handle_ && !coreIdle_ && !atEnd_;
}

void MpvPlayer::reachEnd() {
    // The end can be reported both by "eof-reached" and by the end-file event; the second report
    // of the same pass stops here.
    if (atEnd_)
        return;
    atEnd_ = true;
    // The list is swapped out first, so a resumed caller that waits again adds to a new list and
    // not to the one being walked.
    for (const auto& wait : std::exchange(endWaits_, {}))
        wait->settle();
    Q_EMIT endReached();
}

void MpvPlayer::drain() {
    // Cleared before the events are read: a wakeup during the loop then queues another drain,
    // whereas clearing it afterwards could leave an event unread.
    drainQueued_ = false;
    while (handle_) {
        // A timeout of 0 returns at once with MPV_EVENT_NONE when nothing is waiting, so the GUI
        // thread does not block.
        const mpv_event* event = api_.waitEvent(handle_, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        currentEntry_ = start ? start->playlist_entry_id : -1;
        atEnd_ = false;
        if (pendingOpen_ && currentEntry_ == pendingEntry_)
            awaitingStart_ = false;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // This event carries no entry id, so the id from the last start-file event stands in for
        // it. If entry 6 finishes loading while 7 is pending, the open keeps waiting.
        if (pendingOpen_ && !awaitingStart_ && currentEntry_ == pendingEntry_)
            std::exchange(pendingOpen_, nullptr)->settle();
        break;
    // libmpv also sends this after a seek, so a replay from the end through play() is announced
    // like a new file.
    case MPV_EVENT_PLAYBACK_RESTART:
        atEnd_ = false;
        Q_EMIT playbackStarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (!end)
            break;
        // The entry ended while its open was still pending, so the open fails with the reason. On
        // a load error of the current entry failed() is emitted as well.
        if (pendingOpen_ && end->playlist_entry_id == pendingEntry_) {
            const QString why = end->reason == MPV_END_FILE_REASON_ERROR
                                    ? QString::fromUtf8(api_.errorString(end->error))
                                    : QStringLiteral("the file ended before it loaded");
            std::exchange(pendingOpen_, nullptr)->settle(why);
        }
        // Other reasons, such as a stop, neither count as the end nor as a failure.
        if (end->reason == MPV_END_FILE_REASON_EOF && end->playlist_entry_id == currentEntry_)
            reachEnd();
        else if (end->reason == MPV_END_FILE_REASON_ERROR &&
                 end->playlist_entry_id == currentEntry_)
            Q_EMIT failed(QString::fromUtf8(api_.errorString(end->error)));
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event.data);
        // A property that is unavailable arrives without a flag value, and the last known state is
        // kept.
        if (!change || change->format != MPV_FORMAT_FLAG || !change->data)
            break;
        const bool on = *static_cast<const int*>(change->data) != 0;
        if (qstrcmp(change->name, "core-idle") == 0)
            coreIdle_ = on;
        else if (qstrcmp(change->name, "eof-reached") == 0 && on)
            reachEnd();
        break;
    }
    default:
        break;
    }
}

QCoro::Task<std::shared_ptr<MediaPlayer>> MpvMediaPlayerPlugin::createPlayer(MediaKind kind) {
    auto made = MpvPlayer::create(kind);
    // Errors thrown while the player is made come out of this await and pass on to the caller.
    std::shared_ptr<MediaPlayer> player = co_await std::move(made);
    co_return player;
}

} // namespace tessaly::plugins
