#pragma once

namespace tessaly::play {

class ArcadeAudioService;

// The match or miss cue after a checked answer, unless the lesson's sound effects are off
// ("lesson_audio.effects" false). Started and not waited for; never raises.
void playLessonAnswerFeedback(bool correct);
void playLessonAnswerFeedback(bool correct, ArcadeAudioService& audio);

} // namespace tessaly::play
