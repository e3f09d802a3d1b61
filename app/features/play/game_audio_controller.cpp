/*
 * Turns a screen's switches, its active state and its closing into start and stop calls for music,
 * and decides which cues go through. Each change is written to the shared Core first, then a step
 * is queued on one serial chain. The step reads Core when it runs, not when it was queued, so its
 * choice follows the latest state. Nothing starts until load() has read the preferences, and
 * closing is final: no method clears the closed flag.
 */
#include "app/features/play/game_audio_controller.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/preferences.h"
#include "app/core/serial_work.h"

namespace tessaly::play {

// Shared with the queued music steps, which may outlive the controller.
struct GameAudioController::Core {
    CueAction playCue;
    Action startMusic;
    Action stopMusic;
    std::shared_ptr<Preferences> preferences;
    bool defaultMusicEnabled = true;
    async::SerialWork musicChain;
    std::shared_ptr<async::Gate> closeDone;
    bool loaded = false;
    bool musicOn = true;
    bool effectsOn = true;
    bool active = true;
    bool closed = false;

    // All four must hold for music to start. Since loaded begins false, a step queued before
    // load(), for instance by setActive(false), runs the stop action.
    bool shouldPlay() const { return !closed && loaded && active && musicOn; }
};

namespace {

// The decision is taken when the step's turn comes, so a burst of changes ends in the last one.
QCoro::Task<void> musicStep(std::shared_ptr<GameAudioController::Core> core) {
    // The by-value core keeps the state and its actions alive while this step is suspended, even
    // after the controller is destroyed.
    if (core->shouldPlay()) {
        auto start = core->startMusic();
        co_await std::move(start);
    } else {
        auto stop = core->stopMusic();
        co_await std::move(stop);
    }
}

// Holds its own reference to the gate, so a caller can go on waiting after the controller is
// destroyed.
QCoro::Task<void> waitGate(std::shared_ptr<async::Gate> gate) {
    co_await gate->wait();
}

QCoro::Task<void> openWhenDone(QCoro::Task<void> sync, std::shared_ptr<async::Gate> gate) {
    try {
        co_await std::move(sync);
    } catch (...) {
        // The gate opens on failure too, otherwise everyone waiting on close() would hang. The
        // error goes on to the detached task, so those waiters are released without seeing it.
        gate->open();
        throw;
    }
    gate->open();
}

} // namespace

GameAudioController::GameAudioController(CueAction playCue, Action startMusic, QString settingsKey,
                                         Action stopMusic, std::shared_ptr<Preferences> preferences,
                                         bool defaultMusicEnabled, QObject* parent)
    : QObject(parent), key_(std::move(settingsKey)), core_(std::make_shared<Core>()) {
    // Checked before the moves below, because a moved-from action or pointer could no longer be
    // tested reliably.
    if (!playCue || !startMusic || !stopMusic || !preferences)
        throw std::invalid_argument("GameAudioController needs its actions and preferences");
    core_->playCue = std::move(playCue);
    core_->startMusic = std::move(startMusic);
    core_->stopMusic = std::move(stopMusic);
    core_->preferences = std::move(preferences);
    core_->defaultMusicEnabled = defaultMusicEnabled;
}

// The owning screen calls dispose() as it closes; the actions it gave may not outlive it, so
// nothing more is queued here.
GameAudioController::~GameAudioController() = default;

bool GameAudioController::musicOn() const {
    return core_->musicOn;
}
bool GameAudioController::effectsOn() const {
    return core_->effectsOn;
}
bool GameAudioController::loaded() const {
    return core_->loaded;
}
bool GameAudioController::closed() const {
    return core_->closed;
}

QCoro::Task<void> GameAudioController::syncMusic() {
    auto core = core_;
    return core->musicChain.run([core] { return musicStep(core); });
}

QCoro::Task<void> GameAudioController::load() {
    if (core_->closed)
        co_return;
    const Preferences& prefs = *core_->preferences;
    // A switch that was never stored falls back to a default: the constructor's value for music,
    // on for effects.
    core_->musicOn =
        prefs.getBool(key_ + QStringLiteral(".music")).value_or(core_->defaultMusicEnabled);
    core_->effectsOn = prefs.getBool(key_ + QStringLiteral(".effects")).value_or(true);
    core_->loaded = true;
    Q_EMIT changed();
    auto sync = syncMusic();
    co_await std::move(sync);
}

QCoro::Task<void> GameAudioController::setActive(bool active) {
    // Setting the same state again queues nothing, so the music action isn't run a second time.
    if (core_->closed || core_->active == active)
        co_return;
    core_->active = active;
    auto sync = syncMusic();
    co_await std::move(sync);
}

void GameAudioController::cue(const QString& name) {
    const Core& c = *core_;
    // A cue that arrives while blocked is dropped, not kept for later. Cues bypass the music chain
    // and so don't wait for a start or stop in progress.
    if (!c.loaded || !c.effectsOn || !c.active || c.closed)
        return;
    async::detach(QStringLiteral("audio.cue"), c.playCue(name));
}

QCoro::Task<void> GameAudioController::toggleMusic() {
    if (!core_->loaded || core_->closed)
        co_return;
    core_->musicOn = !core_->musicOn;
    Q_EMIT changed();
    // key_ is used before the first co_await, and nothing after it touches the controller, which
    // may be gone by then.
    auto write = core_->preferences->setBool(key_ + QStringLiteral(".music"), core_->musicOn);
    auto sync = syncMusic();
    co_await std::move(sync);
    co_await std::move(write);
}

QCoro::Task<void> GameAudioController::toggleEffects() {
    if (!core_->loaded || core_->closed)
        co_return;
    core_->effectsOn = !core_->effectsOn;
    Q_EMIT changed();
    auto write = core_->preferences->setBool(key_ + QStringLiteral(".effects"), core_->effectsOn);
    co_await std::move(write);
}

QCoro::Task<void> GameAudioController::close() {
    // Set before the stop is queued, so an earlier step still waiting for its turn also chooses to
    // stop. Later calls find the gate and wait on it instead of queueing another stop.
    core_->closed = true;
    if (!core_->closeDone) {
        core_->closeDone = std::make_shared<async::Gate>();
        async::detach(QStringLiteral("audio.close"), openWhenDone(syncMusic(), core_->closeDone));
    }
    return waitGate(core_->closeDone);
}

void GameAudioController::dispose() {
    async::detach(QStringLiteral("audio.close"), close());
    // Drops every connection to this object's signals, so receivers hear no further changed().
    disconnect();
}

} // namespace tessaly::play
