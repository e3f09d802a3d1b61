#pragma once

#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/report_cards/report_batch.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/features/report_cards/report_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::evaluation {
class CorvantaStudentApi;
class EvaluationLocalDb;
class EvaluationRemoteApi;
} // namespace tessaly::evaluation

namespace tessaly::report_cards {

class CorvantaReportService;
class ReportCardRepository;
struct ReportCardServices;
class TessalyReadingReportService;
class TessalyReadingSkillsTestService;

// Throws when the caller's account scope is no longer the one it started under.
using ReportCheck = std::function<void()>;

enum class ReportAction { submit, generateAndShare, generateAndPrint };
// "Submit", "Generate & Share", "Generate & Print".
QString reportActionText(ReportAction action);

// A reviewed report on its way to submit.
class ReportSubmission {
public:
    ReportSubmission(ReportStudent student, ManagedReportType type, ReportSource source,
                     ReportAction action, QString title, QString term, std::optional<int> year,
                     std::optional<ReportCardRecord> existing, ReviewFields fields, bool regenerate,
                     QSet<QString> automaticFields = {});

    const ReportStudent& student() const { return student_; }
    ManagedReportType type() const { return type_; }
    const ReportSource& source() const { return source_; }
    ReportAction action() const { return action_; }
    const QString& title() const { return title_; }
    const QString& term() const { return term_; }
    std::optional<int> year() const { return year_; }
    const std::optional<ReportCardRecord>& existing() const { return existing_; }
    const ReviewFields& fields() const { return fields_; }
    bool regenerate() const { return regenerate_; }
    const QSet<QString>& automaticFields() const { return automaticFields_; }

    // The learner's slug, "|" and the type's wire value.
    QString key() const;
    ReportBatchIdentity identity() const;

private:
    ReportStudent student_;
    ManagedReportType type_;
    ReportSource source_;
    ReportAction action_;
    QString title_;
    QString term_;
    std::optional<int> year_;
    std::optional<ReportCardRecord> existing_;
    ReviewFields fields_;
    bool regenerate_;
    QSet<QString> automaticFields_;
};

using ProgressSection = ReportCardSection<ReadingReportProgress>;
using ProgressHandler = std::function<void(const ProgressSection&)>;
// A learner's merged result rows, saved then online (ReportCardProviders::loadReportCardResults).
using ResultsLoader =
    std::function<SectionWatch(QObject* owner, const QString& studentSlug, ResultsHandler onSection,
                               std::function<void()> onEnd)>;

// What one generate makes of a report.
struct ReportGeneration {
    ReportCheck check;
    std::optional<ReportCardRecord> existing;
    ReviewFields fields;
    std::optional<ReportSource> source;
    ReportStudent student;
    QString term; // blank for none
    QString title;
    ManagedReportType type = ManagedReportType::reading;
    std::optional<int> year;
};

// The collaborators, all required; the composition root (or the opener) builds them once.
struct ReportManagementDeps {
    std::shared_ptr<ReportCardRepository> repository;
    std::shared_ptr<evaluation::CorvantaStudentApi> corvanta;
    std::shared_ptr<ReportCardFileService> files;
    std::shared_ptr<CorvantaReportService> evaluationReports;
    std::shared_ptr<TessalyReadingReportService> readingReports;
    std::shared_ptr<TessalyReadingSkillsTestService> skillsTests;
    // The sessions saved on this computer for a learner, newest first.
    std::function<QCoro::Task<QList<evaluation::EvaluationSession>>(QString studentSlug)>
        localSessions;
    ResultsLoader results;
};

// The collaborators over the report screens' services (repository, files, learner results),
// the learner-evaluations client, the evaluation service's client and the local evaluations;
// the two document services are made here.
ReportManagementDeps reportManagementDeps(const ReportCardServices& services,
                                          std::shared_ptr<evaluation::CorvantaStudentApi> corvanta,
                                          std::shared_ptr<evaluation::EvaluationRemoteApi> remote,
                                          std::shared_ptr<evaluation::EvaluationLocalDb> local);

// The service behind centre report management: sources, lesson progress, generation, submission
// and the files of reports. Every multi-step operation calls the caller's check before and
// between its steps, so no step runs for an account that is no longer signed in.
class ReportManagementService {
public:
    static inline const QString kStepGenerate = QStringLiteral("Generate PDF");
    static inline const QString kStepSave = QStringLiteral("Save report changes");
    static inline const QString kStepCreate = QStringLiteral("Create draft report");
    static inline const QString kStepUpload = QStringLiteral("Upload PDF");

    static inline const QString kEvaluationFromCorvanta =
        QStringLiteral("Evaluation Reports must come from Corvanta.");
    static inline const QString kNotThisStudent =
        QStringLiteral("This report does not belong to the selected student.");
    static inline const QString kSelectSynced =
        QStringLiteral("Select a synced Corvanta evaluation.");
    static inline const QString kLessonsUnavailable =
        QStringLiteral("Lesson results are unavailable. Retry before generating.");

    // Refuses a missing collaborator (std::invalid_argument).
    explicit ReportManagementService(ReportManagementDeps deps);
    ~ReportManagementService();

    const std::shared_ptr<ReportCardRepository>& repository() const { return deps_.repository; }
    const std::shared_ptr<evaluation::CorvantaStudentApi>& corvanta() const {
        return deps_.corvanta;
    }
    const std::shared_ptr<ReportCardFileService>& files() const { return deps_.files; }

    QCoro::Task<QList<ReportSource>> sources(ReportStudent student);
    QCoro::Task<QList<ReportSource>> localSources(ReportStudent student);

    // The learner's lesson progress from the saved results, then again after the online refresh;
    // onEnd follows the last section. The watch (or owner's end) stops it.
    SectionWatch readingProgress(QObject* owner, const ReportStudent& student,
                                 ProgressHandler onSection, std::function<void()> onEnd = {});
    // The last section of readingProgress.
    QCoro::Task<ProgressSection> latestReadingProgress(ReportStudent student);

    QCoro::Task<QByteArray> pdf(ReportStudent student, ReportCardRecord record,
                                bool readyOnly = false);
    QCoro::Task<ReportCardRecord> generate(ReportGeneration generation);
    QCoro::Task<ReportCardRecord> submit(ReportSubmission submission, ReportCheck check);
    QCoro::Task<std::optional<SavedReportCardFile>> saveOnComputer(ReportStudent student,
                                                                   ReportCardRecord record,
                                                                   ReportCheck check, QString term,
                                                                   qint64 year);
    QCoro::Task<void> openSavedFolder(QString path);

private:
    ReportManagementDeps deps_;
    // Owns the lesson-progress loads that generate waits on; goes first.
    std::unique_ptr<QObject> owner_;
};

} // namespace tessaly::report_cards
