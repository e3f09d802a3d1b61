#pragma once

#include "app/core/owned_task.h"
#include "app/features/report_cards/report_batch.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::report_cards {

// What the workspace hands the review dialog for one learner's report of one type.
struct ReportReviewRequest {
    ReportStudent student;
    ManagedReportType type = ManagedReportType::reading;
    std::shared_ptr<ReportManagementService> service;
    std::optional<ReportCardRecord> record;
    QList<ReportCardRecord> saved;
    std::optional<QString> selectedEvaluationSlug;
    QString term; // blank for none
    std::optional<int> year;
    std::optional<ReportSubmission> pending;
    std::optional<QString> position;
    ReportCheck check;
    std::function<void(const ReportCardRecord&)> replace;
    std::function<void(const QList<ReportSource>&)> cacheSources;
    std::function<void(const ReportSubmission&)> submit;
};

// The screen's side of the workspace: the review dialog (true when it closed with true) and the
// print dialog (true once the pages went to the printer, false when nothing was printed; a
// printer failure throws). stillCurrent says whether the workspace may still print.
struct ReportWorkspaceHooks {
    std::function<QCoro::Task<bool>(ReportReviewRequest)> review;
    std::function<QCoro::Task<bool>(QByteArray pdf, QString jobName,
                                    std::function<bool()> stillCurrent)>
        print;
};

enum class ReportWorkspaceAction { generate, print, share };

// The learners' term reports of one learner or a whole centre: filters, readiness per report
// type, the selection, pages of cards, the review runs, the two-phase batches and the
// submissions the review dialog queues. It keeps every state the screen shows and never sees a
// widget; changed() follows every change.
class ReportWorkspace : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    ReportWorkspace(QList<ReportStudent> learners, std::shared_ptr<ReportManagementService> service,
                    ReportWorkspaceHooks hooks, QObject* parent = nullptr);
    ~ReportWorkspace() override;

    // Texts in Afrikaans from now on (messages already shown stay as they were).
    void setAfrikaans(bool afrikaans) { afrikaans_ = afrikaans; }
    QString text(const char* key) const;
    // "Generate", "Print", "Share to Parents" in the workspace's language.
    QString actionText(ReportWorkspaceAction action) const;
    QString typeText(ManagedReportType type) const;

    // The screen is gone: nothing more touches the state.
    void close();

    // ---- state ----
    const QList<ReportStudent>& learners() const { return learners_; }
    const std::shared_ptr<ReportManagementService>& service() const { return service_; }
    const QList<ReportCardRecord>& savedReports() const { return saved_; }
    bool sourcesLoaded(const QString& slug) const { return sources_.contains(slug); }
    const QSet<QString>& selected() const { return selected_; }
    const QSet<QString>& inFlight() const { return inFlight_; }
    const QMap<QString, ReportSubmission>& pending() const { return pending_; }
    bool readyOnly() const { return readyOnly_; }
    bool reviewing() const { return reviewing_; }
    ManagedReportType type() const { return type_; }
    const QString& term() const { return term_; }
    const QString& search() const { return search_; }
    std::optional<int> year() const { return year_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    bool running() const { return running_; }
    bool staffAccess() const { return staff_; }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<QString>& savedFolder() const { return savedFolder_; }
    bool stopRequested() const { return stop_; }
    std::optional<ReportWorkspaceAction> batchAction() const { return batchAction_; }
    const std::optional<ReportBatchResult>& results() const { return results_; }

    // ---- derived ----
    bool current() const;
    // Throws the workspace's account text unless current.
    void check() const;
    // A check that outlives the workspace (it then throws too).
    ReportCheck checker() const;
    QList<ReportStudent> shown() const;
    // The shown learners of the current page.
    QList<ReportStudent> pageLearners() const;
    int pageCount() const;
    std::optional<ReportCardRecord> selection(const ReportStudent& learner) const;
    std::optional<ReportCardRecord> report(const ReportStudent& learner,
                                           ManagedReportType type) const;
    QList<ReportCardRecord> saved(const ReportStudent& learner, ManagedReportType type) const;
    bool ready(const ReportStudent& learner, ManagedReportType type) const;
    QString evaluationName(const ReportStudent& learner) const;
    QString sourceName(const ReportStudent& learner, const ReportCardRecord& record) const;
    bool busy(const ReportStudent& learner, ManagedReportType type) const;
    bool learnerInFlight(const ReportStudent& learner) const;
    // The evaluation line of a card ("Choose a synced evaluation first", "Evaluation Ready · …").
    QString evaluationLine(const ReportStudent& learner) const;

    // ---- controls ----
    void start();   // subscribes to scope changes, then loads
    void refresh(); // empties the sources cache and loads again
    void setType(ManagedReportType type);
    void setTermText(const QString& text);
    void setYearText(const QString& text);
    void setSearch(const QString& text);
    void setSelected(const QString& slug, bool on);
    void selectAll();
    void clearSelection();
    void setPage(int page);
    void selectReady();
    void open(const ReportStudent& learner, ManagedReportType type);
    void reviewSelected();
    void runBatch(ReportWorkspaceAction action);
    void requestStop();
    void takeMeThere();
    void enqueue(const ReportSubmission& submission);
    void replace(const ReportCardRecord& record);

    // The operations behind the controls, for whoever waits on them.
    QCoro::Task<bool> openReview(ReportStudent learner, ManagedReportType type,
                                 std::optional<QString> position = std::nullopt);

    // What the steps of a batch reach between their waits.
    QList<ReportSource> cachedSources(const QString& slug) const;
    void cacheSources(const QString& slug, const QList<ReportSource>& sources);
    void dropSources(const QString& slug);
    // The learner's records become these; everyone else's stay.
    void takeLearnerReports(const ReportStudent& learner, const QList<ReportCardRecord>& records);
    void rememberSavedFolder(const QString& folder);
    void markPrintCancelled();
    const std::function<QCoro::Task<bool>(QByteArray, QString, std::function<bool()>)>&
    printHook() const {
        return hooks_.print;
    }

signals:
    void changed();
    // A learner's report area or assessments, as the opener handles them.
    void openReportCard(const tessaly::report_cards::ReportStudent& learner);
    void openAssessments(const tessaly::report_cards::ReportStudent& learner);
    // A run, batch or submission ended (for those who wait on it).
    void settled();

private:
    async::OwnedTask _load();
    async::OwnedTask _selectReady();
    async::OwnedTask _reviewSelected();
    async::OwnedTask _batch(ReportWorkspaceAction action);
    async::OwnedTask _finish(ReportSubmission submission);
    async::OwnedTask _openFolder(QString folder);
    async::OwnedTask _openOne(ReportStudent learner, ManagedReportType type);
    QCoro::Task<QList<ReportSource>> _sources(ReportStudent learner);
    void scopeChanged();
    // The learner's own records, in the saved order (indexed once per change of them).
    const QList<ReportCardRecord>& ownReports(const ReportStudent& learner) const;
    void savedChanged();
    void setMessage(std::optional<QString> message);
    void emitChanged();
    QString t(const char* key) const { return text(key); }

    QList<ReportStudent> learners_;
    std::shared_ptr<ReportManagementService> service_;
    ReportWorkspaceHooks hooks_;
    bool afrikaans_ = false;
    bool closed_ = false;
    bool started_ = false;
    int revision_;

    QList<ReportCardRecord> saved_;
    QHash<QString, QList<ReportSource>> sources_;
    QSet<QString> selected_;
    QSet<QString> inFlight_;
    QMap<QString, ReportSubmission> pending_;
    bool readyOnly_ = false;
    bool reviewing_ = false;
    ManagedReportType type_ = ManagedReportType::reading;
    QString term_;
    QString search_;
    std::optional<int> year_;
    int page_ = 0;
    bool loading_ = true;
    bool running_ = false;
    bool staff_ = false;
    std::optional<QString> message_;
    std::optional<QString> savedFolder_;
    bool stop_ = false;
    bool printCancelled_ = false;
    std::optional<ReportWorkspaceAction> batchAction_;
    std::optional<ReportBatchResult> results_;
    int loadRun_ = 0;
    mutable std::optional<QHash<QString, QList<qsizetype>>> savedIndex_;
    mutable QHash<QString, QList<ReportCardRecord>> own_;
};

} // namespace tessaly::report_cards
