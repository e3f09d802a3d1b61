/*
 * Runs the report workspace of one learner or many: lists saved reports, tracks search, term, year
 * and selection, opens reviews, and generates, prints or shares reports in batches. A batch has
 * two phases: prepareLearner() turns the chosen learners into jobs in a shared WorkspaceBatch,
 * then processJob() works through these jobs. Submitted reviews take another path, from enqueue()
 * to _finish(), and add their outcome to the same results. The work is done in coroutines that can
 * outlive the account they began under, so they ask current() or check() again after a wait before
 * touching state. Every change to saved_ must be followed by savedChanged(), because the
 * per-learner lists are cached from it.
 */
#include "app/features/report_cards/report_workspace.h"

#include "app/api/api_errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_workspace_copy.h"
#include "app/services/scope_changes.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace tessaly::report_cards {
namespace {

using WorkspaceRef = QPointer<ReportWorkspace>;

// Throws the workspace's account text once it is gone or no longer current.
void guardWorkspace(const WorkspaceRef& self) {
    // The pointer is tested first because a coroutine can resume after the workspace was deleted.
    // With no workspace left to ask for its language, the text is then the English one.
    if (!self)
        throw api::StateError(reportWorkspaceText("check.account", false));
    self->check();
}

// A processing job with its place, so that the text its run settles on reaches its entry.
struct WorkspaceJob {
    ReportBatchJob job;
    // Position in WorkspaceBatch::jobs and the key into WorkspaceBatch::completed.
    int index = 0;
};

// What one batch fixes when it starts, and what its phases hand on.
struct WorkspaceBatch {
    ReportWorkspaceAction action = ReportWorkspaceAction::generate;
    QString actionText;
    // Narrows the saved records for print and share. The generate branch returns before it is
    // read.
    bool readyOnly = false;
    ManagedReportType type = ManagedReportType::reading;
    QString term;
    std::optional<int> year;
    // Filled by prepareLearner(). A learner adds one job when generating, and one or more when
    // printing or sharing.
    QList<ReportBatchJob> jobs;
    // Success text by job index. A later insert for the same job replaces the earlier one.
    QHash<int, QString> completed;
};

// A missing slug, or a source without an evaluation, matches nothing. A record without a slug is
// therefore not paired with a source that exists only on this computer.
bool workspaceSourceMatches(const ReportSource& source,
                            const std::optional<QString>& evaluationSlug) {
    return evaluationSlug && source.evaluation &&
           source.evaluation->evaluationSlug == *evaluationSlug;
}

// Gives the learner's sources from the cache, or loads and caches them. The parameters are taken
// by value so that they live in the coroutine's frame across the wait.
QCoro::Task<QList<ReportSource>> workspaceSources(WorkspaceRef self, ReportStudent learner) {
    guardWorkspace(self);
    if (self->sourcesLoaded(learner.slug()))
        co_return self->cachedSources(learner.slug());
    // An own shared_ptr keeps the service alive while the load is suspended, even if the workspace
    // is deleted meanwhile.
    const std::shared_ptr<ReportManagementService> service = self->service();
    auto load = service->sources(learner);
    QList<ReportSource> list = co_await std::move(load);
    // Without this second check a list loaded for the former account could be cached after the
    // account changed.
    guardWorkspace(self);
    self->cacheSources(learner.slug(), list);
    co_return list;
}

// One learner of the preparation phase: the jobs it adds, or its failure.
QCoro::Task<void> prepareLearner(WorkspaceRef self, std::shared_ptr<WorkspaceBatch> batch,
                                 ReportStudent learner) {
    guardWorkspace(self);
    const std::shared_ptr<ReportManagementService> service = self->service();
    auto list = service->repository()->listForStudent(learner.slug());
    const ReportCardListResult listed = co_await std::move(list);
    guardWorkspace(self);
    if (!listed.canManage)
        throw ReportActionFailure(QStringLiteral("ACCESS_DENIED"),
                                  QStringLiteral("Centre staff access is required."));
    // Has to come before selection(), which reads the saved records: the choice of evaluation is
    // then judged on the fresh list.
    self->takeLearnerReports(learner, listed.records);
    const std::optional<ReportCardRecord> selection = self->selection(learner);
    if (!selection)
        throw ReportActionFailure(
            QStringLiteral("EVALUATION_SELECTION_REQUIRED"),
            QStringLiteral(
                "Choose one synced evaluation on this student\u2019s Evaluation Report button "
                "first."),
            true);
    if (batch->action == ReportWorkspaceAction::generate) {
        // workspaceSources() would answer from the cache, so the entry is dropped first to force a
        // new load. Generation then works from the evaluations as they are now.
        self->dropSources(learner.slug());
        auto load = workspaceSources(self, learner);
        const QList<ReportSource> sources = co_await std::move(load);
        guardWorkspace(self);
        std::optional<ReportSource> source;
        for (const ReportSource& s : sources)
            if (s.synced && workspaceSourceMatches(s, selection->sourceEvaluationSlug)) {
                source = s;
                break;
            }
        // The selected evaluation is the only one accepted. Falling back to another would produce
        // a report about results nobody chose.
        if (!source)
            throw ReportActionFailure(
                QStringLiteral("EVALUATION_NOT_FOUND"),
                QStringLiteral("The selected evaluation is no longer available in Corvanta. "
                               "Choose another; no alternative was used."));
        // Looks for a report already made from this evaluation in this term and year. If there is
        // one, the job carries it and processJob() keeps or regenerates it; if not, job.report
        // stays empty and a new one is made.
        ReportFilter filter;
        filter.sourceKey = source->key();
        if (!batch->term.isEmpty())
            filter.term = batch->term;
        if (batch->year)
            filter.year = *batch->year;
        ReportBatchJob job;
        job.student = learner;
        job.type = batch->type;
        job.source = source;
        job.report = latestReport(learner, batch->type, self->savedReports(), filter);
        batch->jobs.append(job);
        co_return;
    }
    guardWorkspace(self);
    // Print and share work on records that exist already, limited to the selected evaluation.
    QList<ReportCardRecord> records = self->saved(learner, batch->type);
    // After selectReady() the batch takes just the records that made the learner count as ready. A
    // reading or skills report must be approved. An evaluation report needs a current file and an
    // evaluation among the loaded synced sources, so with no sources loaded none is kept.
    if (batch->readyOnly) {
        QList<ReportCardRecord> kept;
        for (const ReportCardRecord& r : records) {
            if (batch->type != ManagedReportType::evaluation) {
                if (r.isApproved())
                    kept.append(r);
                continue;
            }
            if (!r.hasCurrentFile())
                continue;
            for (const ReportSource& s : self->cachedSources(learner.slug()))
                if (s.synced && workspaceSourceMatches(s, r.sourceEvaluationSlug)) {
                    kept.append(r);
                    break;
                }
        }
        records = kept;
    }
    if (records.isEmpty())
        throw ReportActionFailure(
            QStringLiteral("REPORT_FILE_REQUIRED"),
            QStringLiteral("No saved report for this selection. Generate reports first."));
    // One learner can give several jobs: with no term set, reports saved for terms 1 and 2 become
    // two jobs, each with its own result entry.
    for (const ReportCardRecord& r : records) {
        ReportBatchJob job;
        job.student = learner;
        job.type = batch->type;
        job.report = r;
        job.sourceName = self->sourceName(learner, r);
        batch->jobs.append(job);
    }
}

// One job of the processing phase; the text it settles on goes into batch->completed.
QCoro::Task<void> processJob(WorkspaceRef self, std::shared_ptr<WorkspaceBatch> batch,
                             WorkspaceJob item) {
    // Failures leave this coroutine as exceptions. A normal return means success, reported with
    // the text last given to settle().
    guardWorkspace(self);
    ReportBatchJob job = item.job;
    const std::shared_ptr<ReportManagementService> service = self->service();
    const ReportCheck check = self->checker();
    // Capturing by reference holds across the waits because batch and item are parameters kept in
    // this coroutine's frame.
    const auto settle = [&](QString text) { batch->completed.insert(item.index, text); };
    if (batch->action == ReportWorkspaceAction::generate) {
        QString completed;
        std::optional<ReportCardRecord> record = job.report;
        // A current PDF is not generated again, but the job still goes on to the save on this
        // computer below. Running the same batch twice therefore keeps the report and can still
        // supply a local copy.
        if (record && record->hasCurrentFile()) {
            completed = QStringLiteral("Already saved \u2014 the existing PDF was kept.");
        } else {
            if (const std::optional<QString> problem = generationProblem(job.type, job.source))
                throw ReportActionFailure(QStringLiteral("INCOMPLETE_EVALUATION"), *problem);
            // The session's values go in first and the record's own over them, as insert()
            // replaces an equal key. If the session has feedback "A" and the record was edited to
            // "B", the new report gets "B", so edits survive a regeneration.
            ReviewFields fields;
            if (job.source && job.source->session)
                fields = reportFields(*job.source->session);
            if (record)
                for (auto it = record->reviewFields.cbegin(); it != record->reviewFields.cend();
                     ++it)
                    fields.insert(it.key(), it.value());
            ReportGeneration g;
            g.check = check;
            g.existing = record;
            g.fields = fields;
            g.source = job.source;
            g.student = job.student;
            // The batch's term wins, then the existing record's, else the term is empty.
            g.term = !batch->term.isEmpty()
                         ? batch->term
                         : (record ? record->term.value_or(QString()) : QString());
            // An existing title is kept. A new one joins the English type label and the
            // evaluation, for example "Reading Report · Autumn check" for an evaluation of that
            // name.
            g.title = record ? record->title
                             : label(job.type) + QStringLiteral(" \u00b7 ") +
                                   (job.source ? job.source->evaluationName : QString());
            g.type = job.type;
            g.year = batch->year;
            if (!g.year && record && record->year)
                g.year = int(*record->year);
            auto generate = service->generate(std::move(g));
            const ReportCardRecord made = co_await std::move(generate);
            guardWorkspace(self);
            // Stored before the local save, so that the workspace shows the new report even if
            // that save fails.
            self->replace(made);
            record = made;
            completed =
                QStringLiteral("Generated draft. Open View & Edit and Submit to mark it Ready.");
        }
        // Settled before the save because the save may return no file without failing. The job
        // then still succeeds with this text.
        settle(completed);
        std::optional<SavedReportCardFile> file;
        // The failure is only noted in the handler and thrown further down, after
        // guardWorkspace(). A save broken off by an account change is thus reported as that, and
        // not as a problem with the disk.
        bool exportFailed = false;
        try {
            auto save = service->saveOnComputer(job.student, *record, check, batch->term,
                                                batch->year.value_or(0));
            file = co_await std::move(save);
        } catch (...) {
            exportFailed = true;
            debugLog(QStringLiteral("[report.workspace] saving on this computer failed: ") +
                     logErrorText(std::current_exception()));
        }
        if (exportFailed) {
            guardWorkspace(self);
            throw ReportActionFailure(
                QStringLiteral("LOCAL_EXPORT_FAILED"),
                QStringLiteral("The report is saved in Tessaly, but could not be saved on this "
                               "computer. Check free space and Documents-folder access, then "
                               "Generate again."));
        }
        // The wait for the save may have outlasted the account, so this is checked before the
        // folder is remembered.
        guardWorkspace(self);
        if (file) {
            self->rememberSavedFolder(QFileInfo(file->path).absolutePath());
            // Extends the text and settles it again, replacing the first version. For 2024 and
            // term 2 it ends in "Saved on this computer: 2024 · Term 2."
            completed += QStringLiteral(" Saved on this computer: ") +
                         QString::number(batch->year.value_or(0)) +
                         QStringLiteral(" \u00b7 Term ") + batch->term + u'.';
            settle(completed);
        }
        co_return;
    }
    const std::optional<ReportCardRecord> record = job.report;
    // From here on the action is print or share. Both need a file, and neither generates one.
    if (!record || !record->hasFile())
        throw ReportActionFailure(QStringLiteral("REPORT_FILE_REQUIRED"),
                                  QStringLiteral("No saved PDF. Generate this report first."));
    // Evaluation reports are exempt from approval. Reading and skills reports must have been
    // submitted first.
    if (job.type != ManagedReportType::evaluation && !record->isApproved())
        throw ReportActionFailure(
            report_codes::kReportNotReady,
            QStringLiteral("Open View & Edit and Submit this report to mark it Ready."), true);
    if (batch->action == ReportWorkspaceAction::share) {
        auto share = service->repository()->reviewAction(job.student.slug(), *record, false);
        const ReportCardRecord shared = co_await std::move(share);
        guardWorkspace(self);
        // The record that comes back replaces the held one, so that the workspace shows its state
        // after sharing.
        self->replace(shared);
        settle(QStringLiteral("Shared with this student\u2019s linked parent(s)."));
        co_return;
    }
    auto fetch = service->pdf(job.student, *record, true);
    const QByteArray bytes = co_await std::move(fetch);
    guardWorkspace(self);
    const auto print = self->printHook();
    // Lets the print hook ask during its own waits whether the account still holds. The weak
    // pointer makes the answer false once the workspace is deleted.
    const std::function<bool()> stillCurrent = [self] { return self && self->current(); };
    auto printing = print(bytes, record->effectiveFileName(), stillCurrent);
    const bool printed = co_await std::move(printing);
    // Tested before the guard so that a cancelled print is reported as cancelled. The flag makes
    // the batch's go-on test false, which stops the queue instead of opening the next print job;
    // the pointer is tested because the workspace may be gone.
    if (!printed) {
        if (self)
            self->markPrintCancelled();
        throw ReportActionFailure(report_codes::kPrintCancelled,
                                  QStringLiteral("Printing was cancelled. This report was not "
                                                 "printed."),
                                  false, true);
    }
    guardWorkspace(self);
    settle(QStringLiteral("The device reported printing completed."));
}

} // namespace

// Binds the workspace to the session revision at construction. revision_ is not updated later, so
// after a change of account a new workspace is needed.
ReportWorkspace::ReportWorkspace(QList<ReportStudent> learners,
                                 std::shared_ptr<ReportManagementService> service,
                                 ReportWorkspaceHooks hooks, QObject* parent)
    : QObject(parent), learners_(std::move(learners)), service_(std::move(service)),
      hooks_(std::move(hooks)), revision_(SessionScopeChanges::revision()) {
    // Tests the members and not the parameters, which were already moved from in the initialiser
    // list.
    if (!service_)
        throw std::invalid_argument("the report workspace needs the report management service");
    if (!hooks_.review || !hooks_.print)
        throw std::invalid_argument("the report workspace needs its review and print hooks");
}

ReportWorkspace::~ReportWorkspace() {
    // QPointers to this object are cleared in the QObject destructor, which runs after this body.
    // Until then closed_ makes current() false and stops changed() from being emitted.
    closed_ = true;
}

QString ReportWorkspace::text(const char* key) const {
    return reportWorkspaceText(key, afrikaans_);
}

QString ReportWorkspace::typeText(ManagedReportType type) const {
    return label(type, afrikaans_);
}

QString ReportWorkspace::actionText(ReportWorkspaceAction action) const {
    switch (action) {
    case ReportWorkspaceAction::generate:
        return t("generate");
    case ReportWorkspaceAction::print:
        return t("print");
    case ReportWorkspaceAction::share:
        return t("share");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

void ReportWorkspace::close() {
    closed_ = true;
}

// After close() listeners hear nothing more through here, though coroutines may still be
// finishing.
void ReportWorkspace::emitChanged() {
    if (!closed_)
        emit changed();
}

// Emits nothing itself. Callers follow with emitChanged() once their other fields are set, so that
// listeners see a consistent state in one signal.
void ReportWorkspace::setMessage(std::optional<QString> message) {
    message_ = std::move(message);
}

// ---- derived ----

bool ReportWorkspace::current() const {
    // The workspace may act only while it is open, the revision is the one it was built with, and
    // no credential change, sign-out or protected return is under way. Being false is a normal
    // outcome: most coroutines then end without writing.
    return !closed_ && revision_ == SessionScopeChanges::revision() &&
           !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

void ReportWorkspace::check() const {
    if (!current())
        throw api::StateError(t("check.account"));
}

// Gives the service a check it can call between its own steps. The closure holds a weak pointer,
// so it may outlive the workspace and then throws. The const_cast is there because QPointer needs
// a non-const pointer; the guard calls just the const check().
ReportCheck ReportWorkspace::checker() const {
    const WorkspaceRef self(const_cast<ReportWorkspace*>(this));
    return [self] { guardWorkspace(self); };
}

// Case is ignored, and an empty search matches every learner. Batches, reviews and selectAll()
// start from this list, so a learner hidden by the search is not processed.
QList<ReportStudent> ReportWorkspace::shown() const {
    const QString needle = search_.toLower();
    QList<ReportStudent> out;
    for (const ReportStudent& learner : learners_)
        if (learner.name().toLower().contains(needle))
            out.append(learner);
    return out;
}

QList<ReportStudent> ReportWorkspace::pageLearners() const {
    // The cast makes the product a qsizetype and not an int. mid() shortens the last page and
    // gives an empty list past the end.
    return shown().mid(qsizetype(page_) * kPageSize, kPageSize);
}

int ReportWorkspace::pageCount() const {
    const qsizetype count = shown().size();
    // Rounds up. If the page size were 10, 21 learners would give (21 + 9) / 10 = 3 pages, and
    // none would give 0.
    return int((count + kPageSize - 1) / kPageSize);
}

// Collects the saved records filed under any alias of the learner and caches them by slug. The
// reference points into own_, so it must be used before own_ changes: savedChanged() empties it,
// and a lookup for another learner may insert.
const QList<ReportCardRecord>& ReportWorkspace::ownReports(const ReportStudent& learner) const {
    if (const auto found = own_.constFind(learner.slug()); found != own_.cend())
        return *found;
    // Built on first use after a change, so that a page of learners does not scan all records once
    // per learner. It holds positions in saved_, which are right only as long as saved_ stays
    // untouched.
    if (!savedIndex_) {
        QHash<QString, QList<qsizetype>> index;
        for (qsizetype i = 0; i < saved_.size(); ++i) {
            index[saved_[i].studentSlug].append(i);
            // The record is also findable by its id, but is not entered twice under one key when
            // id and slug are equal.
            if (saved_[i].studentId != saved_[i].studentSlug)
                index[saved_[i].studentId].append(i);
        }
        savedIndex_ = std::move(index);
    }
    QList<qsizetype> picked;
    for (const QString& alias : learner.aliases())
        picked.append(savedIndex_->value(alias));
    // A record can be reached through two aliases. Positions 4, 9, 2, 4 become 2, 4, 9: each
    // record once and in the order of saved_. Sorting must come first because std::unique removes
    // only neighbouring duplicates.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    QList<ReportCardRecord> records;
    records.reserve(picked.size());
    for (qsizetype i : picked)
        records.append(saved_[i]);
    return own_.insert(learner.slug(), records).value();
}

// Drops both caches derived from saved_. Without this call ownReports() would return old records,
// and positions in the index could point past the end of a shorter list.
void ReportWorkspace::savedChanged() {
    savedIndex_.reset();
    own_.clear();
}

std::optional<ReportCardRecord> ReportWorkspace::selection(const ReportStudent& learner) const {
    return selectedEvaluationReport(learner, ownReports(learner));
}

// The report shown for a learner and type under the present term and year. With a selected
// evaluation it must come from that one; without a selection the newest of any source will do,
// unlike saved(), which then gives nothing.
std::optional<ReportCardRecord> ReportWorkspace::report(const ReportStudent& learner,
                                                        ManagedReportType type) const {
    ReportFilter filter;
    if (!term_.isEmpty())
        filter.term = term_;
    if (year_)
        filter.year = *year_;
    const std::optional<ReportCardRecord> chosen = selection(learner);
    // Must have the form that ReportSource::key() gives a synced evaluation, or the filter would
    // match no record.
    if (chosen && chosen->sourceEvaluationSlug)
        filter.sourceKey = QStringLiteral("remote:") + *chosen->sourceEvaluationSlug;
    return latestReport(learner, type, ownReports(learner), filter);
}

QList<ReportCardRecord> ReportWorkspace::saved(const ReportStudent& learner,
                                               ManagedReportType type) const {
    const std::optional<ReportCardRecord> chosen = selection(learner);
    if (!chosen)
        return {};
    const std::optional<QString> term =
        term_.isEmpty() ? std::nullopt : std::optional<QString>(term_);
    const std::optional<qint64> year = year_ ? std::optional<qint64>(*year_) : std::nullopt;
    QList<ReportCardRecord> out;
    // The namespace is spelled out because the class has a savedReports() of its own, which would
    // hide the free function.
    for (const ReportCardRecord& r :
         report_cards::savedReports(learner, type, ownReports(learner), term, year))
        if (r.sourceEvaluationSlug == chosen->sourceEvaluationSlug)
            out.append(r);
    return out;
}

// Decides which learners selectReady() picks. For reading and skills one approved report for the
// selected evaluation, term and year is enough.
bool ReportWorkspace::ready(const ReportStudent& learner, ManagedReportType type) const {
    if (type == ManagedReportType::evaluation) {
        const std::optional<ReportCardRecord> chosen = selection(learner);
        if (!chosen || !chosen->sourceEvaluationSlug)
            return false;
        const auto found = sources_.constFind(learner.slug());
        // Sources not loaded yet count as ready, as nothing speaks against the selection so far.
        // Callers that need certainty load them first, as _selectReady() does.
        if (found == sources_.cend())
            return true;
        for (const ReportSource& s : *found)
            if (s.synced && workspaceSourceMatches(s, chosen->sourceEvaluationSlug))
                return true;
        // The sources are loaded and the selected evaluation is not among the synced ones, so the
        // choice has to be renewed.
        return false;
    }
    for (const ReportCardRecord& r : saved(learner, type))
        if (r.isApproved())
            return true;
    return false;
}

// Prefers the name in the loaded sources, then the one derived from the selection record. Empty
// without a selection.
QString ReportWorkspace::evaluationName(const ReportStudent& learner) const {
    const std::optional<ReportCardRecord> chosen = selection(learner);
    if (chosen)
        for (const ReportSource& s : sources_.value(learner.slug()))
            if (workspaceSourceMatches(s, chosen->sourceEvaluationSlug))
                return s.evaluationName;
    if (!chosen)
        return {};
    return selectedEvaluationLabel(*chosen, afrikaans_);
}

// Names a record by its loaded source, else by its title and the end of the evaluation's slug,
// which tells apart reports with equal titles.
QString ReportWorkspace::sourceName(const ReportStudent& learner,
                                    const ReportCardRecord& record) const {
    const std::optional<QString> key = reportSourceKey(record);
    if (key)
        for (const ReportSource& s : sources_.value(learner.slug()))
            if (s.key() == *key)
                return s.evaluationName;
    QString name = record.title;
    if (record.sourceEvaluationSlug) {
        const QString& slug = *record.sourceEvaluationSlug;
        // At most six characters are shown: "eval-20481936" ends the name in "Evaluation …481936",
        // while "e12" appears whole.
        name +=
            QStringLiteral(" \u00b7 Evaluation \u2026") + (slug.size() <= 6 ? slug : slug.right(6));
    }
    return name;
}

bool ReportWorkspace::busy(const ReportStudent& learner, ManagedReportType type) const {
    // The key looks like "ana|reading-report". enqueue() fills inFlight_ with
    // ReportSubmission::key(), so the two forms have to stay equal for this lookup to work.
    return inFlight_.contains(learner.slug() + u'|' + wireValue(type));
}

bool ReportWorkspace::learnerInFlight(const ReportStudent& learner) const {
    for (ManagedReportType type : managedReportTypes())
        if (busy(learner, type))
            return true;
    return false;
}

QString ReportWorkspace::evaluationLine(const ReportStudent& learner) const {
    if (!selection(learner))
        return t("evaluation.choose");
    return (ready(learner, ManagedReportType::evaluation) ? t("evaluation.ready")
                                                          : t("evaluation.refresh")) +
           QStringLiteral(" \u00b7 ") + evaluationName(learner);
}

// ---- what the jobs reach ----

QList<ReportSource> ReportWorkspace::cachedSources(const QString& slug) const {
    // Empty both for a learner without evaluations and for one whose sources were not loaded.
    return sources_.value(slug);
}

void ReportWorkspace::cacheSources(const QString& slug, const QList<ReportSource>& sources) {
    // An empty list is stored as well and counts as loaded, which makes ready() false for the
    // evaluation instead of true.
    sources_.insert(slug, sources);
}

void ReportWorkspace::dropSources(const QString& slug) {
    sources_.remove(slug);
}

// Exchanges this learner's records for a fresh listing and leaves the others alone. Records no
// longer in the listing disappear, which a plain merge would not achieve.
void ReportWorkspace::takeLearnerReports(const ReportStudent& learner,
                                         const QList<ReportCardRecord>& records) {
    QList<ReportCardRecord> next;
    for (const ReportCardRecord& r : saved_)
        if (!learner.owns(r))
            next.append(r);
    next.append(records);
    saved_ = next;
    savedChanged();
}

void ReportWorkspace::rememberSavedFolder(const QString& folder) {
    // Each saved file overwrites this, so takeMeThere() opens the folder of the latest one.
    savedFolder_ = folder;
}

void ReportWorkspace::markPrintCancelled() {
    printCancelled_ = true;
}

// ---- controls ----

void ReportWorkspace::start() {
    // A second call would connect scopeChanged() twice and load again.
    if (started_)
        return;
    started_ = true;
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        if (!closed_)
            scopeChanged();
    });
    _load().start({}, QStringLiteral("report.workspace"));
}

void ReportWorkspace::refresh() {
    // A running batch reads the cached sources, which would be cleared under it here.
    if (running_)
        return;
    sources_.clear();
    loading_ = true;
    emitChanged();
    _load().start({}, QStringLiteral("report.workspace"));
}

async::OwnedTask ReportWorkspace::_load() {
    // Numbers the loads so that only the latest may answer. If refresh() starts load 2 while load
    // 1 waits, load 1 finds loadRun_ at 2 on return and drops its result, whichever finishes
    // first.
    const int run = ++loadRun_;
    try {
        check();
        const std::shared_ptr<ReportCardRepository> repository = service_->repository();
        ReportCardListResult result;
        // With a single learner only that learner's reports are requested; otherwise the listing
        // covers the centre.
        if (learners_.size() == 1) {
            auto list = repository->listForStudent(learners_.first().slug());
            result = co_await std::move(list);
        } else {
            auto list = repository->listForCentre();
            result = co_await std::move(list);
        }
        check();
        if (run != loadRun_)
            co_return; // a later load answers
        saved_ = result.records;
        savedChanged();
        // Gates openReview(): until a load has granted it, no review opens.
        staff_ = result.canManage;
        loading_ = false;
        setMessage(std::nullopt);
    } catch (...) {
        // check() above throws into this handler too. After an account change, or when a later
        // load has taken over, the failure is dropped without a message. Otherwise the earlier
        // records stay and only the message tells of it.
        if (!current() || run != loadRun_)
            co_return;
        loading_ = false;
        setMessage(t("msg.loadFailed"));
    }
    emitChanged();
    emit settled();
}

void ReportWorkspace::setType(ManagedReportType type) {
    type_ = type;
    // Readiness depends on the type, so a selection made for the former type is not carried over.
    selected_.clear();
    readyOnly_ = false;
    emitChanged();
}

void ReportWorkspace::setTermText(const QString& text) {
    // Any text is accepted here and used as a filter; an empty one means no filter. Only
    // generating demands a term from 1 to 4.
    term_ = text.trimmed();
    selected_.clear();
    emitChanged();
}

void ReportWorkspace::setYearText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // " 2024 " gives 2024; "20x" or an empty text gives no year, which lifts the year filter.
    year_ = ok ? std::optional<int>(value) : std::nullopt;
    selected_.clear();
    emitChanged();
}

void ReportWorkspace::setSearch(const QString& text) {
    search_ = text;
    selected_.clear();
    readyOnly_ = false;
    // The new result may have fewer pages than the current position, so it starts again from the
    // first.
    page_ = 0;
    emitChanged();
}

void ReportWorkspace::setSelected(const QString& slug, bool on) {
    if (on)
        selected_.insert(slug);
    else
        selected_.remove(slug);
    // A choice made by hand ends the ready-only mode, and the next batch takes all saved records
    // of the learners.
    readyOnly_ = false;
    emitChanged();
}

void ReportWorkspace::selectAll() {
    selected_.clear();
    readyOnly_ = false;
    // Takes every learner the search lets through, on all pages and not just the visible one.
    for (const ReportStudent& learner : shown())
        selected_.insert(learner.slug());
    emitChanged();
}

void ReportWorkspace::clearSelection() {
    selected_.clear();
    emitChanged();
}

void ReportWorkspace::setPage(int page) {
    // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; hence the inner max. With 3 pages a request for 7 gives page 2.
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    emitChanged();
}

void ReportWorkspace::selectReady() {
    if (running_)
        return;
    _selectReady().start({}, QStringLiteral("report.workspace"));
}

// Selects the learners whose report of the current type is ready. For reading and skills the held
// records suffice. For evaluations the sources have to be loaded first, which runs as a batch of
// its own and blocks others through running_.
async::OwnedTask ReportWorkspace::_selectReady() {
    readyOnly_ = true;
    const QList<ReportStudent> learners = shown();
    if (type_ != ManagedReportType::evaluation) {
        selected_.clear();
        for (const ReportStudent& learner : learners)
            if (ready(learner, type_))
                selected_.insert(learner.slug());
        emitChanged();
        co_return;
    }
    running_ = true;
    setMessage(t("msg.checking"));
    emitChanged();
    const WorkspaceRef self(this);
    std::function<QCoro::Task<void>(ReportStudent)> run = [self](ReportStudent learner) {
        // The inner lambda captures nothing and receives its values as parameters, which are
        // copied into the coroutine's frame. Captures would live in the closure object, which can
        // be gone before the coroutine resumes.
        return [](WorkspaceRef s, ReportStudent l) -> QCoro::Task<void> {
            auto load = workspaceSources(s, std::move(l));
            co_await std::move(load);
        }(self, std::move(learner));
    };
    std::function<ReportBatchIdentity(const ReportStudent&)> identity =
        [](const ReportStudent& learner) {
            ReportBatchIdentity id;
            id.studentName = learner.name();
            id.detail = QStringLiteral("Corvanta evaluations");
            id.action = QStringLiteral("Check sync");
            return id;
        };
    std::function<bool()> keepGoing = [self] { return self && self->current(); };
    auto checks = runReportBatch<ReportStudent>(learners, std::move(run), std::move(identity),
                                                std::move(keepGoing));
    const ReportBatchResult result = co_await std::move(checks);
    if (!current())
        co_return;
    running_ = false;
    selected_.clear();
    // A learner whose check failed has no loaded sources, which would count as ready: it stays
    // out, as the message says. The entries follow the learners one for one.
    int failed = 0;
    for (qsizetype i = 0; i < learners.size(); ++i) {
        const bool checked =
            i < result.entries.size() && result.entries[i].status == ReportBatchStatus::succeeded;
        if (!checked)
            ++failed;
        if (checked && ready(learners[i], ManagedReportType::evaluation))
            selected_.insert(learners[i].slug());
    }
    // The entries are kept only if a check failed, to show which learners were left out. A clean
    // run also removes the results of an earlier batch.
    if (failed > 0) {
        results_ = result;
        setMessage(QString::number(failed) + t("msg.checksFailed"));
    } else {
        results_.reset();
        setMessage(std::nullopt);
    }
    emitChanged();
    emit settled();
}

// Opens the review for one learner and returns what the hook answers, or false if it may not open.
// The request carries copies of the present state, while its callbacks reach back through a weak
// pointer, so the review may outlive the workspace.
QCoro::Task<bool> ReportWorkspace::openReview(ReportStudent learner, ManagedReportType type,
                                              std::optional<QString> position) {
    // Refused without staff rights, during a batch, and while a submission of this learner is
    // under way, whatever its type.
    if (!staff_ || running_ || learnerInFlight(learner))
        co_return false;
    const WorkspaceRef self(this);
    ReportReviewRequest request;
    request.student = learner;
    request.type = type;
    request.service = service_;
    request.record = report(learner, type);
    request.saved = saved_;
    if (const std::optional<ReportCardRecord> chosen = selection(learner))
        request.selectedEvaluationSlug = chosen->sourceEvaluationSlug;
    request.term = term_;
    request.year = year_;
    const QString key = learner.slug() + u'|' + wireValue(type);
    // A submission stays in pending_ until it succeeds, so after a failure the review can be
    // opened again with what was submitted.
    if (const auto found = pending_.constFind(key); found != pending_.cend())
        request.pending = *found;
    request.position = std::move(position);
    request.check = checker();
    // Late results of a review are dropped silently here and in cacheSources. submit throws
    // instead, because there the user has to learn that nothing was sent.
    request.replace = [self](const ReportCardRecord& record) {
        if (self && self->current())
            self->replace(record);
    };
    const QString slug = learner.slug();
    request.cacheSources = [self, slug](const QList<ReportSource>& sources) {
        if (self && self->current()) {
            self->cacheSources(slug, sources);
            self->emitChanged();
        }
    };
    request.submit = [self](const ReportSubmission& submission) {
        guardWorkspace(self);
        self->enqueue(submission);
    };
    // A copy, so that the hook still exists while its coroutine is suspended even if the workspace
    // is deleted.
    const auto review = hooks_.review;
    auto showing = review(std::move(request));
    const bool done = co_await std::move(showing);
    co_return done;
}

void ReportWorkspace::open(const ReportStudent& learner, ManagedReportType type) {
    _openOne(learner, type).start({}, QStringLiteral("report.workspace"));
}

async::OwnedTask ReportWorkspace::_openOne(ReportStudent learner, ManagedReportType type) {
    auto opening = openReview(std::move(learner), type);
    co_await std::move(opening);
}

void ReportWorkspace::reviewSelected() {
    if (running_ || reviewing_)
        return;
    _reviewSelected().start({}, QStringLiteral("report.workspace"));
}

async::OwnedTask ReportWorkspace::_reviewSelected() {
    // The list and the type are fixed before the first review opens; changing the selection
    // meanwhile does not alter the walk.
    QList<ReportStudent> list;
    for (const ReportStudent& learner : shown())
        if (selected_.contains(learner.slug()))
            list.append(learner);
    const ManagedReportType type = type_;
    reviewing_ = true;
    emitChanged();
    // An exception is held back until reviewing_ is reset and the signals are sent. Otherwise
    // reviewSelected() would refuse to start again.
    std::exception_ptr failure;
    try {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (closed_ || revision_ != SessionScopeChanges::revision() ||
                SessionScopeChanges::credentialChangeInProgress() ||
                SessionScopeChanges::signedOut() || SessionScopeChanges::protectedReturnPending())
                break;
            // For the second of five learners this is "2 of 5".
            const QString position =
                QString::number(i + 1) + QStringLiteral(" of ") + QString::number(list.size());
            auto opening = openReview(list[i], type, position);
            const bool done = co_await std::move(opening);
            // False means the review was not completed or was refused, and ends the walk rather
            // than moving on to the next learner.
            if (!done)
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    reviewing_ = false;
    emitChanged();
    emit settled();
    if (failure)
        std::rethrow_exception(failure);
}

void ReportWorkspace::runBatch(ReportWorkspaceAction action) {
    // Batches and submissions both replace records, so a batch waits until none is in flight.
    if (running_ || !inFlight_.isEmpty())
        return;
    _batch(action).start({}, QStringLiteral("report.workspace"));
}

// Runs one batch: checks the input, freezes it, prepares the jobs, processes them and joins both
// sets of results. Only one runs at a time, as runBatch() ensures through running_.
async::OwnedTask ReportWorkspace::_batch(ReportWorkspaceAction action) {
    if (action == ReportWorkspaceAction::generate) {
        static const QRegularExpression oneTerm(QStringLiteral("^[1-4]$"));
        // A generated report is filed by term and year, so both must be set: term 1 to 4 and year
        // 1900 to 2200, bounds included. Print and share accept empty ones, which then filter
        // nothing.
        if (!oneTerm.match(term_).hasMatch() || !year_ || *year_ < 1900 || *year_ > 2200) {
            setMessage(t("msg.termYear"));
            emitChanged();
            co_return;
        }
    }
    // Shared because this coroutine, the job coroutines and the callbacks all use it. The copied
    // values keep the batch the same if the user changes the type or ready-only mode while it
    // runs.
    auto batch = std::make_shared<WorkspaceBatch>();
    batch->action = action;
    batch->actionText = actionText(action);
    batch->readyOnly = readyOnly_;
    batch->type = type_;
    batch->term = term_;
    batch->year = year_;
    QList<ReportStudent> learners;
    for (const ReportStudent& learner : shown())
        if (selected_.contains(learner.slug()))
            learners.append(learner);

    running_ = true;
    stop_ = false;
    batchAction_ = action;
    setMessage(t("msg.preparing").arg(batch->actionText, QString::number(learners.size())));
    results_.reset();
    // Forgotten so that takeMeThere() cannot lead to the folder of an earlier run if this one
    // saves nothing.
    if (action == ReportWorkspaceAction::generate)
        savedFolder_.reset();
    emitChanged();

    const WorkspaceRef self(this);
    // Preparation: one learner at a time, building the jobs.
    std::function<QCoro::Task<void>(ReportStudent)> prepare = [self, batch](ReportStudent learner) {
        return prepareLearner(self, batch, std::move(learner));
    };
    std::function<ReportBatchIdentity(const ReportStudent&)> learnerIdentity =
        [batch](const ReportStudent& learner) {
            ReportBatchIdentity id;
            id.studentName = learner.name();
            id.detail = label(batch->type);
            id.action = batch->actionText;
            return id;
        };
    // stop_ is included here, so a stop also ends the preparation and not just the generating.
    std::function<bool()> preparing = [self] {
        return self && self->current() && !self->stopRequested();
    };
    ReportBatchHooks<ReportStudent> prepHooks;
    prepHooks.stopReason = [self] {
        return self && self->stopRequested()
                   ? QStringLiteral("Stopped by you. This report was not started.")
                   : QStringLiteral("The account changed. This report was not processed.");
    };
    auto preparation =
        runReportBatch<ReportStudent>(learners, std::move(prepare), std::move(learnerIdentity),
                                      std::move(preparing), std::move(prepHooks));
    const ReportBatchResult prepared = co_await std::move(preparation);
    if (!current())
        co_return;

    // Processing: one job at a time.
    printCancelled_ = false;
    QList<WorkspaceJob> jobs;
    // The index is stored with the job because the success text is looked up by it.
    for (qsizetype i = 0; i < batch->jobs.size(); ++i)
        jobs.append(WorkspaceJob{batch->jobs[i], int(i)});
    std::function<QCoro::Task<void>(WorkspaceJob)> process = [self, batch](WorkspaceJob job) {
        return processJob(self, batch, std::move(job));
    };
    std::function<ReportBatchIdentity(const WorkspaceJob&)> jobIdentity =
        [batch](const WorkspaceJob& job) { return job.job.identity(batch->actionText); };
    std::function<bool()> processing = [self] {
        return self && self->current() && !self->printCancelled_ && !self->stopRequested();
    };
    ReportBatchHooks<WorkspaceJob> jobHooks;
    // Being stopped is tested before a cancelled print; the account change is what remains when
    // neither holds.
    jobHooks.stopReason = [self] {
        if (self && self->stopRequested())
            return QStringLiteral(
                "Stopped by you. Saved reports were kept; this report was not started.");
        if (self && self->printCancelled_)
            return QStringLiteral("The print queue was cancelled. This report was not printed.");
        return QStringLiteral("The account changed. This report was not processed.");
    };
    jobHooks.successMessage = [batch](const WorkspaceJob& job) {
        // Falls back to the job's own text if processJob() settled on none.
        return batch->completed.value(job.index, job.job.completedMessage);
    };
    jobHooks.onResult = [self, batch](const ReportBatchEntry& entry) {
        if (!self || !self->current())
            return;
        self->setMessage(self->stopRequested()
                             ? self->t("msg.stopping")
                             : batch->actionText + QStringLiteral(": ") +
                                   entry.identity.studentName + QStringLiteral(" \u00b7 ") +
                                   entry.identity.evaluationName);
        self->emitChanged();
    };
    auto run = runReportBatch<WorkspaceJob>(jobs, std::move(process), std::move(jobIdentity),
                                            std::move(processing), std::move(jobHooks));
    const ReportBatchResult processed = co_await std::move(run);
    if (!current())
        co_return;
    running_ = false;
    batchAction_.reset();
    ReportBatchResult all;
    // A learner whose preparation succeeded is represented by its jobs, so only the other entries
    // are taken over. With five learners, one lacking a selection and four jobs made, the result
    // has 1 + 4 = 5 entries and not nine.
    for (const ReportBatchEntry& e : prepared.entries)
        if (e.status != ReportBatchStatus::succeeded)
            all.entries.append(e);
    all.entries.append(processed.entries);
    results_ = all;
    setMessage((stop_ ? t("msg.stopped") : batch->actionText) + QStringLiteral(" \u2014 ") +
               all.message());
    emitChanged();
    emit settled();
}

void ReportWorkspace::requestStop() {
    // running_ is also true during the sync check of selectReady(), but batchAction_ is then empty
    // and compares unequal. Print and share cannot be stopped here.
    if (!running_ || batchAction_ != ReportWorkspaceAction::generate || stop_)
        return;
    // Only a flag: the job in progress is not interrupted and keeps its result, while those behind
    // it are not started.
    stop_ = true;
    setMessage(t("msg.stopping"));
    emitChanged();
}

void ReportWorkspace::takeMeThere() {
    if (!savedFolder_)
        return;
    _openFolder(*savedFolder_).start({}, QStringLiteral("report.workspace"));
}

async::OwnedTask ReportWorkspace::_openFolder(QString folder) {
    try {
        check();
        const std::shared_ptr<ReportManagementService> service = service_;
        auto open = service->openSavedFolder(folder);
        co_await std::move(open);
    } catch (...) {
        // A failure after an account change is not shown, as the message would belong to the
        // former account.
        if (!current())
            co_return;
        setMessage(t("msg.folderFailed"));
        emitChanged();
    }
}

// Takes a submission from a review and finishes it in the background, so the review can close at
// once. Submissions with different keys may run side by side.
void ReportWorkspace::enqueue(const ReportSubmission& submission) {
    check();
    const QString key = submission.key();
    // A second submission of the same learner and type is ignored while the first is running.
    if (inFlight_.contains(key))
        return;
    inFlight_.insert(key);
    // Kept for openReview() until _finish() succeeds.
    pending_.insert(key, submission);
    setMessage(submission.student().name() + QStringLiteral(" \u00b7 ") +
               typeText(submission.type()) + QStringLiteral(": ") + t("msg.submitPreparing"));
    emitChanged();
    _finish(submission).start({}, QStringLiteral("report.workspace"));
}

// Submits the report, then shares or prints it if the submission asks for that, and records one
// entry for the whole. Each later step uses the record the one before returned.
async::OwnedTask ReportWorkspace::_finish(ReportSubmission submission) {
    const QString key = submission.key();
    const ReportStudent learner = submission.student();
    const ReportCheck check = checker();
    const std::shared_ptr<ReportManagementService> service = service_;
    ReportBatchEntry entry;
    entry.identity = submission.identity();
    try {
        auto submit = service->submit(submission, check);
        ReportCardRecord record = co_await std::move(submit);
        check();
        // Stored before sharing or printing, so that a failure there does not hide that the report
        // itself was submitted.
        replace(record);
        QString success = submission.type() == ManagedReportType::evaluation
                              ? QStringLiteral("Evaluation Ready \u00b7 ") +
                                    submission.source().evaluationName +
                                    QStringLiteral(" selected for Reading Report and Reading "
                                                   "Skills Test.")
                              : QStringLiteral("Submitted \u00b7 Ready");
        if (submission.action() == ReportAction::generateAndShare) {
            auto share = service->repository()->reviewAction(learner.slug(), record, false);
            record = co_await std::move(share);
            check();
            replace(record);
            success = QStringLiteral("Ready \u00b7 Shared to linked parents in Tessaly.");
        } else if (submission.action() == ReportAction::generateAndPrint) {
            auto fetch = service->pdf(learner, record, true);
            const QByteArray bytes = co_await std::move(fetch);
            check();
            const auto print = hooks_.print;
            const WorkspaceRef self(this);
            const std::function<bool()> stillCurrent = [self] { return self && self->current(); };
            auto printing = print(bytes, record.effectiveFileName(), stillCurrent);
            const bool printed = co_await std::move(printing);
            check();
            // The text begins with "Ready" because the submission has already gone through; only
            // the printing was given up. The throw skips pending_.remove(), so the submission is
            // still offered when the review is opened again.
            if (!printed)
                throw ReportActionFailure(report_codes::kPrintCancelled,
                                          QStringLiteral("Ready \u00b7 Printing was cancelled."),
                                          false, true);
            success = QStringLiteral("Ready \u00b7 The device reported printing completed.");
        }
        entry.status = ReportBatchStatus::succeeded;
        entry.message = success;
        pending_.remove(key);
    } catch (...) {
        // Any exception becomes one entry, with a cancellation kept apart from a failure. Nothing
        // is thrown on, so the cleanup below is reached.
        const ReportActionFailure failure = reportFailure(std::current_exception());
        entry.status =
            failure.cancelled() ? ReportBatchStatus::cancelled : ReportBatchStatus::failed;
        entry.message = failure.message();
        entry.code = failure.code();
    }
    // scopeChanged() has emptied the sets and results by then; writing here would bring an entry
    // of the former account back.
    if (!current())
        co_return;
    // Done after success and failure alike, or the learner would stay busy and runBatch() would
    // keep refusing.
    inFlight_.remove(key);
    // Adds to the results already shown, such as those of the last batch, instead of replacing
    // them.
    if (!results_)
        results_ = ReportBatchResult{};
    results_->entries.append(entry);
    setMessage(learner.name() + QStringLiteral(" \u00b7 ") + typeText(submission.type()) +
               QStringLiteral(": ") + entry.message);
    emitChanged();
    emit settled();
}

void ReportWorkspace::replace(const ReportCardRecord& record) {
    // The new record goes first, whether it replaces one or is added. Id and student id must both
    // match for an old one to be dropped.
    QList<ReportCardRecord> next{record};
    for (const ReportCardRecord& r : saved_)
        if (!(r.id == record.id && r.studentId == record.studentId))
            next.append(r);
    saved_ = next;
    savedChanged();
    emitChanged();
}

// Empties everything that belongs to the former account. Coroutines still waiting are not
// cancelled; they find current() false on return and end without writing, which is why the flags
// they would have reset are reset here.
void ReportWorkspace::scopeChanged() {
    saved_.clear();
    savedChanged();
    results_.reset();
    savedFolder_.reset();
    batchAction_.reset();
    stop_ = true;
    sources_.clear();
    inFlight_.clear();
    pending_.clear();
    selected_.clear();
    // openReview() refuses from now on, since the staff right was granted to the former account.
    staff_ = false;
    loading_ = false;
    running_ = false;
    setMessage(t("msg.accountChanged"));
    emitChanged();
    emit settled();
}

} // namespace tessaly::report_cards
