/*
 * Makes, files, approves and saves a learner's report cards. Sources come from the
 * learner-evaluations client or the local sessions; submit checks a request, reuses or generates
 * the PDF and gets it approved, while generate builds the file, creates or updates the server
 * record and uploads to it, in that order. The long operations copy their services before the
 * first wait, and owner_ anchors the running progress loads so that their waits end with the
 * service. The caller's check runs between steps and stops the work by throwing.
 */
#include "app/features/report_cards/report_management_service.h"

#include "app/api/api_errors.h"
#include "app/core/async.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"

#include <QPointer>
#include <cmath>
#include <stdexcept>

namespace tessaly::report_cards {

using evaluation::EvaluationSession;

namespace {

// The observations that generate copies from a remote evaluation into the skills test.
const QStringList& managedObservationKeys() {
    static const QStringList keys{QStringLiteral("eye_hand_ear"), QStringLiteral("cross_dominance"),
                                  QStringLiteral("wilkins_test"),
                                  QStringLiteral("eye_muscle_movement")};
    return keys;
}

// Blank text becomes no term; other text is passed on untrimmed.
std::optional<QString> managedTerm(const QString& text) {
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<qint64> managedYear(std::optional<int> year) {
    return year ? std::optional<qint64>(*year) : std::nullopt;
}

// No number gives an empty text and not "0", so a stored field can tell missing from zero.
QString managedNumberText(std::optional<int> value) {
    return value ? QString::number(*value) : QString();
}

// An absent key counts as blank, and so does a field of spaces only.
bool managedFieldFilled(const ReviewFields& fields, const QString& key) {
    return !fields.value(key).trimmed().isEmpty();
}

// The check's result is not used, so throwing is its only way to stop the run. An empty check lets
// the run go on.
void managedCheck(const ReportCheck& check) {
    if (check)
        check();
}

// Where the last section of a progress load lands, and the latch its end opens.
struct ManagedProgressWait {
    // Empty until the first section arrives; each later section replaces it.
    std::optional<ProgressSection> last;
    async::Gate ended;
};

} // namespace

QString reportActionText(ReportAction action) {
    switch (action) {
    case ReportAction::submit:
        return QStringLiteral("Submit");
    case ReportAction::generateAndShare:
        return QStringLiteral("Generate & Share");
    case ReportAction::generateAndPrint:
        return QStringLiteral("Generate & Print");
    }
    return {};
}

ReportSubmission::ReportSubmission(ReportStudent student, ManagedReportType type,
                                   ReportSource source, ReportAction action, QString title,
                                   QString term, std::optional<int> year,
                                   std::optional<ReportCardRecord> existing, ReviewFields fields,
                                   bool regenerate, QSet<QString> automaticFields)
    : student_(std::move(student)), type_(type), source_(std::move(source)), action_(action),
      title_(std::move(title)), term_(std::move(term)), year_(year), existing_(std::move(existing)),
      fields_(std::move(fields)), regenerate_(regenerate),
      automaticFields_(std::move(automaticFields)) {}

// Learner and type alone make the key, so submissions that differ only in source, term or action
// share it.
QString ReportSubmission::key() const {
    return student_.slug() + u'|' + wireValue(type_);
}

ReportBatchIdentity ReportSubmission::identity() const {
    ReportBatchIdentity id;
    id.studentName = student_.name();
    id.evaluationName = source_.evaluationName;
    id.detail = label(type_);
    id.action = reportActionText(action_);
    return id;
}

// A missing remote client, local store or provider set leaves its member empty, and the
// ReportManagementService constructor then refuses the result.
ReportManagementDeps reportManagementDeps(const ReportCardServices& services,
                                          std::shared_ptr<evaluation::CorvantaStudentApi> corvanta,
                                          std::shared_ptr<evaluation::EvaluationRemoteApi> remote,
                                          std::shared_ptr<evaluation::EvaluationLocalDb> local) {
    ReportManagementDeps d;
    d.repository = services.repository;
    d.corvanta = std::move(corvanta);
    d.files = services.files;
    if (remote)
        d.evaluationReports = std::make_shared<CorvantaReportService>(std::move(remote));
    d.readingReports = std::make_shared<TessalyReadingReportService>();
    d.skillsTests = std::make_shared<TessalyReadingSkillsTestService>();
    // The function holds the store by shared pointer, so the store lives at least as long as the
    // function.
    if (local)
        d.localSessions = [local](QString slug) { return local->listForStudent(std::move(slug)); };
    if (const auto providers = services.providers) {
        // Held weakly, unlike the local store, so these deps do not keep the providers alive. Once
        // they are gone, a request for results throws CancelledException.
        std::weak_ptr<ReportCardProviders> weak = providers;
        d.results = [weak](QObject* owner, const QString& slug, ResultsHandler onSection,
                           std::function<void()> onEnd) {
            const auto p = weak.lock();
            if (!p)
                throw CancelledException(QStringLiteral("Lesson results are closed."));
            return p->loadReportCardResults(owner, slug, std::move(onSection), std::move(onEnd));
        };
    }
    return d;
}

// Each dependency the methods use is tested here, so they can call it without a test of their own.
// owner_ is a plain QObject that becomes the parent of each progress load's anchor.
ReportManagementService::ReportManagementService(ReportManagementDeps deps)
    : deps_(std::move(deps)), owner_(std::make_unique<QObject>()) {
    const auto refuse = [](const char* what) {
        throw std::invalid_argument(std::string("ReportManagementService needs ") + what);
    };
    if (!deps_.repository)
        refuse("its report card repository");
    if (!deps_.corvanta)
        refuse("its learner-evaluations client");
    if (!deps_.files)
        refuse("its report file service");
    if (!deps_.evaluationReports)
        refuse("its evaluation report client");
    if (!deps_.readingReports || !deps_.skillsTests)
        refuse("its report document services");
    if (!deps_.localSessions)
        refuse("the local evaluation sessions");
    if (!deps_.results)
        refuse("the learner's lesson results");
}

// Destroying owner_ deletes the anchors below it. Their destroyed signal opens the gates, so no
// latestReadingProgress call is left waiting after the service is gone.
ReportManagementService::~ReportManagementService() = default;

// The slug in the server's answer wins over the learner's own, and the one grade of the index goes
// to every source in the list.
QCoro::Task<QList<ReportSource>> ReportManagementService::sources(ReportStudent student) {
    const std::shared_ptr<evaluation::CorvantaStudentApi> api = deps_.corvanta;
    auto fetch = api->list(student.slug());
    const evaluation::EvaluationIndex index = co_await std::move(fetch);
    const QString backendSlug = index.slug.value_or(student.slug());
    QList<ReportSource> out;
    for (const evaluation::StudentEvaluation& item : index.items)
        out.append(ReportSource::fromCorvanta(item, student, backendSlug, index.grade));
    co_return out;
}

// The function is copied, with whatever it holds, so that it lasts through the wait even if the
// service does not.
QCoro::Task<QList<ReportSource>> ReportManagementService::localSources(ReportStudent student) {
    const auto load = deps_.localSessions;
    auto list = load(student.slug());
    const QList<EvaluationSession> sessions = co_await std::move(list);
    QList<ReportSource> out;
    for (const EvaluationSession& s : sessions)
        out.append(localSource(s));
    co_return out;
}

// Turns result rows into reading progress, section by section, and passes the loading and failure
// flags through unchanged. Level and slug are read at the call, so a later change to the student
// is not seen.
SectionWatch ReportManagementService::readingProgress(QObject* owner, const ReportStudent& student,
                                                      ProgressHandler onSection,
                                                      std::function<void()> onEnd) {
    const std::optional<int> level = student.currentLevel();
    const QString slug = student.slug();
    ResultsHandler rows = [onSection, level, slug](const ResultsSection& s) {
        ProgressSection p;
        p.value = ReadingReportProgress::fromResults(s.value, level, slug);
        p.loading = s.loading;
        p.remoteFailed = s.remoteFailed;
        p.cacheFailed = s.cacheFailed;
        if (onSection)
            onSection(p);
    };
    return deps_.results(owner, slug, std::move(rows), std::move(onEnd));
}

// Turns the callbacks of readingProgress into one awaited value: each section overwrites the one
// before, the end opens the gate, and the final section is returned. Its failure flags are left
// for the caller to judge.
QCoro::Task<ProgressSection> ReportManagementService::latestReadingProgress(ReportStudent student) {
    auto wait = std::make_shared<ManagedProgressWait>();
    // The load lives below its own anchor; the service's end ends the wait as well.
    auto* anchor = new QObject(owner_.get());
    // The gate is the connection's context, so the connection and the raw pointer in it go when
    // the wait goes. The end handler alone is not enough: an anchor deleted early must open the
    // gate too.
    QObject::connect(anchor, &QObject::destroyed, &wait->ended,
                     [w = wait.get()] { w->ended.open(); });
    // Weak, so that handlers still held by the load do not keep the wait alive past its coroutine.
    std::weak_ptr<ManagedProgressWait> weak = wait;
    readingProgress(
        anchor, student,
        [weak](const ProgressSection& s) {
            if (const auto w = weak.lock())
                w->last = s;
        },
        [weak] {
            if (const auto w = weak.lock())
                w->ended.open();
        });
    // After the wait only locals are used, since the service may be what ended it. In that case
    // the anchor is already deleted, the pointer is null and there is nothing left to delete.
    const QPointer<QObject> alive(anchor);
    auto ended = wait->ended.wait();
    co_await std::move(ended);
    if (alive)
        alive->deleteLater();
    // No section at all, or a last one still marked as loading, means the load was cut off;
    // half-loaded numbers must not go into a report.
    if (!wait->last || wait->last->loading)
        throw CancelledException(QStringLiteral("Lesson progress load ended early"));
    const ProgressSection last = *wait->last;
    co_return last;
}

// readyOnly asks for the reviewed PDF at the record's content revision; the plain download names
// no revision.
QCoro::Task<QByteArray> ReportManagementService::pdf(ReportStudent student, ReportCardRecord record,
                                                     bool readyOnly) {
    const std::shared_ptr<ReportCardRepository> repo = deps_.repository;
    if (readyOnly) {
        auto download =
            repo->downloadReviewedPdf(record.id, student.slug(), record.contentRevision);
        const ReportCardBinaryFile file = co_await std::move(download);
        const QByteArray bytes = file.bytes;
        co_return bytes;
    }
    auto download = repo->downloadPdf(record.id, student.slug());
    const ReportCardBinaryFile file = co_await std::move(download);
    const QByteArray bytes = file.bytes;
    co_return bytes;
}

// The order matters: checks, PDF, record, upload. The upload needs a record's id, so the record is
// saved before it; the PDF is built before both, so a failed build leaves the records as they
// were.
QCoro::Task<ReportCardRecord> ReportManagementService::generate(ReportGeneration g) {
    const ReportManagementDeps deps = deps_;
    managedCheck(g.check);
    // These refusals lie outside the try, so they reach the caller without a step attached. The
    // dereferences of g.source, and of its session or evaluation further down, depend on this
    // test.
    if (const auto problem = generationProblem(g.type, g.source))
        throw api::StateError(*problem);
    // Updating another learner's record would file this learner's PDF under theirs.
    if (g.existing && !g.student.owns(*g.existing))
        throw api::StateError(kNotThisStudent);
    const ReportSource source = *g.source;
    const std::optional<QString> term = managedTerm(g.term);
    const std::optional<qint64> year = managedYear(g.year);

    // Names the stage for the failure raised in the catch. It has to change before the call it
    // describes, or a failed upload would be reported as a failed save.
    QString step = kStepGenerate;
    try {
        ReviewFields stored = g.fields;
        // With a remote evaluation the stored fields name the source, replacing what the caller
        // had under these two keys.
        if (source.evaluation) {
            stored.insert(review_keys::kSelectedEvaluation, source.evaluation->evaluationSlug);
            stored.insert(review_keys::kEvaluationName, source.evaluationName);
        }
        QString fileName;
        QByteArray bytes;
        if (g.type == ManagedReportType::evaluation) {
            // The evaluation report arrives as a finished PDF; the other two types are built from
            // a session by the document services.
            auto fetch = deps.evaluationReports->fetchEvaluationPdf(
                source.evaluation->evaluationSlug, wireValue(ManagedReportType::evaluation));
            const evaluation::EvaluationReportBinaryResult file = co_await std::move(fetch);
            fileName = file.fileName;
            bytes = file.bytes;
        } else if (g.type == ManagedReportType::reading) {
            // The reviewed fields are laid over the session first, so that a filled field can be
            // read back through the session below.
            EvaluationSession session = applyReportFields(*source.session, g.fields);
            // This goes through the service itself and not the copied deps. Nothing in this branch
            // waits before it, so the service still exists; a wait added above would break that.
            auto progressLoad = latestReadingProgress(g.student);
            const ProgressSection section = co_await std::move(progressLoad);
            // Either source of lesson rows is enough; the report is refused only when both have
            // failed.
            if (section.remoteFailed && section.cacheFailed)
                throw api::StateError(kLessonsUnavailable);
            const ReadingReportProgress& p = section.value;
            // A filled field wins, even if the session then holds no number for it; a blank one
            // takes the latest progress. With a blank field and a latest speed of 140, the session
            // gets 140 and the stored field "140".
            const std::optional<int> speed = managedFieldFilled(g.fields, review_keys::kCurrentWpm)
                                                 ? session.infoCurrentReadingSpeed()
                                                 : p.latestReadingSpeed;
            const std::optional<double> comprehension =
                managedFieldFilled(g.fields, review_keys::kCurrentComprehension)
                    ? session.infoCurrentComprehension()
                    : (p.latestComprehension ? std::optional<double>(*p.latestComprehension)
                                             : std::nullopt);
            // For a blank field the online level goes before the latest one.
            const std::optional<int> level =
                managedFieldFilled(g.fields, review_keys::kCurrentLevel)
                    ? session.infoCurrentLevel()
                    : (p.onlineLevel ? p.onlineLevel : p.latestLevel);
            // The chosen values go into the session, which feeds the PDF, and into the stored
            // fields of the record, so both rest on the same choice.
            EvaluationSession::Changes c;
            c.infoCurrentReadingSpeed = evaluation::Clearable<int>(speed);
            c.infoCurrentComprehension = evaluation::Clearable<double>(comprehension);
            c.infoCurrentLevel = evaluation::Clearable<int>(level);
            session = session.copyWith(c);
            stored.insert(review_keys::kCurrentWpm, managedNumberText(speed));
            // Stored as a whole number with halves rounded away from zero: 87.5 becomes "88",
            // while the session keeps 87.5. NaN and infinity cannot be converted to an integer, so
            // they are stored as empty text.
            stored.insert(review_keys::kCurrentComprehension,
                          comprehension && std::isfinite(*comprehension)
                              ? QString::number(qint64(std::round(*comprehension)))
                              : QString());
            stored.insert(review_keys::kCurrentLevel, managedNumberText(level));
            // The session's class count goes first, else the lesson count of the progress.
            stored.insert(review_keys::kClasses,
                          QString::number(session.infoNoClasses().value_or(p.lessonCount)));

            ReadingReportInputs inputs;
            inputs.centreName = g.student.centreName();
            if (source.evaluation) {
                inputs.sourceLabel = QStringLiteral("Corvanta evaluation");
                inputs.missingValueLabel = QStringLiteral("Not supplied by Corvanta");
            }
            inputs.progress = p;
            inputs.evaluation = session;
            inputs.avatar = g.student.avatar();
            inputs.dateOfBirth = g.student.dateOfBirth();
            inputs.grade = g.student.grade();
            inputs.studentId = g.student.slug();
            inputs.studentName = g.student.name();
            inputs.term = term;
            inputs.title = g.title;
            inputs.year = g.year;
            inputs.useTestedWhenCurrentMissing = false;
            auto build = deps.readingReports->build(std::move(inputs));
            const GeneratedTessalyReadingReport file = co_await std::move(build);
            fileName = file.fileName;
            bytes = file.bytes;
        } else {
            const EvaluationSession session = applyReportFields(*source.session, g.fields);
            ReadingSkillsTestInputs inputs;
            inputs.centreName = g.student.centreName();
            if (source.evaluation) {
                // Only observations that have a text are inserted. A local session has no remote
                // evaluation, so its inputs get none of them.
                for (const QString& key : managedObservationKeys()) {
                    if (const auto value = source.evaluation->fieldText(key))
                        inputs.fields.insert(key, *value);
                }
            }
            inputs.evaluation = session;
            inputs.avatar = g.student.avatar();
            inputs.studentName = g.student.name();
            inputs.term = term;
            inputs.title = g.title;
            inputs.year = g.year;
            auto build = deps.skillsTests->build(std::move(inputs));
            const GeneratedTessalyReadingSkillsTest file = co_await std::move(build);
            fileName = file.fileName;
            bytes = file.bytes;
        }
        // Last chance to stop before the repository is asked to change anything.
        managedCheck(g.check);

        // The existing record is updated only when type and source both match. A reading report
        // first made from one session and now generated from another gets a new record, and the
        // earlier one stays as it was.
        const bool sameSource =
            g.existing && g.existing->reportType == wireValue(g.type) &&
            (source.evaluation
                 ? g.existing->sourceEvaluationSlug == source.evaluation->evaluationSlug
                 : g.existing->sourceSessionId == source.session->id());
        ReportCardRecord record;
        if (sameSource) {
            step = kStepSave;
            // An update sends only these values; the file name follows with the upload.
            ReportCardChanges changes;
            changes.title = g.title;
            changes.term = term;
            changes.year = year;
            changes.reviewFields = stored;
            auto update = deps.repository->update(g.existing->id, g.student.slug(), changes);
            record = co_await std::move(update);
        } else {
            step = kStepCreate;
            NewReportCard card;
            card.reportType = wireValue(g.type);
            card.reviewFields = stored;
            card.source = reportSourceValue(g.type);
            if (source.evaluation)
                card.sourceEvaluationSlug = source.evaluation->evaluationSlug;
            card.studentName = g.student.name();
            card.studentSlug = g.student.slug();
            card.term = term;
            card.title = g.title;
            card.year = year;
            // Just one of the two source ids is set, the same one that sameSource compares on the
            // next run.
            if (!source.evaluation)
                card.sourceSessionId = source.session->id();
            card.fileName = fileName;
            auto create = deps.repository->create(card);
            record = co_await std::move(create);
        }
        // A stop here comes after the record was saved but before its PDF is sent.
        managedCheck(g.check);

        step = kStepUpload;
        // The upload's answer is what the caller gets, so it holds the record as it stands after
        // the file arrived.
        auto upload = deps.repository->uploadPdf(bytes, fileName, record.id, g.student.slug());
        const ReportCardRecord uploaded = co_await std::move(upload);
        co_return uploaded;
    } catch (...) {
        // What is thrown inside the try, a stop by the check included, is turned into a failure
        // that carries the step reached.
        throw reportFailure(std::current_exception(), step);
    }
}

// Submitting an evaluation report only creates or updates its record. The other requests make sure
// that a current PDF exists, and the reading and skills reports are then approved as well.
QCoro::Task<ReportCardRecord> ReportManagementService::submit(ReportSubmission submission,
                                                              ReportCheck check) {
    const ReportManagementDeps deps = deps_;
    // These refer into the parameter, which lives in the coroutine's frame, so they hold across
    // the waits.
    const ReportStudent& student = submission.student();
    const ReportSource& source = submission.source();
    const ManagedReportType type = submission.type();
    const std::optional<QString> term = managedTerm(submission.term());
    const std::optional<qint64> year = managedYear(submission.year());
    managedCheck(check);
    if (type == ManagedReportType::evaluation && !source.evaluation)
        throw api::StateError(kEvaluationFromCorvanta);
    // Tested here as well as in generate, because a submission that reuses its PDF never calls
    // generate.
    if (submission.existing() && !student.owns(*submission.existing()))
        throw api::StateError(kNotThisStudent);

    if (type == ManagedReportType::evaluation && submission.action() == ReportAction::submit) {
        // The record made on this path points to the evaluation by its slug and no PDF is built,
        // so a source that is not synced is refused.
        if (!source.synced)
            throw api::StateError(kSelectSynced);
        // Starts from the fields the existing record has stored, so its other entries survive the
        // update and only the two source fields are replaced.
        ReviewFields fields =
            submission.existing() ? submission.existing()->reviewFields : ReviewFields();
        fields.insert(review_keys::kSelectedEvaluation, source.evaluation->evaluationSlug);
        fields.insert(review_keys::kEvaluationName, source.evaluationName);
        ReportCardRecord record;
        const auto& existing = submission.existing();
        // Type and source key must both match; otherwise a new record is made and the existing one
        // is left alone.
        if (existing && existing->reportType == ReportCardRecord::kEvaluationReport &&
            reportSourceKey(*existing) == source.key()) {
            ReportCardChanges changes;
            changes.title = submission.title();
            changes.term = term;
            changes.year = year;
            changes.reviewFields = fields;
            auto update = deps.repository->update(existing->id, student.slug(), changes);
            record = co_await std::move(update);
        } else {
            NewReportCard card;
            card.reportType = ReportCardRecord::kEvaluationReport;
            card.reviewFields = fields;
            card.source = reportSourceValue(ManagedReportType::evaluation);
            card.sourceEvaluationSlug = source.evaluation->evaluationSlug;
            card.studentName = student.name();
            card.studentSlug = student.slug();
            card.term = term;
            card.title = submission.title();
            card.year = year;
            auto create = deps.repository->create(card);
            record = co_await std::move(create);
        }
        managedCheck(check);
        co_return record;
    }

    std::optional<ReportCardRecord> record = submission.existing();
    // The test for no record must come before those that read it. A record with a current file,
    // the same type and the same source is reused without building or uploading, unless the
    // submission asks for a new file.
    const bool regenerate = submission.regenerate() || !record || !record->hasCurrentFile() ||
                            record->reportType != wireValue(type) ||
                            reportSourceKey(*record) != source.key();
    if (regenerate) {
        ReportGeneration g;
        // The same check goes along, so it also runs between the steps of the generation.
        g.check = check;
        g.existing = submission.existing();
        g.fields = submission.fields();
        g.source = source;
        g.student = student;
        g.term = submission.term();
        g.title = submission.title();
        g.type = type;
        g.year = submission.year();
        // Called on the service itself, which still exists because nothing on this path has waited
        // yet.
        auto made = generate(std::move(g));
        record = co_await std::move(made);
    }
    managedCheck(check);
    // The record is set by now, either the existing one or the one just generated. One that is
    // already approved is not sent for approval again.
    if (type != ManagedReportType::evaluation && !record->isApproved()) {
        auto approve = deps.repository->reviewAction(student.slug(), *record, true);
        record = co_await std::move(approve);
    }
    // A stop here withholds the record from the caller although the server's work is done.
    managedCheck(check);
    const ReportCardRecord out = *record;
    co_return out;
}

// The check runs before and after the download and then goes to the file service with the export.
QCoro::Task<std::optional<SavedReportCardFile>>
ReportManagementService::saveOnComputer(ReportStudent student, ReportCardRecord record,
                                        ReportCheck check, QString term, qint64 year) {
    const std::shared_ptr<ReportCardFileService> files = deps_.files;
    managedCheck(check);
    // Refused before the download, so another learner's PDF is not filed under this learner's
    // name.
    if (!student.owns(record))
        throw api::StateError(kNotThisStudent);
    auto download = pdf(student, record, false);
    QByteArray bytes = co_await std::move(download);
    managedCheck(check);
    // The names come from the student; the ids, type and revision come from the record. A missing
    // centre or tenant id becomes an empty text.
    TermReportExport e;
    e.bytes = std::move(bytes);
    e.centreId = record.centreId.value_or(QString());
    e.centreName = student.centreName();
    e.check = check;
    e.reportCardId = record.id;
    e.reportType = record.reportType;
    e.revision = record.contentRevision;
    e.studentName = student.name();
    e.tenantId = record.tenantId.value_or(QString());
    e.term = term;
    e.year = year;
    auto save = files->saveInTermFolder(std::move(e));
    const SavedReportCardFile saved = co_await std::move(save);
    // The result holds a file whenever this returns; failures arrive as exceptions.
    co_return std::optional<SavedReportCardFile>(saved);
}

// The copied pointer keeps the file service alive through the wait, even if this object goes
// first.
QCoro::Task<void> ReportManagementService::openSavedFolder(QString path) {
    const std::shared_ptr<ReportCardFileService> files = deps_.files;
    auto open = files->openDirectory(std::move(path));
    co_await std::move(open);
}

} // namespace tessaly::report_cards
