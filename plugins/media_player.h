#pragma once

#include "engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

namespace tessaly::plugins {

// A media player could not be made or could not open its file.
class MediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One player of local files. Volume is on the 0..100 scale. Every call comes from the GUI
// thread; the player's own threads are its business.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    // Opens the file and waits until it is loaded (its format known); starts it when `play`.
    // Throws MediaPlayerError when the file cannot be opened.
    virtual QCoro::Task<void> open(QString file, bool play) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setLooping(bool looping) = 0;
    // Playback speed, 1.0 normal.
    virtual void setSpeed(double speed) { Q_UNUSED(speed); }
    // Finishes when the current file has played to its end (at once when it already did).
    virtual QCoro::Task<void> ended() = 0;
    virtual bool isPlaying() const = 0;
    // Stops and releases the native player; the object does nothing after this.
    virtual void dispose() = 0;
    // The native player's identity (tests check that a player is reused).
    virtual quintptr nativeHandle() const = 0;

Q_SIGNALS:
    // Playback of a newly opened or restarted file has begun.
    void playbackStarted();
    // The file played to its end (once per pass).
    void endReached();
    // The opened file stopped playing with an error (a broken stream, a refused certificate).
    void failed(QString error);
};

enum class MediaKind {
    Audio, // no picture is decoded
    Video, // the picture goes to a view made by the video playback plug-in
};

// The media player plug-in: makes players over the media library.
class MediaPlayerPlugin : public engine::Plugin {
public:
    // Waits for the library; throws MediaPlayerError when it is not on this machine.
    virtual QCoro::Task<std::shared_ptr<MediaPlayer>> createPlayer(MediaKind kind) = 0;
};

} // namespace tessaly::plugins
