#pragma once

#include "plugins/media_player.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::play {

// Makes one media player; fails when none can be made.
using AudioPlayerMaker = std::function<QCoro::Task<std::shared_ptr<plugins::MediaPlayer>>()>;

// The looped music and the short cues of the lessons, the arcade and the games. Sound assets
// are played from copies under the support folder's "audio_cache" (players need real files).
// No operation raises: failures are logged.
class ArcadeAudioService {
public:
    // `supportFolder` holds the audio cache; the assets come from the packaged bundle.
    ArcadeAudioService(AudioPlayerMaker makePlayer, QString supportFolder);
    ~ArcadeAudioService();

    // The shared service of the whole run, made on first use, playing through libmpv.
    static ArcadeAudioService& instance();
    // Per-screen services (the play hub, the ticket activity; the arcade missions); their owner
    // disposes them.
    static std::shared_ptr<ArcadeAudioService> forLesson();
    static std::shared_ptr<ArcadeAudioService> forGame();
    // The players of the standard services and the support folder they cache in.
    static AudioPlayerMaker mpvPlayers();
    static QString standardSupportFolder();

    QCoro::Task<void> playLessonMusic();
    QCoro::Task<void> playArcadeHomeMusic();
    QCoro::Task<void> playMemoryMatchMusic();
    QCoro::Task<void> playQuandraWordsMusic();
    QCoro::Task<void> playFactoryMusic();
    QCoro::Task<void> stopMusic();

    QCoro::Task<void> playLessonCue(QString cue);
    QCoro::Task<void> playMemoryCue(QString cue);
    QCoro::Task<void> playQuandraCue(QString cue);
    QCoro::Task<void> playTicketTrainComplete(std::function<bool()> isActive = {});
    QCoro::Task<void> playFactoryCue(QString cue, double volume);

    QCoro::Task<void> prepareFactoryAudio();
    QCoro::Task<void> setFactoryMusicVolume();
    QCoro::Task<void> stopFactoryAudio();
    QCoro::Task<void> disposeFactoryAudio();
    QCoro::Task<void> dispose();

    // What plays now: the music area ("lesson", "factory", ...; empty when none), the music
    // player, the effects pool and the player of the latest cue.
    QString currentMusicArea() const;
    std::shared_ptr<plugins::MediaPlayer> musicPlayer() const;
    std::vector<std::shared_ptr<plugins::MediaPlayer>> effectsPlayers() const;
    std::shared_ptr<plugins::MediaPlayer> lastEffectsPlayer() const;
    // The copy of an asset in the audio cache.
    QString cachePathFor(const QString& asset) const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::play
