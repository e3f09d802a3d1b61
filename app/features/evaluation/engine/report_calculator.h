#pragma once

#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <array>
#include <optional>

namespace tessaly::evaluation {

class EvaluationSession;

// The norm table of the report: one-minute thresholds per language and the eye-movement norms
// of each row (the row is how many thresholds the score reaches).
struct EvaluationNorms {
    static const std::array<int, 10>& thresholds(AppLanguage language);
    static const std::array<int, 11>& fixations();
    static const std::array<int, 11>& regressions();
    static const std::array<double, 11>& recognitionSpans();
    static int row(AppLanguage language, qint64 oneMinuteScore);
};

// The report of a session, calculation version 1.
EvaluationReport generateReport(const EvaluationSession& session);

// The total of the session's section of the type when it exists and is completed.
std::optional<double> _sectionScore(const EvaluationSession& session, EvaluationSectionType type);
// Absent for an absent, negative or non-finite value, and for one too large to count exactly
// (above 2^53); else rounded, halves away from zero.
std::optional<qint64> _measuredInteger(std::optional<double> value);

} // namespace tessaly::evaluation
