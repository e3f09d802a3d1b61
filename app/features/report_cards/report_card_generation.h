#pragma once

#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::report_cards {

class ReportCardRepository;
class TessalyReadingReportService;
class TessalyReadingSkillsTestService;

inline const QString kGeneratorAccountChanged =
    QStringLiteral("The active account changed. Reopen reports from the current Centre.");
inline const QString kGeneratorLearnerChanged =
    QStringLiteral("The selected student changed. Reopen the report.");
inline const QString kGeneratorNoEvaluations = QStringLiteral(
    "No evaluations available. Sync a Corvanta evaluation or save a Tessaly assessment first.");
inline const QString kGeneratorStageRemote = QStringLiteral("Load Corvanta evaluations");
inline const QString kGeneratorStageLocal = QStringLiteral("Load saved assessments");
inline const QString kGeneratorStageReading = QStringLiteral("Generate Reading Report");
inline const QString kGeneratorStageSkills = QStringLiteral("Generate Reading Skills Test");
inline const QString kGeneratedSource = QStringLiteral("tessaly_generate");

// What the create dialog hands back.
struct ReportCardDraftInput {
    QString title; // trimmed, never empty
    std::optional<QString> term;
    std::optional<int> year;
    bool approveAndShare = false;
    QString reportType;
    QString source = kGeneratedSource;
};

// The dialog's texts as a draft: none while the trimmed title is empty; a year that does not
// read as a whole number is left out.
std::optional<ReportCardDraftInput> reportCardDraftInput(const QString& reportType,
                                                         const QString& title, const QString& term,
                                                         const QString& year, bool approveAndShare);

// The centre a report names: the centre row's "name", then its "franchise_name", then the
// learner's "franchise_name", "centre_name" and "institution_name", then the login session's.
QString generatorCentreName(const std::optional<QVariantMap>& franchise,
                            const std::optional<QVariantMap>& learner,
                            const QString& sessionCentreName);

// The learner as generation and the review dialog see it: grade from "school_grade", else
// "online_level"; no current level.
ReportStudent generatorStudent(const QString& slug, const QString& displayName,
                               const std::optional<QVariantMap>& learner,
                               std::optional<QString> avatar, const QString& centreName);

// The evaluations a report can be made from, by session id in the order listed.
class GeneratorSources {
public:
    void clear();
    void put(const QString& sessionId, ReportSource source);
    const ReportSource* find(const QString& sessionId) const;
    bool remote(const QString& sessionId) const;
    QList<evaluation::EvaluationSession> sessions() const;
    bool isEmpty() const { return ids_.isEmpty(); }

private:
    QStringList ids_;
    QHash<QString, ReportSource> byId_;
};

struct GeneratorListingLinks {
    // Throws kGeneratorAccountChanged once the account or centre changed.
    std::function<void()> check;
    // The screen is still shown for the learner the listing started for.
    std::function<bool()> stillFor;
    // Empty functions list nothing.
    std::function<QCoro::Task<QList<ReportSource>>(ReportStudent)> remote;
    std::function<QCoro::Task<QList<ReportSource>>(ReportStudent)> local;
    // The learner's report records as the screen shows them now.
    std::function<QList<ReportCardRecord>()> records;
};

struct GeneratorListing {
    GeneratorSources sources;
    std::optional<QString> message;
    // The listing ended early (screen gone, other learner, changed account): show nothing.
    bool dropped = false;
};

// Remote sources, then local ones, merged; each session completed from the newest reading report
// made from it. Never throws: failures become the message.
QCoro::Task<GeneratorListing> listGeneratorSources(ReportStudent student,
                                                   GeneratorListingLinks links);

// The picker row of a session: title and subtitle.
struct GeneratorPickRow {
    QString title;
    QString subtitle;
};
struct GeneratorPickTexts {
    QString synced = QStringLiteral("Synced with Corvanta");
    QString basic = QStringLiteral("Basic Skills");
    QString scientific = QStringLiteral("Scientific");
    QString missing = QStringLiteral(" • missing description");
};
GeneratorPickRow generatorPickRow(const evaluation::EvaluationSession& session,
                                  const ReportSource* source, const QString& learnerSlug,
                                  const GeneratorPickTexts& texts = {});
// Newest change first; equal times keep their order.
QList<evaluation::EvaluationSession> generatorPickOrder(QList<evaluation::EvaluationSession> s);

// Where a generated PDF is stored.
struct GeneratedReportStore {
    std::shared_ptr<ReportCardRepository> repository;
    std::function<void()> check;
    QString learnerSlug;
    QString displayName;
};

// Creates the draft, review-managed record, uploads the PDF and, when asked, approves and shares
// it; the account is checked before and after every server write.
QCoro::Task<ReportCardRecord> saveGeneratedReport(GeneratedReportStore store,
                                                  evaluation::EvaluationSession session,
                                                  std::optional<ReportSource> source,
                                                  ReportCardDraftInput draft, QByteArray bytes,
                                                  QString fileName);

// One reading report from a picked session.
struct ReadingReportGeneration {
    GeneratedReportStore store;
    std::shared_ptr<const TessalyReadingReportService> service;
    std::function<QCoro::Task<ReadingReportProgress>(evaluation::EvaluationSession)> progress;
    evaluation::EvaluationSession session =
        evaluation::EvaluationSession::initial(QString(), QString(), 1);
    std::optional<ReportSource> source;
    bool refreshCurrent = true;
    ReportCardDraftInput draft;
    ReportStudent student;
};
// Throws what failed; the screen shows reportFailure's message with kGeneratorStageReading.
QCoro::Task<ReportCardRecord> generateReadingReportCard(ReadingReportGeneration generation);

// The session with its current reading speed, comprehension and level from the lesson progress.
evaluation::EvaluationSession refreshedCurrentValues(const evaluation::EvaluationSession& session,
                                                     const ReadingReportProgress& progress);

struct SkillsTestGeneration {
    GeneratedReportStore store;
    std::shared_ptr<const TessalyReadingSkillsTestService> service;
    evaluation::EvaluationSession session =
        evaluation::EvaluationSession::initial(QString(), QString(), 1);
    std::optional<ReportSource> source;
    ReportCardDraftInput draft;
    ReportStudent student;
};
QCoro::Task<ReportCardRecord> generateSkillsTestCard(SkillsTestGeneration generation);

// The four skill codes a synced evaluation carries, by key; empty for a local session.
QMap<QString, QString> skillsTestScores(const std::optional<ReportSource>& source);

} // namespace tessaly::report_cards
