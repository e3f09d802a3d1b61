/*
 * Plays looping music on one player and short effects on a pool of up to four, for lessons, arcade
 * games and the factory. A request first turns its asset into a file in the audio cache, then gets
 * a player and opens the file. Every await may let another request in, so music and factory sounds
 * note a generation number at the start and give up once it has moved on. Music steps run one at a
 * time on a shared chain, and factory steps on a chain for each pool player. The coroutines hold
 * the shared Core themselves, so they can outlive the service object.
 */
#include "app/features/play/arcade_audio_service.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/serial_work.h"
#include "app/core/user_errors.h"
#include "app/features/shared/asset_file_cache.h"
#include "app/utils/student_asset_utils.h"
#include "plugins/mpv_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <exception>
#include <optional>

namespace tessaly::play {
namespace {

using plugins::MediaPlayer;

const QString kStarlightLoop = QStringLiteral("assets/sounds/arcade_s/starlight_loop.wav");
const QString kGardenLoop = QStringLiteral("assets/sounds/memory_match/garden_loop.wav");
const QString kMeadowLoop = QStringLiteral("assets/sounds/quandra_words/meadow_loop.wav");
// Also the number of effects that can have a player of their own; a fifth takes over the player
// whose turn it is.
constexpr int kPoolSize = 4;
constexpr double kFactoryMusicVolume = 12;

// The order matters to prepareFactoryAudio, which opens cues by position: the first four can be
// opened ahead, while "complete" only has its file fetched.
const QStringList& factoryCues() {
    static const QStringList cues = {"press", "success", "error", "collection", "complete"};
    return cues;
}

QString factoryCueFile(const QString& cue) {
    return QStringLiteral("assets/sounds/factory_m10_") + cue + QStringLiteral(".wav");
}

// One player of the effects pool, with the chain that keeps its factory steps in order.
struct PoolSlot {
    std::shared_ptr<MediaPlayer> player;
    // Opened once the player exists or its creation has failed, so whoever waits here must look at
    // failure before using player.
    async::Gate ready;
    std::exception_ptr failure;
    async::SerialWork chain;
};

} // namespace

struct ArcadeAudioService::Core {
    AudioPlayerMaker makePlayer;
    QString supportFolder;
    // Created by the first step that needs it and then reused for each loop until it is disposed
    // of.
    std::shared_ptr<MediaPlayer> music;
    std::vector<std::shared_ptr<PoolSlot>> pool;
    std::unique_ptr<shared::AssetFileCache> files;
    // Assets already reported as missing, so that a cue played often does not fill the log.
    QSet<QString> missing;
    // Names the music now open, and is empty when there is none. It is set only after a successful
    // open, and playMusic compares against it.
    QString area;
    // Goes up with each new music request and each stop. A request that finds another number than
    // its own has been overtaken.
    quint64 musicGeneration = 0;
    int nextEffects = 0;
    async::SerialWork musicChain;
    // Goes up only when factory audio is stopped. Cues share the number, so one cue does not
    // cancel another.
    quint64 effectsGeneration = 0;
    // Once true it stays true: this Core plays no factory sound again.
    bool factoryDisposed = false;
    std::shared_ptr<MediaPlayer> lastEffects;

    QString cachePath(const QString& asset) const { return files->cachePathFor(asset); }
};

namespace {

using Core = ArcadeAudioService::Core;

QCoro::Task<QString> resolveAssetPath(QString asset) {
    // The starlight loop and the factory cues are used exactly as written, without a look at the
    // manifest.
    if (asset == kStarlightLoop)
        co_return asset;
    for (const QString& cue : factoryCues())
        if (asset == factoryCueFile(cue))
            co_return asset;
    auto load = utils::AssetManifestCache::lowercaseIndex();
    const QHash<QString, QString> index = co_await std::move(load);
    // Looked up in lower case, so a difference in capitals still finds the bundled name. An asset
    // the index lacks keeps its own name, and fetching the file then decides whether it exists.
    const QString found = index.value(asset.toLower(), asset);
    co_return found;
}

// The copy of the asset in the audio cache; an asset the bundle lacks is logged once.
QCoro::Task<QString> assetFile(std::shared_ptr<Core> core, QString asset) {
    try {
        auto copy = core->files->fileFor(asset);
        QString path = co_await std::move(copy);
        co_return path;
    } catch (const shared::MissingAssetError&) {
        if (!core->missing.contains(asset)) {
            core->missing.insert(asset);
            debugLog(QStringLiteral("Arcade audio asset missing from bundle: ") + asset);
        }
        // Passed on so that the caller stops before it borrows a player. logFailure leaves this
        // kind out, as it has been logged here.
        throw;
    }
}

QCoro::Task<QString> playbackPath(std::shared_ptr<Core> core, QString asset) {
    auto resolve = resolveAssetPath(asset);
    const QString resolved = co_await std::move(resolve);
    auto file = assetFile(core, resolved);
    QString path = co_await std::move(file);
    co_return path;
}

// An exception_ptr does not reveal its type, so the error is thrown again and caught by kind.
bool isMissing(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const shared::MissingAssetError&) {
        return true;
    } catch (...) {
        return false;
    }
}

void logFailure(const QString& prefix, const std::exception_ptr& error) {
    if (!isMissing(error))
        debugLog(prefix + logErrorText(error));
}

// The first four calls each create a player, even if an earlier one is idle; later calls take the
// slots in turn. Throws when the player could not be made, for the creator and for those who
// waited on the same slot alike.
QCoro::Task<std::shared_ptr<PoolSlot>> borrowSlot(std::shared_ptr<Core> core) {
    std::shared_ptr<PoolSlot> slot;
    if (int(core->pool.size()) < kPoolSize) {
        slot = std::make_shared<PoolSlot>();
        // Added before the await, so that requests arriving during creation count this slot and
        // the pool cannot grow past four.
        core->pool.push_back(slot);
        try {
            auto make = core->makePlayer();
            slot->player = co_await std::move(make);
        } catch (...) {
            // The error is stored and the slot leaves the pool, so a later call can try again. The
            // gate still has to open below, or those already waiting on this slot would wait for
            // ever.
            slot->failure = std::current_exception();
            std::erase(core->pool, slot);
        }
        slot->ready.open();
    } else {
        // The pool holds at least four slots in this branch, so the division is never by zero. The
        // turn goes 0, 1, 2, 3 and back to 0.
        core->nextEffects %= int(core->pool.size());
        slot = core->pool.at(core->nextEffects);
        core->nextEffects = (core->nextEffects + 1) % int(core->pool.size());
        // The slot may still be waiting for its player, made by another call.
        co_await slot->ready.wait();
    }
    if (slot->failure)
        std::rethrow_exception(slot->failure);
    co_return slot;
}

QCoro::Task<void> startMusicStep(std::shared_ptr<Core> core, quint64 generation, QString path,
                                 double volume, QString area) {
    // The step may have waited in the chain while a newer request or a stop came in; it then
    // leaves the player untouched.
    if (core->musicGeneration != generation)
        co_return;
    if (!core->music) {
        auto make = core->makePlayer();
        core->music = co_await std::move(make);
    }
    std::shared_ptr<MediaPlayer> player = core->music;
    player->setVolume(volume);
    player->setLooping(true);
    auto open = player->open(path, true);
    co_await std::move(open);
    // A stop or a newer request during the open has changed the number. Setting the area then
    // would claim music that is no longer wanted.
    if (core->musicGeneration == generation)
        core->area = area;
}

QCoro::Task<void> playMusic(std::shared_ptr<Core> core, QString asset, QString area,
                            double volume) {
    // Asking again for the area that is playing does not restart its loop. Areas count, not files:
    // lesson and arcade home share the starlight loop, yet a change between them opens it again,
    // at volume 22 in place of 12.
    if (core->area == area)
        co_return;
    // The newest request wins. If a lesson request takes number 4 and an arcade one takes 5 while
    // the lesson's path is being resolved, the lesson wakes, finds 5 and gives up.
    const quint64 generation = ++core->musicGeneration;
    try {
        auto resolve = playbackPath(core, asset);
        const QString path = co_await std::move(resolve);
        if (core->musicGeneration != generation)
            co_return;
        auto step = core->musicChain.run([core, generation, path, volume, area] {
            return startMusicStep(core, generation, path, volume, area);
        });
        co_await std::move(step);
    } catch (...) {
        // Sound is optional, so the error ends here and the caller's task completes normally.
        logFailure(QStringLiteral("Arcade audio playMusic failed for ") + asset +
                       QStringLiteral(": "),
                   std::current_exception());
    }
}

QCoro::Task<void> stopMusicStep(std::shared_ptr<Core> core) {
    if (core->music)
        core->music->stop();
    co_return;
}

QCoro::Task<void> stopMusic(std::shared_ptr<Core> core) {
    // Both changes come before the first await. Requests still under way are overtaken at once,
    // and a new request for the same area is not mistaken for one already playing.
    ++core->musicGeneration;
    core->area.clear();
    try {
        // Queued behind a start that is already running, so the stop comes after that start's open
        // and not in the middle of it.
        auto step = core->musicChain.run([core] { return stopMusicStep(core); });
        co_await std::move(step);
    } catch (...) {
        debugLog(QStringLiteral("Arcade audio stopMusic failed: ") +
                 logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> playEffect(std::shared_ptr<Core> core, QString asset, double volume,
                             std::function<bool()> isActive) {
    try {
        auto resolve = playbackPath(core, asset);
        const QString path = co_await std::move(resolve);
        // Asked again after each wait, as the screen may have moved on in the meantime. An empty
        // function counts as active.
        if (isActive && !isActive())
            co_return;
        auto borrow = borrowSlot(core);
        const std::shared_ptr<PoolSlot> slot = co_await std::move(borrow);
        slot->player->setVolume(volume);
        if (isActive && !isActive())
            co_return;
        core->lastEffects = slot->player;
        auto open = slot->player->open(path, true);
        co_await std::move(open);
    } catch (...) {
        logFailure(QStringLiteral("Arcade audio playEffect failed for ") + asset +
                       QStringLiteral(": "),
                   std::current_exception());
    }
}

// Factory work calls this after each wait, to learn whether a stop or the disposal came in
// between.
bool factoryChanged(const Core& core, quint64 generation) {
    return core.factoryDisposed || core.effectsGeneration != generation;
}

QCoro::Task<void> factoryCueStep(std::shared_ptr<Core> core, std::shared_ptr<MediaPlayer> player,
                                 quint64 generation, QString path, double volume) {
    if (factoryChanged(*core, generation))
        co_return;
    // A volume above 100 is cut to 100. Zero and below were turned away in playFactoryCue.
    player->setVolume(std::clamp(volume, 0.0, 100.0));
    if (factoryChanged(*core, generation))
        co_return;
    core->lastEffects = player;
    auto open = player->open(path, true);
    co_await std::move(open);
}

QCoro::Task<void> playFactoryCue(std::shared_ptr<Core> core, QString cue, double volume) {
    // Unknown cues, silent ones and those after disposal end here, before a file is fetched or a
    // player is borrowed.
    if (!factoryCues().contains(cue) || core->factoryDisposed || volume <= 0)
        co_return;
    const quint64 generation = core->effectsGeneration;
    try {
        auto resolve = playbackPath(core, factoryCueFile(cue));
        const QString path = co_await std::move(resolve);
        if (factoryChanged(*core, generation))
            co_return;
        auto borrow = borrowSlot(core);
        const std::shared_ptr<PoolSlot> slot = co_await std::move(borrow);
        std::shared_ptr<MediaPlayer> player = slot->player;
        auto step = slot->chain.run([core, player, generation, path, volume] {
            return factoryCueStep(core, player, generation, path, volume);
        });
        co_await std::move(step);
    } catch (...) {
        // Factory cues fail silently: the mission goes on without the sound.
    }
}

QCoro::Task<void> prepareLoopStep(std::shared_ptr<Core> core, QString path) {
    // Music is already open, and opening the loop on the same player would replace it.
    if (!core->area.isEmpty())
        co_return;
    if (!core->music) {
        auto make = core->makePlayer();
        core->music = co_await std::move(make);
    }
    std::shared_ptr<MediaPlayer> player = core->music;
    // Opened with false, where the steps that play pass true. startMusicStep later finds this
    // player ready made.
    auto open = player->open(path, false);
    co_await std::move(open);
}

QCoro::Task<void> preopenStep(std::shared_ptr<Core> core, std::shared_ptr<MediaPlayer> player,
                              quint64 generation, QString path) {
    if (factoryChanged(*core, generation))
        co_return;
    try {
        auto open = player->open(path, false);
        co_await std::move(open);
    } catch (...) {
        // A cue that does not open now gets its chance when it plays.
    }
}

// Fetches the files and opens what it can ahead of time, so that the first sounds start sooner. It
// does not wait for the cues to open, and its own failures are swallowed.
QCoro::Task<void> prepareFactoryAudio(std::shared_ptr<Core> core) {
    const quint64 generation = core->effectsGeneration;
    QStringList files{kStarlightLoop};
    for (const QString& cue : factoryCues())
        files.append(factoryCueFile(cue));
    QList<std::optional<QString>> paths;
    for (const QString& file : files) {
        std::optional<QString> path;
        try {
            auto resolve = playbackPath(core, file);
            path = co_await std::move(resolve);
        } catch (...) {
            // This file is skipped; the others still warm up.
        }
        if (factoryChanged(*core, generation))
            co_return;
        // Added even when empty, so that positions match files: 0 is the loop and 1 to 5 are the
        // cues. Skipping a failed file would shift the later cues.
        paths.append(path);
    }
    try {
        if (paths.first()) {
            const QString loop = *paths.first();
            auto step = core->musicChain.run([core, loop] { return prepareLoopStep(core, loop); });
            co_await std::move(step);
        }
        for (int i = 1; i <= 4; ++i) {
            // Grows the pool only while there is room. With two players already made, "press" and
            // "success" get the last two places and the loop ends at the third cue.
            if (factoryChanged(*core, generation) || int(core->pool.size()) >= kPoolSize)
                break;
            auto borrow = borrowSlot(core);
            const std::shared_ptr<PoolSlot> slot = co_await std::move(borrow);
            // The file is lacking, but the player just made stays in the pool for later effects.
            if (!paths.at(i))
                continue;
            const QString path = *paths.at(i);
            std::shared_ptr<MediaPlayer> player = slot->player;
            // Not awaited. The slot's chain still puts this open before any factory cue that
            // borrows the same slot later.
            async::detach(QStringLiteral("audio.prepare"),
                          slot->chain.run([core, player, generation, path] {
                              return preopenStep(core, player, generation, path);
                          }));
        }
    } catch (...) {
        // Warming up is best effort.
    }
}

QCoro::Task<void> factoryVolumeStep(std::shared_ptr<Core> core) {
    if (!core->factoryDisposed && core->music)
        core->music->setVolume(std::clamp(kFactoryMusicVolume, 0.0, 100.0));
    co_return;
}

QCoro::Task<void> setFactoryMusicVolume(std::shared_ptr<Core> core) {
    try {
        // Runs on the music chain, so it acts after a start already queued and finds the player
        // that start made.
        auto step = core->musicChain.run([core] { return factoryVolumeStep(core); });
        co_await std::move(step);
    } catch (...) {
        logFailure(QStringLiteral("Arcade audio factory music volume failed: "),
                   std::current_exception());
    }
}

QCoro::Task<void> stopPlayerStep(std::shared_ptr<MediaPlayer> player) {
    if (player)
        player->stop();
    co_return;
}

QCoro::Task<void> stopFactoryAudio(std::shared_ptr<Core> core) {
    // Comes first, so that cues and warm-up still waiting give up while the music is being
    // stopped.
    ++core->effectsGeneration;
    auto music = stopMusic(core);
    co_await std::move(music);
    // A copy, because other calls may add or remove slots during the awaits below, which would
    // spoil a loop over the pool itself.
    const auto pool = core->pool;
    for (const auto& slot : pool) {
        // Inside the loop, so that one player that fails to stop does not keep the others playing.
        try {
            std::shared_ptr<MediaPlayer> player = slot->player;
            auto step = slot->chain.run([player] { return stopPlayerStep(player); });
            co_await std::move(step);
        } catch (...) {
            logFailure(QStringLiteral("Arcade audio stop failed: "), std::current_exception());
        }
    }
}

QCoro::Task<void> disposeAll(std::shared_ptr<Core> core) {
    // Core lets go of the player before it is disposed of, so nothing can fetch it from there
    // afterwards. The pool below is emptied in the same way.
    if (auto music = std::exchange(core->music, nullptr))
        music->dispose();
    const auto pool = std::exchange(core->pool, {});
    for (const auto& slot : pool)
        if (slot->player)
            slot->player->dispose();
    core->nextEffects = 0;
    core->lastEffects.reset();
    core->area.clear();
    co_return;
}

QCoro::Task<void> disposeFactoryAudio(std::shared_ptr<Core> core) {
    // Set before the stop, so that no new factory sound can start while the stop is waiting.
    core->factoryDisposed = true;
    auto stop = stopFactoryAudio(core);
    co_await std::move(stop);
    auto release = disposeAll(core);
    co_await std::move(release);
}

QCoro::Task<void> playFactoryMusic(std::shared_ptr<Core> core) {
    if (core->factoryDisposed)
        co_return;
    auto music = playMusic(core, kStarlightLoop, QStringLiteral("factory"), kFactoryMusicVolume);
    co_await std::move(music);
    // Needed as well because playMusic returns early when the factory music is already on; the
    // volume is then still brought back to 12.
    auto volume = setFactoryMusicVolume(core);
    co_await std::move(volume);
}

} // namespace

ArcadeAudioService::ArcadeAudioService(AudioPlayerMaker makePlayer, QString supportFolder)
    : core_(std::make_shared<Core>()) {
    // Both are required: without a maker no player could be created, and without a folder the
    // cache would have no place.
    if (!makePlayer || supportFolder.isEmpty())
        throw std::invalid_argument("ArcadeAudioService needs a player maker and a folder");
    core_->makePlayer = std::move(makePlayer);
    core_->supportFolder = std::move(supportFolder);
    // Reads the folder from Core, since the parameter has just been moved from.
    core_->files = std::make_unique<shared::AssetFileCache>(
        utils::AssetManifestCache::bundleFolder(),
        QDir(core_->supportFolder).filePath(QStringLiteral("audio_cache")));
}

// Drops this object's hold on Core and stops nothing by itself; tasks still running keep Core
// alive until they end.
ArcadeAudioService::~ArcadeAudioService() = default;

ArcadeAudioService& ArcadeAudioService::instance() {
    // Never destroyed: players may still be closing while the run ends.
    static ArcadeAudioService* service =
        new ArcadeAudioService(mpvPlayers(), standardSupportFolder());
    return *service;
}

// A service with its own players and music area, so stopping or disposing of it leaves the shared
// instance alone. The cache folder is the same one.
std::shared_ptr<ArcadeAudioService> ArcadeAudioService::forLesson() {
    return std::make_shared<ArcadeAudioService>(mpvPlayers(), standardSupportFolder());
}

std::shared_ptr<ArcadeAudioService> ArcadeAudioService::forGame() {
    return std::make_shared<ArcadeAudioService>(mpvPlayers(), standardSupportFolder());
}

AudioPlayerMaker ArcadeAudioService::mpvPlayers() {
    return []() -> QCoro::Task<std::shared_ptr<MediaPlayer>> {
        auto create = plugins::MpvPlayer::create(plugins::MediaKind::Audio);
        std::shared_ptr<MediaPlayer> player = co_await std::move(create);
        co_return player;
    };
}

QString ArcadeAudioService::standardSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<void> ArcadeAudioService::playLessonMusic() {
    return playMusic(core_, kStarlightLoop, QStringLiteral("lesson"), 12);
}
QCoro::Task<void> ArcadeAudioService::playArcadeHomeMusic() {
    return playMusic(core_, kStarlightLoop, QStringLiteral("arcade_home"), 22);
}
QCoro::Task<void> ArcadeAudioService::playMemoryMatchMusic() {
    return playMusic(core_, kGardenLoop, QStringLiteral("memory_match"), 22);
}
QCoro::Task<void> ArcadeAudioService::playQuandraWordsMusic() {
    return playMusic(core_, kMeadowLoop, QStringLiteral("quan_dra_words"), 22);
}
QCoro::Task<void> ArcadeAudioService::playFactoryMusic() {
    // The full name is needed: inside the class the bare name would find this method and not the
    // function above. The other forwarding methods do the same.
    return tessaly::play::playFactoryMusic(core_);
}
QCoro::Task<void> ArcadeAudioService::stopMusic() {
    return tessaly::play::stopMusic(core_);
}

// "launch" plays the flip sound of the memory game. Any cue but the two known ones gives a task
// that is already finished, without a log line.
QCoro::Task<void> ArcadeAudioService::playLessonCue(QString cue) {
    QString file;
    if (cue == u"launch")
        file = QStringLiteral("flip");
    else if (cue == u"complete")
        file = QStringLiteral("complete");
    if (file.isEmpty())
        return []() -> QCoro::Task<void> { co_return; }();
    return playEffect(core_, QStringLiteral("assets/sounds/memory_match/") + file + u".wav", 24,
                      {});
}

QCoro::Task<void> ArcadeAudioService::playMemoryCue(QString cue) {
    static const QStringList cues = {"flip", "match", "miss", "complete"};
    // The cue becomes part of the file name, so only names from the list get through.
    if (!cues.contains(cue))
        return []() -> QCoro::Task<void> { co_return; }();
    return playEffect(core_, QStringLiteral("assets/sounds/memory_match/") + cue + u".wav",
                      cue == u"complete" ? 48 : 38, {});
}

QCoro::Task<void> ArcadeAudioService::playQuandraCue(QString cue) {
    static const QStringList cues = {"correct", "miss", "complete", "retry"};
    if (!cues.contains(cue))
        return []() -> QCoro::Task<void> { co_return; }();
    return playEffect(core_, QStringLiteral("assets/sounds/quandra_words/") + cue + u".wav",
                      cue == u"complete" ? 48 : 38, {});
}

// Takes a check from the caller, so a fanfare whose file or player arrives late is dropped once
// the caller is no longer active.
QCoro::Task<void> ArcadeAudioService::playTicketTrainComplete(std::function<bool()> isActive) {
    return playEffect(core_, QStringLiteral("assets/sounds/ticket_train/complete.wav"), 48,
                      std::move(isActive));
}

QCoro::Task<void> ArcadeAudioService::playFactoryCue(QString cue, double volume) {
    return tessaly::play::playFactoryCue(core_, std::move(cue), volume);
}

QCoro::Task<void> ArcadeAudioService::prepareFactoryAudio() {
    return tessaly::play::prepareFactoryAudio(core_);
}
QCoro::Task<void> ArcadeAudioService::setFactoryMusicVolume() {
    return tessaly::play::setFactoryMusicVolume(core_);
}
QCoro::Task<void> ArcadeAudioService::stopFactoryAudio() {
    return tessaly::play::stopFactoryAudio(core_);
}
QCoro::Task<void> ArcadeAudioService::disposeFactoryAudio() {
    return tessaly::play::disposeFactoryAudio(core_);
}
// Releases the players without marking the factory as disposed, so later sounds can create new
// ones.
QCoro::Task<void> ArcadeAudioService::dispose() {
    return disposeAll(core_);
}

QString ArcadeAudioService::currentMusicArea() const {
    return core_->area;
}
std::shared_ptr<MediaPlayer> ArcadeAudioService::musicPlayer() const {
    return core_->music;
}
std::vector<std::shared_ptr<MediaPlayer>> ArcadeAudioService::effectsPlayers() const {
    std::vector<std::shared_ptr<MediaPlayer>> out;
    // Slots whose player is still being made are left out, so the list can be shorter than the
    // pool.
    for (const auto& slot : core_->pool)
        if (slot->player)
            out.push_back(slot->player);
    return out;
}
std::shared_ptr<MediaPlayer> ArcadeAudioService::lastEffectsPlayer() const {
    return core_->lastEffects;
}
QString ArcadeAudioService::cachePathFor(const QString& asset) const {
    return core_->cachePath(asset);
}

} // namespace tessaly::play
