/*
 * Holds one run-wide on/off state for the interface click, plays the click while it is on, and
 * stores the choice in the preferences. The stored value is read once, before any write, and a
 * missing value means off. The in-memory state changes only after a successful write, and
 * listeners hear only of real changes.
 */
#include "app/features/family_home/parent_feedback.h"

#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/features/play/arcade_audio_service.h"

#include <memory>

namespace tessaly::family {

namespace {

// An empty play or stop cue means the factory audio is used.
struct FeedbackState {
    bool enabled = false;
    bool loaded = false;
    ParentFeedbackCue play;
    ParentFeedbackCue stop;
    std::shared_ptr<play::ArcadeAudioService> audio;
};

FeedbackState& feedbackState() {
    static FeedbackState state;
    return state;
}

// Made on first use and then kept, so the stop reaches the same service that played the press.
std::shared_ptr<play::ArcadeAudioService> feedbackAudio() {
    FeedbackState& state = feedbackState();
    if (!state.audio)
        state.audio = play::ArcadeAudioService::forGame();
    return state.audio;
}

QCoro::Task<void> playPressCue() {
    const std::shared_ptr<play::ArcadeAudioService> audio = feedbackAudio();
    auto cue = audio->playFactoryCue(QStringLiteral("press"), 18);
    co_await std::move(cue);
}

QCoro::Task<void> stopFeedbackAudio() {
    const std::shared_ptr<play::ArcadeAudioService> audio = feedbackAudio();
    auto stop = audio->stopFactoryAudio();
    co_await std::move(stop);
}

void setFeedbackEnabled(bool on) {
    FeedbackState& state = feedbackState();
    if (state.enabled == on)
        return;
    // Set before the signal, so a listener that asks enabled() gets the new value.
    state.enabled = on;
    Q_EMIT ParentFeedback::notifier().enabledChanged(on);
}

} // namespace

ParentFeedback& ParentFeedback::notifier() {
    static ParentFeedback feedback;
    return feedback;
}

bool ParentFeedback::enabled() {
    return feedbackState().enabled;
}

QCoro::Task<void> ParentFeedback::tap() {
    if (!feedbackState().enabled)
        co_return;
    try {
        // The copy keeps the callable and its captures alive while its coroutine waits, even if
        // the cues are replaced meanwhile.
        const ParentFeedbackCue play = feedbackState().play;
        auto cue = play ? play() : playPressCue();
        co_await std::move(cue);
    } catch (...) {
    }
}

QCoro::Task<void> ParentFeedback::load() {
    FeedbackState& state = feedbackState();
    if (state.loaded)
        co_return;
    // The read is synchronous: no second read can start while this one runs.
    const std::optional<bool> stored = Preferences::instance().getBool(kPreference);
    // Set only after the read returned; a read that throws leaves it false, so the next call reads
    // again.
    state.loaded = true;
    setFeedbackEnabled(stored.value_or(false));
}

QCoro::Task<void> ParentFeedback::setEnabled(bool on) {
    auto read = load();
    // Reading first marks the state as loaded, so a later load() cannot run over the new choice.
    co_await std::move(read);
    auto write = Preferences::instance().setBool(kPreference, on);
    const bool written = co_await std::move(write);
    if (!written)
        throw TessalyException(QStringLiteral("The sound preference could not be saved."));
    setFeedbackEnabled(on);
    // Sounds are already off here, so a tap during the stop plays nothing.
    if (!on) {
        const ParentFeedbackCue stop = feedbackState().stop;
        auto halt = stop ? stop() : stopFeedbackAudio();
        co_await std::move(halt);
    }
}

void ParentFeedback::setCuesForTests(ParentFeedbackCue play, ParentFeedbackCue stop) {
    feedbackState().play = std::move(play);
    feedbackState().stop = std::move(stop);
}

// Emits no enabledChanged and leaves the stored preference alone.
void ParentFeedback::resetForTests() {
    FeedbackState& state = feedbackState();
    state.enabled = false;
    state.loaded = false;
    state.play = {};
    state.stop = {};
    state.audio.reset();
}

} // namespace tessaly::family
