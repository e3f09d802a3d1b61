/*
 * Works out the tested, current and progress figures of one reading report and merges the fields
 * typed by hand. A current figure comes from the first source that has one: the progress record,
 * the session's saved info, then, if the flag allows it, the tested result. The progress getters
 * subtract tested from current, and the static formatters turn such a difference into text. Manual
 * fields take a separate path, in which manualKeys decides what may be edited and
 * updatedManualValues returns a new map, leaving the session as it is.
 */
#include "app/features/report_cards/reading_report_info.h"

#include <cmath>
#include <limits>

namespace tessaly::report_cards {

namespace {

// The limit is tested before rounding and still keeps the cast in range: 2147483646.7 passes and
// becomes 2147483647. NaN and infinity give no value.
std::optional<int> rounded(std::optional<double> value) {
    if (!value || !std::isfinite(*value) ||
        std::abs(*value) >= double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(std::round(*value));
}

// A negative operand counts as missing. Current 180 and tested 150 give 30; current 140 gives -10.
std::optional<int> difference(std::optional<int> current, std::optional<int> tested) {
    if (!current || !tested || *current < 0 || *tested < 0)
        return std::nullopt;
    return *current - *tested;
}

} // namespace

// scores_ reads the session_ member because the session parameter has been moved from by then, so
// the class must declare session_ before scores_.
ReadingReportInfo::ReadingReportInfo(evaluation::EvaluationSession session,
                                     std::optional<ReadingReportProgress> progress,
                                     bool useTestedWhenCurrentMissing)
    : session_(std::move(session)), progress_(std::move(progress)),
      useTestedWhenCurrentMissing_(useTestedWhenCurrentMissing),
      scores_(evaluation::FinalPointScoreEngine::fromSession(session_)) {}

const QStringList& ReadingReportInfo::manualKeys() {
    static const QStringList keys{
        QStringLiteral("aim_reading_speed"), QStringLiteral("aim_comprehension"),
        QStringLiteral("aim_level"),         QStringLiteral("position_1"),
        QStringLiteral("position_2"),        QStringLiteral("position_3"),
        QStringLiteral("position_4"),        QStringLiteral("perception_1"),
        QStringLiteral("perception_2"),      QStringLiteral("perception_3"),
        QStringLiteral("perception_4"),      QStringLiteral("sequence_1"),
        QStringLiteral("sequence_2"),        QStringLiteral("sequence_3"),
        QStringLiteral("sequence_4"),        QStringLiteral("auditory_1"),
        QStringLiteral("auditory_2"),        QStringLiteral("auditory_3"),
        QStringLiteral("auditory_4"),
    };
    return keys;
}

std::optional<int> ReadingReportInfo::testedReadingSpeed() const {
    return rounded(session_.gradedReadingSpeed());
}

std::optional<int> ReadingReportInfo::testedComprehension() const {
    return rounded(session_.comprehensionScore());
}

std::optional<int> ReadingReportInfo::currentReadingSpeed() const {
    if (progress_ && progress_->latestReadingSpeed)
        return progress_->latestReadingSpeed;
    if (session_.infoCurrentReadingSpeed())
        return session_.infoCurrentReadingSpeed();
    // With this fallback both operands of the progress are the same, so a tested speed of 150
    // gives progress 0 instead of none.
    if (useTestedWhenCurrentMissing_)
        return testedReadingSpeed();
    return std::nullopt;
}

std::optional<int> ReadingReportInfo::currentComprehension() const {
    if (progress_ && progress_->latestComprehension)
        return progress_->latestComprehension;
    if (session_.infoCurrentComprehension())
        return rounded(session_.infoCurrentComprehension());
    if (useTestedWhenCurrentMissing_)
        return testedComprehension();
    return std::nullopt;
}

std::optional<int> ReadingReportInfo::testedLevel() const {
    return session_.readingLevelUsed() ? session_.readingLevelUsed() : session_.infoTestLevel();
}

// onlineLevel goes before latestLevel, so 7 and 6 give 7.
std::optional<int> ReadingReportInfo::currentLevel() const {
    if (progress_ && progress_->onlineLevel)
        return progress_->onlineLevel;
    if (progress_ && progress_->latestLevel)
        return progress_->latestLevel;
    if (session_.infoCurrentLevel())
        return session_.infoCurrentLevel();
    if (useTestedWhenCurrentMissing_)
        return testedLevel();
    return std::nullopt;
}

std::optional<int> ReadingReportInfo::progressReadingSpeed() const {
    return difference(currentReadingSpeed(), testedReadingSpeed());
}

std::optional<int> ReadingReportInfo::progressComprehension() const {
    return difference(currentComprehension(), testedComprehension());
}

std::optional<int> ReadingReportInfo::progressLevel() const {
    return difference(currentLevel(), testedLevel());
}

QString ReadingReportInfo::levelProgressLabel() const {
    return formatLevelProgress(progressLevel());
}

// Each manual key gets an entry, empty where the session has none.
evaluation::TextMap ReadingReportInfo::manualValues() const {
    evaluation::TextMap values;
    for (const QString& key : manualKeys())
        values = values.with(key, session_.infoExtras().value(key).value_or(QString()));
    return values;
}

evaluation::TextMap
ReadingReportInfo::updatedManualValues(const evaluation::TextMap& edited) const {
    evaluation::TextMap out;
    for (const auto& [key, value] : session_.infoExtras()) {
        // A key missing from edited keeps its saved value, while one present with blank text is
        // dropped. Saved position_1=x with edited position_1 blank and position_2=y leaves just
        // position_2=y.
        if (!manualKeys().contains(key) || !edited.contains(key)) {
            out = out.with(key, value);
            continue;
        }
        const QString text = edited.value(key)->trimmed();
        if (!text.isEmpty())
            out = out.with(key, text);
    }
    // Manual keys typed for the first time come after the ones already there.
    for (const QString& key : manualKeys()) {
        if (session_.infoExtras().contains(key) || !edited.contains(key))
            continue;
        const QString text = edited.value(key)->trimmed();
        if (!text.isEmpty())
            out = out.with(key, text);
    }
    return out;
}

// max is compared with the typed value, before rounding: with max 100, 99.6 gives 100 but 100.2 is
// refused. An empty max sets no limit.
std::optional<int> ReadingReportInfo::parseCurrent(const QString& text, std::optional<int> max) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || (max && value > *max))
        return std::nullopt;
    return rounded(value);
}

// 5 gives +5, 0 gives 0 and -3 gives -3, each followed by the suffix; no value gives an empty
// string.
QString ReadingReportInfo::formatProgress(std::optional<int> value, const QString& suffix) {
    if (!value)
        return {};
    return (*value >= 1 ? QStringLiteral("+") : QString()) + QString::number(*value) + suffix;
}

QString ReadingReportInfo::formatLevelProgress(std::optional<int> value) {
    const bool one = value && (*value == 1 || *value == -1);
    return formatProgress(value, one ? QStringLiteral(" level") : QStringLiteral(" levels"));
}

} // namespace tessaly::report_cards
