/*
 * Plays a short cue for a right or wrong answer as a detached task, so the caller goes on at once
 * and a failing cue ends in the debug log.
 */
#include "app/features/play/lesson_feedback.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/features/play/arcade_audio_service.h"

namespace tessaly::play {

namespace {

QCoro::Task<void> cue(bool correct, ArcadeAudioService* audio) {
    try {
        // Just an explicit false silences the cue; a preference without a value lets it play.
        if (Preferences::instance().getBool(QStringLiteral("lesson_audio.effects")) ==
            std::optional(false))
            co_return;
        auto play =
            audio->playMemoryCue(correct ? QStringLiteral("match") : QStringLiteral("miss"));
        co_await std::move(play);
    } catch (...) {
        debugLog(QStringLiteral("Lesson feedback unavailable: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace

void playLessonAnswerFeedback(bool correct, ArcadeAudioService& audio) {
    // The task holds a bare pointer, so the service must outlive the cue.
    async::detach(QStringLiteral("lesson.answerCue"), cue(correct, &audio));
}

void playLessonAnswerFeedback(bool correct) {
    playLessonAnswerFeedback(correct, ArcadeAudioService::instance());
}

} // namespace tessaly::play
