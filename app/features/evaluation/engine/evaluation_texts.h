#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The evaluation's wording and its checks before sending. Bilingual texts follow the flag the
// caller passes (the evaluation's language), not the interface's.
namespace tessaly::evaluation {

class EvaluationSession;

// The text for a failed action against the gateway; code tests are case-sensitive.
QString evaluationActionMessage(std::optional<int> status, const std::optional<QString>& code,
                                bool af = false);
QString evaluationStorageLabel(const QString& syncStatus, bool af = false);
// English only.
QString evaluationReportMessage(std::optional<int> status);

QString evaluationSubmissionName(const EvaluationSession& session);
// At most 200 UTF-16 code units; a cut never splits a surrogate pair.
QString datedEvaluationName(const QString& sessionId, const QDateTime& startedAt,
                            const QString& studentId, const QString& studentName);

// The text for a short observation field that is too long (in code points) or not one line.
std::optional<QString> evaluationObservationError(const QString& text);

QString basicSkillsNote(const QString& fieldKey);
QStringList basicSkillsUnassessedFields(const EvaluationSession& session);
// The feedback with the notes of the unassessed fields last, once each.
QString basicSkillsFeedback(const EvaluationSession& session, const QString& feedback);

QStringList missingEvaluationSyncFields(const EvaluationSession& session);
std::optional<QString> evaluationGradeOrScoreIssue(const EvaluationSession& session,
                                                   std::optional<int> serverGrade);

} // namespace tessaly::evaluation
