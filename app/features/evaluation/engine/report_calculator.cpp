/*
 * Builds the evaluation report from a session: reading figures, norms looked up from the
 * one-minute score, and perception bands. generateReport takes each raw figure from the session's
 * own field first and falls back to a completed section, then _measuredInteger makes the reading
 * figures whole or drops them. The one-minute score selects a row that indexes the three norm
 * lists together, and the perception totals go to GradeMappingEngine. Figures without usable input
 * stay unset in the report.
 */
#include "app/features/evaluation/engine/report_calculator.h"

#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <cmath>

namespace tessaly::evaluation {

namespace {

// Beyond this not every whole number is a double, and speed × fixation would leave qint64.
constexpr double kLargestMeasured = 9007199254740992.0;

std::optional<double> asReal(std::optional<int> v) {
    return v ? std::optional<double>(*v) : std::nullopt;
}

std::optional<double> asReal(std::optional<qint64> v) {
    return v ? std::optional<double>(double(*v)) : std::nullopt;
}

// An absent total gives an empty band and not the band of 0, unlike FinalPointScoreEngine, which
// scores a missing total as 0.
QString band(EvaluationDomain domain, int grade, std::optional<double> total) {
    return total ? GradeMappingEngine::mapScore(domain, grade, *total) : QString();
}

} // namespace

// Ten thresholds give rows 0 to 10, which is why the norm lists have eleven entries; a threshold
// added here needs one more entry in those lists.
const std::array<int, 10>& EvaluationNorms::thresholds(AppLanguage language) {
    static constexpr std::array<int, 10> afrikaans{38, 56, 75, 88, 101, 106, 116, 123, 127, 129};
    static constexpr std::array<int, 10> english{38, 50, 70, 80, 92, 102, 115, 121, 125, 126};
    return language == AppLanguage::af ? afrikaans : english;
}

const std::array<int, 11>& EvaluationNorms::fixations() {
    static constexpr std::array<int, 11> values{224, 174, 155, 139, 129, 120,
                                                114, 109, 105, 101, 96};
    return values;
}

const std::array<int, 11>& EvaluationNorms::regressions() {
    static constexpr std::array<int, 11> values{52, 40, 35, 31, 28, 25, 23, 21, 20, 19, 18};
    return values;
}

const std::array<double, 11>& EvaluationNorms::recognitionSpans() {
    static constexpr std::array<double, 11> values{0.45, 0.57, 0.65, 0.72, 0.78, 0.83,
                                                   0.88, 0.92, 0.95, 0.99, 1.04};
    return values;
}

// Counts the thresholds reached, equality included. An English score of 85 reaches 38, 50, 70 and
// 80 and gives row 4; the same score in Afrikaans reaches 38, 56 and 75 and gives row 3.
int EvaluationNorms::row(AppLanguage language, qint64 oneMinuteScore) {
    int row = 0;
    for (int threshold : thresholds(language)) {
        if (threshold <= oneMinuteScore)
            ++row;
    }
    return row;
}

std::optional<double> _sectionScore(const EvaluationSession& session, EvaluationSectionType type) {
    const EvaluationSectionData* section = session.sections().find(type);
    if (!section || !section->completed())
        return std::nullopt;
    return section->total();
}

// The sign is tested before rounding, so -0.4 is rejected and does not become 0. The upper limit
// also keeps the conversion to qint64 in range.
std::optional<qint64> _measuredInteger(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || *value < 0.0)
        return std::nullopt;
    const double rounded = std::round(*value);
    if (rounded > kLargestMeasured)
        return std::nullopt;
    return qint64(rounded);
}

EvaluationReport generateReport(const EvaluationSession& session) {
    QList<double> readingInputs;
    if (const EvaluationSectionData* reading =
            session.sections().find(EvaluationSectionType::reading);
        reading && reading->completed())
        readingInputs = reading->inputs();

    // The fallback depends on the field being absent, not on its being usable: a negative graded
    // speed leaves the speed unset even when the reading section has an input.
    std::optional<double> rawSpeed = session.gradedReadingSpeed();
    if (!rawSpeed && !readingInputs.isEmpty())
        rawSpeed = readingInputs.at(0);
    const std::optional<qint64> speed = _measuredInteger(rawSpeed);

    std::optional<double> rawComprehension = session.comprehensionScore();
    if (!rawComprehension) {
        // The second reading input is the comprehension; with fewer than two inputs the
        // comprehension section's total stands in.
        rawComprehension = readingInputs.size() >= 2
                               ? std::optional<double>(readingInputs.at(1))
                               : _sectionScore(session, EvaluationSectionType::comprehension);
    }
    const std::optional<qint64> comprehension = _measuredInteger(rawComprehension);

    std::optional<double> rawScore = asReal(session.oneMinuteReadingScore());
    if (!rawScore)
        rawScore = _sectionScore(session, EvaluationSectionType::oneMinuteReading);
    const std::optional<qint64> score = _measuredInteger(rawScore);

    EvaluationReport report;
    report.calculationVersion = 1;
    report.speedWpm = asReal(speed);
    report.comprehension = asReal(comprehension);
    if (score) {
        const int row = EvaluationNorms::row(session.language(), *score);
        const qint64 fixation = EvaluationNorms::fixations()[size_t(row)];
        const qint64 regressions = EvaluationNorms::regressions()[size_t(row)];
        report.fixation = double(fixation);
        report.regressions = double(regressions);
        report.recognitionSpan = EvaluationNorms::recognitionSpans()[size_t(row)];
        // Row 0 stands for age 6 and row 10 for age 16.
        report.readingAge = double(row + 6);
        // A speed of 0 is still reported, but it would make p zero and the division below fail.
        if (speed && *speed >= 1) {
            // Whole-number arithmetic, so halves round up exactly: 600000 / p and speed / s,
            // both in hundredths.
            const qint64 p = *speed * fixation;
            // Adding half the divisor before dividing is what rounds. For speed 150 in row 4, p is
            // 150 × 129 = 19350, and 1219350 / 38700 gives 31, so 0.31. At the largest speed and
            // fixation 2 * p is about 4.0e18, still within qint64.
            report.durationOfFixation = double((p + 1200000) / (2 * p)) / 100.0;
            const qint64 s = fixation + regressions;
            // With the same figures s is 129 + 28 = 157, and 30157 / 314 gives 96, so 0.96.
            report.relativeEfficiency = double((200 * *speed + s) / (2 * s)) / 100.0;
        }
    }

    const int grade = session.grade();
    // A section total may carry a fraction, unlike the session's int fields; mapScore rounds it
    // later.
    auto total = [&](std::optional<int> field, EvaluationSectionType type) {
        return field ? asReal(field) : _sectionScore(session, type);
    };
    const auto form = total(session.formPerceptionTotal(), EvaluationSectionType::formPerception);
    const auto sequence = total(session.sequenceTotal(), EvaluationSectionType::sequence);
    const auto auditory = total(session.auditoryTotal(), EvaluationSectionType::auditory);
    const auto spacial =
        total(session.spacialRelationsTotal(), EvaluationSectionType::spacialRelations);
    // The bands need no one-minute score, so they are filled even when the norm figures above are
    // absent.
    report.formPerceptionBand = band(EvaluationDomain::formPerception, grade, form);
    report.sequenceBand = band(EvaluationDomain::sequence, grade, sequence);
    report.spacialRelationsBand = band(EvaluationDomain::spacialRelations, grade, spacial);
    report.auditoryBand = band(EvaluationDomain::auditory, grade, auditory);
    return report;
}

} // namespace tessaly::evaluation
