#pragma once

#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/report_cards/report_card_record.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::report_cards {

// A report's editable values by field key ("feedback", "current_wpm", ...), as a record keeps
// them in its reviewFields.
using ReviewFields = QMap<QString, QString>;

namespace review_keys {
inline const QString kFeedback = QStringLiteral("feedback");
inline const QString kCurrentWpm = QStringLiteral("current_wpm");
inline const QString kCurrentComprehension = QStringLiteral("current_comprehension");
inline const QString kTestLevel = QStringLiteral("test_level");
inline const QString kCurrentLevel = QStringLiteral("current_level");
inline const QString kClasses = QStringLiteral("classes");
inline const QString kSelectedEvaluation = QStringLiteral("selected_evaluation");
inline const QString kEvaluationName = QStringLiteral("evaluation_name");
} // namespace review_keys

// The learner as report management sees it. aliases always holds slug (even an empty one).
class ReportStudent {
public:
    ReportStudent() : ReportStudent(QString(), QStringLiteral("Student")) {}
    ReportStudent(QString slug, QString name, std::optional<int> currentLevel = std::nullopt,
                  QSet<QString> aliases = {}, std::optional<QString> grade = std::nullopt,
                  std::optional<QString> dateOfBirth = std::nullopt,
                  std::optional<QString> avatar = std::nullopt,
                  std::optional<QString> centreName = std::nullopt);

    // From a local learner row: "slug", else "studentNumber" (numbers as their decimal text).
    static ReportStudent fromRow(const QVariantMap& row);

    const QString& slug() const { return slug_; }
    const QString& name() const { return name_; }
    std::optional<int> currentLevel() const { return currentLevel_; }
    const QSet<QString>& aliases() const { return aliases_; }
    const std::optional<QString>& grade() const { return grade_; }
    const std::optional<QString>& dateOfBirth() const { return dateOfBirth_; }
    const std::optional<QString>& avatar() const { return avatar_; }
    const std::optional<QString>& centreName() const { return centreName_; }

    // The record is filed under one of the aliases (its studentSlug, else its studentId).
    bool owns(const ReportCardRecord& record) const;

    bool operator==(const ReportStudent&) const = default;

private:
    QString slug_;
    QString name_;
    std::optional<int> currentLevel_;
    QSet<QString> aliases_;
    std::optional<QString> grade_;
    std::optional<QString> dateOfBirth_;
    std::optional<QString> avatar_;
    std::optional<QString> centreName_;
};

// What a report is made from: a synced evaluation, a session saved on this computer, or both.
struct ReportSource {
    std::optional<evaluation::EvaluationSession> session;
    QString evaluationName;
    std::optional<evaluation::StudentEvaluation> evaluation;
    bool synced = false;

    // "remote:" and the evaluation's slug, else "local:" and the session's id.
    QString key() const;

    // grade: the evaluation's, else fallbackGrade. Without a grade or with a language other than
    // "english" or "afrikaans" the source has no session.
    static ReportSource fromCorvanta(const evaluation::StudentEvaluation& evaluation,
                                     const ReportStudent& student, const QString& backendSlug,
                                     std::optional<int> fallbackGrade);
};

enum class ManagedReportType { evaluation, reading, skills };

// "evaluation-report", "reading-report", "reading-skills-test".
QString wireValue(ManagedReportType type);
// "Evaluation Report", "Reading Report", "Reading Skills Test".
QString label(ManagedReportType type);
// The same in the language asked for.
QString label(ManagedReportType type, bool afrikaans);
// The type of a wire value (trimmed, any case); none for another text.
std::optional<ManagedReportType> reportTypeFromWire(const QString& wire);
const QList<ManagedReportType>& managedReportTypes();
// "corvanta_generate" for evaluation reports, "tessaly_generate" for the others.
QString reportSourceValue(ManagedReportType type);

// The text a local source is named by: the session's learner name (or "Saved Tessaly
// assessment"), " · " and its last change in local time as yyyy-MM-dd HH:mm:ss.
QString localSourceName(const evaluation::EvaluationSession& session);
ReportSource localSource(const evaluation::EvaluationSession& session);

// Each remote source joined with the first local session of the same remote evaluation, then the
// local sources of no listed remote evaluation.
QList<ReportSource> mergeReportSources(const QList<ReportSource>& remote,
                                       const QList<ReportSource>& local);

ReviewFields reportFields(const evaluation::EvaluationSession& session);
evaluation::EvaluationSession applyReportFields(const evaluation::EvaluationSession& session,
                                                const ReviewFields& fields);

// Why a report of the type cannot be made from the source; none when it can.
std::optional<QString> generationProblem(ManagedReportType type,
                                         const std::optional<ReportSource>& source);

std::optional<QString> reportSourceKey(const ReportCardRecord& record);

struct ReportFilter {
    std::optional<QString> sourceKey;
    std::optional<QString> term;
    std::optional<qint64> year;
};

// The newest record of the learner and type that is not archived and matches the filter.
std::optional<ReportCardRecord> latestReport(const ReportStudent& student, ManagedReportType type,
                                             const QList<ReportCardRecord>& records,
                                             const ReportFilter& filter = {});
// Newest first, one per source, term and year.
QList<ReportCardRecord> savedReports(const ReportStudent& student, ManagedReportType type,
                                     const QList<ReportCardRecord>& records,
                                     std::optional<QString> term = std::nullopt,
                                     std::optional<qint64> year = std::nullopt);
std::optional<ReportCardRecord> selectedEvaluationReport(const ReportStudent& student,
                                                         const QList<ReportCardRecord>& records);
// The record's "evaluation_name", else "Selected Corvanta evaluation" in the language asked for.
QString selectedEvaluationLabel(const ReportCardRecord& record, bool afrikaans = false);

} // namespace tessaly::report_cards
