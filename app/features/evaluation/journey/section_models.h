#pragma once

#include "app/db_helper/learner_row.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_section.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// What the evaluation pages show and send, kept apart from the widgets so the rules can be
// checked without drawing anything.
namespace tessaly::evaluation {

// One chart (or auditory step) of a domain page: where its items start in the session's list.
struct SectionChart {
    QString key;   // "A".."D" for the lettered charts, "1".. for numbered ones
    int count = 0; // items (boxes) of the chart; 1 for a scored chart
    int start = 0;
    int max = 1; // the highest value one item takes
};

QList<SectionChart> formPerceptionCharts(int grade);
QList<SectionChart> sequenceCharts(int grade);
QList<SectionChart> spacialRelationsCharts(int grade);
QList<SectionChart> auditorySteps();

// The domain's total maximum for the grade group.
int formPerceptionMax(int grade);
int sequenceMax(int grade);
int spacialRelationsMax(int grade);
inline constexpr int kAuditoryMax = 36;

// A box is correct (1) or wrong (0): tapping sends 0 for a correct box and 1 for anything else.
inline int tileTapValue(int current) {
    return current == 1 ? 0 : 1;
}

// A manual total as typed: a whole number (surrounding blanks allowed), else nothing.
std::optional<int> parseManualTotal(const QString& text);
// The manual field's text for a total: empty without one, unless absent reads as 0.
QString manualTotalText(std::optional<int> total, bool absentAsZero);
// The summary's band: "-" when absent or empty.
QString summaryBand(const std::optional<QString>& band);

// The one-minute field and its siblings.
std::optional<QString> sectionWarningText(const EvaluationSectionDefinition& definition,
                                          const EvaluationSectionData& data, AppLanguage language);
std::optional<QString> sectionHintText(const EvaluationSectionDefinition& definition);
// A whole value without decimals, any other in its shortest decimal form.
QString displayValue(double value);
// A field's text as the value it reports: 0 when empty or unreadable.
double readSectionField(const QString& text, bool roundToWhole);
// The pattern a field accepts while typing.
QString sectionFieldPattern(bool roundToWhole);

// The first run of digits of a text as a whole number ("Level 12b" gives 12).
std::optional<int> firstDigits(const QString& text);
// Whole number of a trimmed text; nothing when it is not one.
std::optional<int> wholeNumber(const QString& text);

// What a new evaluation takes from the learner row.
struct LearnerProfile {
    AppLanguage language = AppLanguage::af;
    int readingLevel = 1;
    QString name;
};
LearnerProfile learnerProfile(const db::LearnerRow& row, int grade);

// The graded reading test's settings, from the learner row (none reads as empty).
struct ReadingTestSettings {
    QString story;
    QString storyLabel;
    int level = 1;
    QString mode;
    bool testMode = true;
    int wpm = 0;
};
ReadingTestSettings readingTestSettings(const std::optional<db::LearnerRow>& row,
                                        std::optional<int> sessionLevel, int grade);
// The argument map of the reading route in evaluation mode; its "student" is the row as read.
QVariantMap readingTestArguments(const QString& studentId, const std::optional<db::LearnerRow>& row,
                                 int grade, const QString& sessionId,
                                 const ReadingTestSettings& settings);

// The reading result of one evaluation rebuilt from the learner's result rows, newest first:
// the newest row with a positive speed gives the speed, the newest comprehension row the
// comprehension. Nothing without a speed.
std::optional<ReadingEvaluationResult>
readingResultFromRows(const QList<QVariantMap>& rowsNewestFirst, const QString& evaluationId,
                      int level);
// "Reading 101.0 WPM, Comprehension 70.0%".
QString readingResultMessage(const ReadingEvaluationResult& result);

} // namespace tessaly::evaluation
