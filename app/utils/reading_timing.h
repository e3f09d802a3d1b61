#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <vector>

namespace tessaly::utils {

// One word of a text: as written, and the index of its first UTF-16 code unit.
struct ReadingWord {
    QString text;
    qsizetype start = 0;

    bool operator==(const ReadingWord&) const = default;
};

// The reading-pace arithmetic of the paced and perceptual reading activities. Paces are words
// per minute; durations are microseconds. Rounding is half away from zero throughout.
namespace ReadingTiming {

using Micros = std::chrono::microseconds;

// A word is a run of ASCII or Latin-1 letters and digits; an apostrophe (either form) or a
// hyphen between two runs joins them.
int countWords(const QString& text);
std::vector<ReadingWord> wordSpansIn(const QString& text);
QStringList wordsIn(const QString& text);

// Zero when words < 1 or wpm < 1.
Micros durationForWords(qint64 words, qint64 wpm);
// The word due after `elapsed`, within 0..wordCount - 1; 0 when there are no words or no pace.
int wordIndexAtElapsed(Micros elapsed, int wordCount, qint64 wpm);
// 0 when there are no words or no time.
qint64 measuredWpm(Micros elapsed, qint64 words);
// The time left until `words` are due; never negative.
Micros delayUntilWordDeadline(qint64 words, Micros elapsed, qint64 wpm);
// Whole seconds, rounded up; 0 when nothing remains.
qint64 displaySecondsRemaining(Micros remaining);
// A stored pace: a number rounded, else its trimmed text read as a decimal number and rounded;
// the fallback when absent, unreadable or not finite.
qint64 parseWpm(const QVariant& value, qint64 fallback);

} // namespace ReadingTiming
} // namespace tessaly::utils
