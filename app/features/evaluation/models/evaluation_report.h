#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::evaluation {

// The calculated report of a session, a value record.
struct EvaluationReport {
    std::optional<double> fixation;
    std::optional<double> regressions;
    std::optional<double> recognitionSpan;
    std::optional<double> durationOfFixation;
    std::optional<double> speedWpm;
    std::optional<double> comprehension;
    std::optional<double> relativeEfficiency;
    std::optional<double> readingAge;
    int calculationVersion = 0;
    QString formPerceptionBand;
    QString sequenceBand;
    QString spacialRelationsBand;
    QString auditoryBand;

    // Absent reals are left out; the version and the four bands are always written.
    Json toJson() const;
    static EvaluationReport fromJson(const Json& json);

    friend bool operator==(const EvaluationReport&, const EvaluationReport&) = default;
};

// What the graded reading test hands back to the journey.
struct ReadingEvaluationResult {
    double speedWpm = 0.0;
    double comprehensionPercentage = 0.0;
    int levelUsed = 1;

    Json toJson() const;
    static ReadingEvaluationResult fromJson(const Json& json);

    friend bool operator==(const ReadingEvaluationResult&,
                           const ReadingEvaluationResult&) = default;
};

// A figure of a result row: a number, or a text that reads as one; nothing else counts.
std::optional<double> resultFigure(const QVariant& value);

// The newest reading speed (above 0) and comprehension score among result rows, of one session
// when one is given.
struct ReadingFigures {
    std::optional<double> speedWpm;
    std::optional<double> comprehension;
};
ReadingFigures readingFiguresFromRows(const QList<QVariantMap>& rowsNewestFirst,
                                      const std::optional<QString>& sessionId);

// The confirmed choice of a remote evaluation that a new publish replaces.
struct EvaluationReplacement {
    QString evaluationSlug;
    QString expectedFingerprint;
    QString confirmationId;

    Json toJson() const;

    friend bool operator==(const EvaluationReplacement&, const EvaluationReplacement&) = default;
};

} // namespace tessaly::evaluation
