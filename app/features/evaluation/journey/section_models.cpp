/*
 * Prepares what the section pages show and turns what they receive back into values. The chart
 * functions lay the engines' layouts over one flat input list, giving each chart its start index.
 * The text functions parse fields, totals and hints, and the learner functions read a database row
 * to choose the reading test's story, level, mode and speed. Missing columns come through rowText
 * as empty text, which is what triggers the fallbacks.
 */
#include "app/features/evaluation/journey/section_models.h"

#include "app/db_helper/student_rows.h"
#include "app/features/evaluation/engine/section_engines.h"
#include "app/features/evaluation/journey/evaluation_screens_copy.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tessaly::evaluation {
namespace {

const char* const kLetters[] = {"A", "B", "C", "D"};

// A column's text; empty without a row, for an absent column and for NULL.
QString rowText(const std::optional<db::LearnerRow>& row,
                db::Given<QString> db::LearnerRow::*column) {
    return row ? db::LearnerRow::text((*row).*column) : QString();
}

} // namespace

// Each chart gets a label, an item count, the index of its first item and the maximum per item.
// For a senior grade the charts start at 0, 1, 5 and 9 and cover 12 items, the length of
// FormPerceptionEngine::chartMaxes; a mismatch would tie boxes to the wrong inputs.
QList<SectionChart> formPerceptionCharts(int grade) {
    const FormPerceptionLayout l = FormPerceptionEngine::layoutForGrade(grade);
    QList<SectionChart> charts;
    int start = 0;
    const int counts[] = {l.chartA, l.chartB, l.chartC, l.chartD};
    for (int i = 0; i < 4; ++i) {
        if (counts[i] == 0)
            continue;
        charts.append({QString::fromLatin1(kLetters[i]), counts[i], start, i == 0 ? 10 : 1});
        start += counts[i];
    }
    return charts;
}

QList<SectionChart> sequenceCharts(int grade) {
    const SequenceLayout l = SequenceEngine::layoutForGrade(grade);
    // The charts present have one item each, so start is also the chart's position in this list.
    const QList<int> maxes = SequenceEngine::chartMaxes(grade);
    QList<SectionChart> charts;
    int start = 0;
    const int counts[] = {l.chartA, l.chartB, l.chartC, l.chartD};
    for (int i = 0; i < 4; ++i) {
        if (counts[i] == 0)
            continue;
        // Chips never go past 10, and a chart the engine gives no maximum offers all of them.
        const int max = start < maxes.size() ? std::min(maxes[start], 10) : 10;
        charts.append({QString::fromLatin1(kLetters[i]), counts[i], start, max});
        start += counts[i];
    }
    return charts;
}

// Charts are numbered from 1, not lettered. A senior grade gives lengths 5, 5 and 6 starting at 0,
// 5 and 10.
QList<SectionChart> spacialRelationsCharts(int grade) {
    QList<SectionChart> charts;
    int start = 0;
    int number = 1;
    for (int count : SpacialRelationsEngine::chartLengths(grade)) {
        if (count == 0)
            continue;
        charts.append({QString::number(number++), count, start, 1});
        start += count;
    }
    return charts;
}

QList<SectionChart> auditorySteps() {
    QList<SectionChart> steps;
    int index = 0;
    for (const AuditoryStep& step : AuditoryEngine::steps()) {
        steps.append({QString::fromUtf8(step.label), 1, index, step.max});
        ++index;
    }
    return steps;
}

// These three totals repeat the sums of the engines' maximums, such as 10 + 4 + 4 + 3 = 21, and
// must change together with them.
int formPerceptionMax(int grade) {
    return isSeniorGrade(grade) ? 21 : 14;
}
int sequenceMax(int grade) {
    return isSeniorGrade(grade) ? 24 : 10;
}
int spacialRelationsMax(int grade) {
    return isSeniorGrade(grade) ? 16 : 10;
}

// No range is applied: "99" gives 99, while "7.5" and an empty text give no total.
std::optional<int> parseManualTotal(const QString& text) {
    return wholeNumber(text);
}

QString manualTotalText(std::optional<int> total, bool absentAsZero) {
    if (!total)
        return absentAsZero ? QStringLiteral("0") : QString();
    return QString::number(*total);
}

QString summaryBand(const std::optional<QString>& band) {
    return band && !band->isEmpty() ? *band : QStringLiteral("-");
}

// Looks at the first input alone and needs both expected limits; a value equal to a limit gives no
// warning. The comparison uses the exact limits, and rounding affects just the numbers in the
// text.
std::optional<QString> sectionWarningText(const EvaluationSectionDefinition& definition,
                                          const EvaluationSectionData& data, AppLanguage language) {
    if (!definition.expectedMin || !definition.expectedMax || data.inputs().isEmpty())
        return std::nullopt;
    const double first = data.inputs().first();
    if (first >= *definition.expectedMin && first <= *definition.expectedMax)
        return std::nullopt;
    return evaluationText(evaluation_copy::section(), "warning", language)
        .replace(QStringLiteral("{min}"),
                 QString::number(qint64(std::llround(*definition.expectedMin))))
        .replace(QStringLiteral("{max}"),
                 QString::number(qint64(std::llround(*definition.expectedMax))));
}

std::optional<QString> sectionHintText(const EvaluationSectionDefinition& definition) {
    if (!definition.minValue || !definition.maxValue)
        return std::nullopt;
    return QString::number(qint64(std::llround(*definition.minValue))) + u'-' +
           QString::number(qint64(std::llround(*definition.maxValue)));
}

// Whole values lose their decimal point, so 7.0 shows as "7"; others use the fewest digits that
// read back as the same number, so 7.5 shows as "7.5".
QString displayValue(double value) {
    if (std::isfinite(value) && value == std::round(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Unreadable text counts as 0. With roundToWhole the text must already be whole: "7.5" gives 0,
// not 8, and sectionFieldPattern allows no point in that mode.
double readSectionField(const QString& text, bool roundToWhole) {
    const QString t = text.trimmed();
    bool ok = false;
    if (roundToWhole) {
        const int v = t.toInt(&ok);
        return ok ? double(v) : 0.0;
    }
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString sectionFieldPattern(bool roundToWhole) {
    // Empty text and a trailing point must match, or the user could not clear the field or type
    // "7." on the way to "7.5".
    return roundToWhole ? QStringLiteral("^\\d*$") : QStringLiteral("^\\d*\\.?\\d*$");
}

// Takes the first run of digits wherever it stands: "Level 12b" gives 12, and a minus sign is
// ignored. A run too large for int gives nothing.
std::optional<int> firstDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = m.captured().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Unlike firstDigits, the whole trimmed text must be a number, and a sign counts.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

LearnerProfile learnerProfile(const db::LearnerRow& row, int grade) {
    const std::optional<db::LearnerRow> r(row);
    LearnerProfile p;
    // The level is not limited here, whereas readingTestSettings brings it into 1 to 13.
    p.readingLevel = firstDigits(rowText(r, &db::LearnerRow::onlineLevel)).value_or(grade);
    p.name = rowText(r, &db::LearnerRow::name);
    QString language = rowText(r, &db::LearnerRow::learningLanguage);
    if (language.isEmpty())
        language = rowText(r, &db::LearnerRow::onlineLanguage);
    p.language = AppLanguageX::fromRaw(language);
    return p;
}

ReadingTestSettings readingTestSettings(const std::optional<db::LearnerRow>& row,
                                        std::optional<int> sessionLevel, int grade) {
    ReadingTestSettings s;
    const QString story = rowText(row, &db::LearnerRow::onlineStory).trimmed();
    if (!story.isEmpty()) {
        const QString normal = db::normalizeStorySlug(story);
        // A story that normalizes to nothing keeps its trimmed text, so it is not lost.
        s.story = normal.isEmpty() ? story : normal;
    }
    const QString label = rowText(row, &db::LearnerRow::onlineStoryLabel).trimmed();
    // Relies on s.story being settled above, since it doubles as the label when the row has none.
    s.storyLabel = label.isEmpty() ? s.story : label;
    // The row's level comes first, then the session's, then the grade. The limits apply
    // afterwards, so a grade of 0 with no other level becomes 1, and a row level of 15 becomes 13.
    const int level = firstDigits(rowText(row, &db::LearnerRow::onlineLevel))
                          .value_or(sessionLevel.value_or(grade));
    s.level = std::clamp(level, 1, 13);
    const QString method = rowText(row, &db::LearnerRow::onlineReadingMethod).trimmed().toLower();
    // Only the beginning of the method counts, in any letter case; an empty or different method
    // means "full".
    s.mode = method.startsWith(QStringLiteral("word"))   ? QStringLiteral("word")
             : method.startsWith(QStringLiteral("line")) ? QStringLiteral("line")
                                                         : QStringLiteral("full");
    const std::optional<int> online =
        wholeNumber(rowText(row, &db::LearnerRow::onlineReadingSpeed));
    // The online speed alone decides the mode; a tested speed without it still leaves test mode on
    // and s.wpm at its default.
    s.testMode = !(online && *online > 0);
    if (!s.testMode) {
        const std::optional<int> tested =
            wholeNumber(rowText(row, &db::LearnerRow::testedReadingSpeed));
        // Outside test mode a positive tested speed wins: online 120 with tested 95 gives 95, and
        // with tested 0 gives 120.
        s.wpm = tested && *tested > 0 ? *tested : *online;
    }
    return s;
}

QVariantMap readingTestArguments(const QString& studentId, const std::optional<db::LearnerRow>& row,
                                 int grade, const QString& sessionId,
                                 const ReadingTestSettings& settings) {
    // The language goes out as the row's raw text, not as an AppLanguage as in learnerProfile,
    // with "eng" when both columns are empty.
    QString language = rowText(row, &db::LearnerRow::learningLanguage);
    if (language.isEmpty())
        language = rowText(row, &db::LearnerRow::onlineLanguage);
    if (language.isEmpty())
        language = QStringLiteral("eng");
    // The id and the speed are each sent under two keys, which must keep equal values; level
    // travels as text, grade as a number.
    return {
        {QStringLiteral("studentId"), studentId},
        {QStringLiteral("student_slug"), studentId},
        {QStringLiteral("student"), row ? QVariant(row->toRow()) : QVariant()},
        {QStringLiteral("grade"), grade},
        {QStringLiteral("level"), QString::number(settings.level)},
        {QStringLiteral("isEvaluation"), true},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("story"), settings.story},
        {QStringLiteral("storyLabel"), settings.storyLabel},
        {QStringLiteral("language"), language},
        {QStringLiteral("mode"), settings.mode},
        {QStringLiteral("readingWpm"), settings.wpm},
        {QStringLiteral("wpm"), settings.wpm},
    };
}

std::optional<ReadingEvaluationResult>
readingResultFromRows(const QList<QVariantMap>& rowsNewestFirst, const QString& evaluationId,
                      int level) {
    const ReadingFigures figures = readingFiguresFromRows(rowsNewestFirst, evaluationId);
    // Without a speed there is no result, but a missing comprehension becomes 0.0 and then looks
    // the same as a measured 0.
    if (!figures.speedWpm)
        return std::nullopt;
    ReadingEvaluationResult result;
    result.speedWpm = *figures.speedWpm;
    result.comprehensionPercentage = figures.comprehension.value_or(0.0);
    result.levelUsed = level;
    return result;
}

QString readingResultMessage(const ReadingEvaluationResult& result) {
    // Both values are filled in one arg call, and the last % stays as a percent sign: 120 and 85
    // give "Reading 120.0 WPM, Comprehension 85.0%".
    return QStringLiteral("Reading %1 WPM, Comprehension %2%")
        .arg(QString::number(result.speedWpm, 'f', 1),
             QString::number(result.comprehensionPercentage, 'f', 1));
}

} // namespace tessaly::evaluation
