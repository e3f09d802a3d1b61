/*
 * Counts and locates the words of a text and converts between word counts, paces and elapsed time.
 * The text functions walk one shared pattern, so a count, the spans and the word list agree for
 * the same text. The arithmetic keeps no state and guards each division by a pace or a time
 * against zero.
 */
#include "app/utils/reading_timing.h"

#include "app/core/variant_kind.h"

#include <QRegularExpression>
#include <cmath>

namespace tessaly::utils::ReadingTiming {
namespace {

constexpr double kMicrosPerMinute = 60'000'000.0;

const QRegularExpression& wordPattern() {
    // Code-point ranges only: no Unicode classes, so "ş" or "ł" split a word as they should.
    static const QRegularExpression pattern(
        QStringLiteral("[A-Za-z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u00FF0-9]+"
                       "(?:['\u2019\\-][A-Za-z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u00FF0-9]+)*"));
    return pattern;
}

} // namespace

int countWords(const QString& text) {
    int n = 0;
    auto it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

std::vector<ReadingWord> wordSpansIn(const QString& text) {
    std::vector<ReadingWord> words;
    auto it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(0), m.capturedStart(0)});
    }
    return words;
}

QStringList wordsIn(const QString& text) {
    QStringList out;
    for (const ReadingWord& w : wordSpansIn(text))
        out.append(w.text);
    return out;
}

Micros durationForWords(qint64 words, qint64 wpm) {
    if (words < 1 || wpm < 1)
        return Micros(0);
    return Micros(std::llround(double(words) * kMicrosPerMinute / double(wpm)));
}

int wordIndexAtElapsed(Micros elapsed, int wordCount, qint64 wpm) {
    if (wordCount < 1 || wpm < 1)
        return 0;
    // At 120 wpm, 1,250,000 microseconds give 2.5, so the index is 2, the third word.
    const double index = std::floor(double(wpm) * double(elapsed.count()) / kMicrosPerMinute);
    if (index <= 0)
        return 0;
    // Compared as a double before the cast, so a very long elapsed time cannot overflow int.
    if (index >= wordCount - 1)
        return wordCount - 1;
    return int(index);
}

qint64 measuredWpm(Micros elapsed, qint64 words) {
    if (words <= 0 || elapsed.count() <= 0)
        return 0;
    return std::llround(double(words) * kMicrosPerMinute / double(elapsed.count()));
}

Micros delayUntilWordDeadline(qint64 words, Micros elapsed, qint64 wpm) {
    // Three words at 200 wpm are due at 900,000 microseconds; with 400,000 elapsed, 500,000
    // remain.
    const Micros d = durationForWords(words, wpm) - elapsed;
    return d.count() <= 0 ? Micros(0) : d;
}

qint64 displaySecondsRemaining(Micros remaining) {
    if (remaining.count() <= 0)
        return 0;
    // Adding one microsecond less than a second makes the integer division round up: 1 gives 1,
    // 1,000,000 gives 1 and 1,000,001 gives 2.
    return (remaining.count() + 999'999) / 1'000'000;
}

qint64 parseWpm(const QVariant& value, qint64 fallback) {
    if (!value.isValid() || value.isNull())
        return fallback;
    double number = 0;
    if (isNumberValue(value)) {
        number = value.toDouble();
    } else {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return fallback;
    }
    // Text such as "nan" or "inf" can convert successfully, yet it has no meaningful rounded
    // value.
    if (!std::isfinite(number))
        return fallback;
    return std::llround(number);
}

} // namespace tessaly::utils::ReadingTiming
