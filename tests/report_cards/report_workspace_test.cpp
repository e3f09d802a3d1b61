/*
 * Exercises the report workspace against evaluation and report card servers that run behind one
 * fake gateway, with the real service, API clients and file service in between. A test adds
 * learners, opens a workspace and waits for it to load, starts an action, then waits until nothing
 * is running before it reads messages and results. Review and print dialogs are hooks with answers
 * queued by the test. The later tests put the workspace behind its widgets and check paging,
 * language and look, and the last ones check the page options, the copy table and a route. Sign-in
 * scope is shared by the whole process, so the fixture resets it on both sides of a test.
 */
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_workspace.h"
#include "app/features/report_cards/report_workspace_copy.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/main/app_routes.h"
#include "app/screens/report_cards/report_batch_controls.h"
#include "app/screens/report_cards/report_management_workspace.h"
#include "app/screens/report_cards/student_reports_page.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/widgets/pdf_printing.h"
#include "plugins/memory_secure_storage.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// Takes the English text from the workspace's copy table, so a check using it follows a change of
// wording there.
QString wsText(const char* key) {
    return reportWorkspaceText(key, false);
}

// The report card and evaluation servers behind one fake gateway, the report service over real
// clients of both and a real file service in a temporary folder; the review and print dialogs
// are hooks the test answers.
struct WorkspaceFixture : test::ReportCardFixture {
    // Holds the evaluation side of the backend. The report card side, cards, comes from the base
    // fixture, and answer() decides which of the two gets a request.
    evaluations::EvaluationServer evaluations;
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    // Removed together with the fixture. The Downloads and Documents paths and the printed PDF all
    // lie below it.
    QTemporaryDir folder;
    std::shared_ptr<ReportManagementService> service;
    // Filled by addLearner and handed over when a workspace is opened, so learners have to be
    // added before open().
    QList<ReportStudent> learners;
    QHash<QString, QString> evaluationOf; // learner slug -> its evaluation's slug
    // The review hook: the positions it was opened with, and its answers in turn (true when
    // none are left).
    QStringList reviewed;
    QList<bool> reviewAnswers;
    // The print hook: the job names, and its answers in turn (printed when none are left); a
    // printed one goes to printedFile.
    QStringList printJobs;
    QList<bool> printAnswers;
    // Called inside the print hook, after the job is recorded and before its answer is taken,
    // which lets a test change something in the middle of a batch.
    std::function<void()> whilePrinting;
    QString printedFile;
    QStringList openedFolders;

    WorkspaceFixture() {
        // The scope state outlives a single test, so it is cleared before the clients and the
        // service are built.
        SessionScopeChanges::resetForTests();
        // The same text is what answer() uses as the caller's bearer and looks up in managers.
        storage->values.insert(token_keys::nodeToken, QStringLiteral("staff.jwt"));
        // Captures this, so the fixture has to stay alive and in place for as long as the server
        // can call it.
        server.fallback([this](const test::RecordedRequest& r) { return answer(r); });
        evaluation::CorvantaStudentApi::Options c;
        c.config = config();
        c.links = links();
        c.tokens = std::make_shared<TokenStore>(storage);
        c.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        evaluation::EvaluationRemoteApi::Options e;
        e.config = config();
        e.links = links();
        e.tokens = std::make_shared<TokenStore>(storage);
        e.reportFolders = [d = folder.path()] { return QStringList{d}; };
        ReportManagementDeps d;
        d.repository = repo;
        d.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
        ReportCardFileService::Dependencies files;
        files.downloadsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Downloads");
        };
        files.documentsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Documents");
        };
        // Records the path instead of starting a desktop program, and returns true to report that
        // it opened.
        files.openWithDesktop = [this](const QString& path) {
            openedFolders.append(path);
            return true;
        };
        files.reveal = [](QString) -> QCoro::Task<void> { co_return; };
        d.files = std::make_shared<ReportCardFileService>(std::move(files));
        d.evaluationReports = std::make_shared<CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        ReportDocumentOptions documents;
        documents.bundleFolder = test::bundleFolder();
        d.readingReports = std::make_shared<TessalyReadingReportService>(documents);
        d.skillsTests = std::make_shared<TessalyReadingSkillsTestService>(documents);
        // No session is saved on this computer, so the sources offered to a learner come from the
        // evaluation server.
        d.localSessions = [](QString) -> QCoro::Task<QList<evaluation::EvaluationSession>> {
            co_return {};
        };
        // Both reads give no rows, but they still pass through loadSection, so the two callbacks
        // are handed to the ordinary loader instead of being called from here.
        d.results = [](QObject* owner, const QString&, ResultsHandler onSection,
                       std::function<void()> onEnd) {
            SectionLoad<db::SqlRows> load;
            load.readSaved = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
            load.fetchOnline = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
            load.onSection = std::move(onSection);
            load.onEnd = std::move(onEnd);
            return loadSection(owner, std::move(load));
        };
        // Comes after all dependencies are filled in, because d is moved from here and must not be
        // used again.
        service = std::make_shared<ReportManagementService>(std::move(d));
        printedFile = folder.filePath(QStringLiteral("printed.pdf"));
    }
    // Keeps a sign-in change made by one test, such as the one in the middle of a print batch,
    // from reaching the next.
    ~WorkspaceFixture() { SessionScopeChanges::resetForTests(); }

    // Gets the path of each request before it is answered, so a test can act at the moment a
    // certain request arrives. A hook that refers to a test's locals must be cleared before they
    // go.
    std::function<void(const QString& path)> onRequest;

    // Sends a request to the evaluation server when that one handles the path, and to the report
    // card server otherwise, then copies status, headers and body into the gateway's reply.
    test::FakeResponse answer(const test::RecordedRequest& r) {
        // Routing looks at the path alone; the query is decoded below and passed on separately.
        const QString path = r.rawTarget.section(u'?', 0, 0);
        if (onRequest)
            onRequest(path);
        QList<QPair<QString, QString>> query;
        for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
            query.append({k, v});
        test::FakeResponse out;
        // Applies to the replies of both servers. A test raises it to keep work in flight long
        // enough to look at it.
        out.delayMs = delayMs;
        if (evaluations::EvaluationServer::handles(path)) {
            const evaluations::Reply reply = evaluations.handle(r.method, path, query, r.body);
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
            return out;
        }
        reportcards::Caller caller;
        // The caller is a fixed staff member and is not read from the request. The right to manage
        // depends on whether managers holds this token.
        caller.bearer = QStringLiteral("staff.jwt");
        caller.canManage = managers.contains(caller.bearer);
        caller.name = QStringLiteral("Ms Dube");
        const reportcards::Reply reply = cards.handle(r.method, path, query, r.body, caller);
        out.status = reply.status;
        out.headers = reply.headers;
        out.body = reply.body;
        return out;
    }

    // A learner with one synced evaluation and, when asked, a report of the type made from it
    // (approved with its PDF, or a bare draft naming the evaluation).
    ReportStudent addLearner(const QString& slug, const QString& name,
                             std::optional<ManagedReportType> reportType = std::nullopt,
                             bool approved = true) {
        const std::string s = slug.toStdString();
        evaluations.setStudent(s, {4, "Grade 4", s});
        evaluations::RemoteEvaluation e;
        // Includes the four skills totals as well as speed and comprehension, so missing scores
        // are not what keeps one of these learners from being ready.
        e.fields = {{"name", "Term check " + s},
                    {"language", "english"},
                    {"one_minute_reading", 60},
                    {"speed_reading", 110},
                    {"comprehension", 70},
                    {"form_perception", 15},
                    {"sequence", 18},
                    {"spacial_relations", 12},
                    {"auditory", 30}};
        e.grade = 4;
        const QString evaluationSlug = QString::fromStdString(evaluations.add(s, e).slug);
        // The slug is taken from the evaluation server's reply, so it is kept here for tests that
        // have to name the evaluation.
        evaluationOf.insert(slug, evaluationSlug);
        if (reportType)
            addRecord(slug, name, *reportType, evaluationSlug, approved);
        ReportStudent learner(slug, name, 5, {}, QStringLiteral("Grade 4"), std::nullopt,
                              std::nullopt, QStringLiteral("Hillcrest"));
        // Keeps the order of the calls, and the workspace is opened with this same list.
        learners.append(learner);
        return learner;
    }

    QString addRecord(const QString& slug, const QString& name, ManagedReportType type,
                      const QString& evaluationSlug, bool approved, const char* term = "2",
                      int year = 2025) {
        // The defaults, term 2 of 2025, are also what the batch tests enter as term and year, so
        // these records pass their filters.
        Json record{{"studentSlug", slug.toStdString()},
                    {"studentId", slug.toStdString()},
                    {"studentName", name.toStdString()},
                    {"centreId", "hill"},
                    {"tenantId", "tenant-hill"},
                    {"title", "Saved report"},
                    {"term", term},
                    {"year", year},
                    {"reportType", wireValue(type).toStdString()},
                    {"status", "draft"},
                    {"reviewManaged", true},
                    {"source", "tessaly_generate"},
                    {"sourceEvaluationSlug", evaluationSlug.toStdString()},
                    {"fileName", QString(name + QStringLiteral(" report.pdf")).toStdString()},
                    {"updatedAt", "2026-02-01T10:00:00Z"}};
        if (approved) {
            // Approval is shown by these two fields alone; the status above still reads "draft". A
            // record without them is the draft that tests expect not to be ready.
            record["approvedRevision"] = 1;
            record["approvedBy"] = "Ms Dube";
        }
        return QString::fromStdString(
            cards.add(slug.toStdString(), record, reportcards::ReportCardServer::pdf(name)));
    }

    // The hooks capture this, so whatever holds them must go before the fixture does. The tests
    // declare the fixture first, and locals are destroyed in reverse order.
    ReportWorkspaceHooks hooks() {
        ReportWorkspaceHooks h;
        h.review = [this](ReportReviewRequest r) -> QCoro::Task<bool> {
            // A run through a selection gives positions such as "2 of 3"; a request without a
            // position is recorded under the learner's slug.
            reviewed.append(r.position.value_or(r.student.slug()));
            co_return reviewAnswers.isEmpty() ? true : reviewAnswers.takeFirst();
        };
        h.print = [this](QByteArray pdf, QString job, std::function<bool()>) -> QCoro::Task<bool> {
            printJobs.append(job);
            if (whilePrinting)
                whilePrinting();
            // The list is checked first because takeFirst must not be called on an empty one. A
            // false answer returns before anything is written, so printedFile keeps what an
            // earlier job printed.
            if (!printAnswers.isEmpty() && !printAnswers.takeFirst())
                co_return false;
            // With PDF output QPrinter writes to a file, so the ordinary page printing runs
            // without a device and leaves something to check.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedFile);
            co_return widgets::printPdfPages(printer, pdf);
        };
        return h;
    }

    // start() sets the load going and the wait lets it finish, so callers get a workspace that
    // already knows its saved reports. A time-out is recorded as a failure, but the workspace is
    // still returned.
    std::unique_ptr<ReportWorkspace> open() {
        auto w = std::make_unique<ReportWorkspace>(learners, service, hooks());
        w->start();
        EXPECT_TRUE(test::waitUntil([&] { return !w->loading(); }));
        return w;
    }

    // Runs a batch to its end: true when it settled with results.
    static bool runToEnd(ReportWorkspace& w, ReportWorkspaceAction action) {
        // Selects all learners, ready or not, so a batch also has to deal with the ones it cannot
        // serve.
        w.selectAll();
        w.runBatch(action);
        // Returns false only on a time-out. A batch that refuses to start is not running either
        // and gives true at once, so callers also have to check results().
        return test::waitUntil([&] { return !w.running(); }, 30000);
    }
};

// One line for each entry, in result order, as "name: message" with the code in brackets when
// there is one.
QStringList messages(const ReportBatchResult& result) {
    QStringList out;
    for (const ReportBatchEntry& e : result.entries)
        out << e.identity.studentName + QStringLiteral(": ") + e.message +
                   (e.code ? QStringLiteral(" (") + *e.code + u')' : QString());
    return out;
}

} // namespace

// With exactly one learner the workspace reads that learner's own list, under /students/. With
// two, and also with none, it reads the centre's list.
TEST(ReportWorkspace, OneLearnerListsItsOwnReportsAnyOtherNumberTheCentres) {
    struct Case {
        int learners;
        bool own;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learners);
        // A fixture for each case, so the last recorded request belongs to this case and not to
        // the one before.
        WorkspaceFixture f;
        for (int i = 0; i < c.learners; ++i)
            f.addLearner(QStringLiteral("l%1").arg(i), QStringLiteral("Learner %1").arg(i));
        auto w = f.open();
        ASSERT_FALSE(f.server.requests().isEmpty());
        // Cuts the target at the question mark, so a match inside the query cannot count as a
        // match in the path.
        const QString path = f.server.requests().last().rawTarget.section(u'?', 0, 0);
        EXPECT_EQ(path.contains(QStringLiteral("/students/")), c.own) << path.toStdString();
        EXPECT_TRUE(w->staffAccess());
        EXPECT_FALSE(w->message().has_value());
    }
}

// Ready depends on the report type. A reading report needs an approved saved report that passes
// the term and year filters. An evaluation report needs a chosen evaluation, which also has to be
// among the learner's sources once those are known.
TEST(ReportWorkspace, ReadinessFollowsTheChosenEvaluationTheFiltersAndTheLoadedSources) {
    WorkspaceFixture f;
    const ReportStudent ana = f.addLearner("ana", "Ana", ManagedReportType::reading, true);
    const ReportStudent bo = f.addLearner("bo", "Bo", ManagedReportType::reading, false);
    const ReportStudent cy = f.addLearner("cy", "Cy"); // no report, so no chosen evaluation
    auto w = f.open();
    // Before the sources load a chosen evaluation counts as ready.
    EXPECT_TRUE(w->ready(ana, ManagedReportType::evaluation));
    EXPECT_FALSE(w->ready(cy, ManagedReportType::evaluation));
    EXPECT_EQ(w->evaluationLine(cy), wsText("evaluation.choose"));
    EXPECT_TRUE(w->ready(ana, ManagedReportType::reading));
    EXPECT_FALSE(w->ready(bo, ManagedReportType::reading)) << "a draft is not ready";
    // The saved report is for term 2, so asking for term 3 hides it; clearing the text lifts the
    // filter again.
    w->setTermText(QStringLiteral("3"));
    EXPECT_FALSE(w->ready(ana, ManagedReportType::reading)) << "another term";
    w->setTermText(QString());
    w->setYearText(QStringLiteral("2025"));
    EXPECT_TRUE(w->ready(ana, ManagedReportType::reading));

    // Loaded: ready only while the evaluation is still offered.
    w->cacheSources(QStringLiteral("ana"), {});
    // An empty cached list means the sources are known and there are none. That differs from
    // sources not loaded yet, where the same choice still counted as ready above.
    EXPECT_FALSE(w->ready(ana, ManagedReportType::evaluation));
    EXPECT_TRUE(w->evaluationLine(ana).startsWith(wsText("evaluation.refresh")));

    // Select Ready for a reading report takes only the approved one.
    w->selectReady();
    EXPECT_EQ(w->selected(), QSet<QString>{QStringLiteral("ana")});
    EXPECT_TRUE(w->readyOnly());
}

// Readiness for evaluation reports needs the sources of each learner, so selecting runs as a job
// of its own: the message says at once that it is checking, and the selection follows when the job
// ends.
TEST(ReportWorkspace, SelectReadyForEvaluationsListsAFailingCheckAndLeavesItOut) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana", ManagedReportType::reading);
    f.addLearner("bo", "Bo", ManagedReportType::reading);
    f.addLearner("cy", "Cy", ManagedReportType::reading);
    auto w = f.open();
    w->setType(ManagedReportType::evaluation);
    evaluations::Reply failure;
    failure.status = 500;
    failure.body = R"({"message":"down"})";
    // Has to be queued before selectReady, so that the first learner call, the one for Ana, meets
    // the failure.
    f.evaluations.answerNextLearnerCall(failure);
    w->selectReady();
    EXPECT_EQ(w->message(), wsText("msg.checking"));
    ASSERT_TRUE(test::waitUntil([&] { return !w->running(); }));
    // Of three checks one fails and the run still goes on: two learners are selected, and the
    // results show 1 failed and 2 succeeded.
    EXPECT_EQ(w->selected().size(), 2);
    EXPECT_FALSE(w->selected().contains(QStringLiteral("ana"))) << "the first check failed";
    EXPECT_EQ(w->message(), QStringLiteral("1") + wsText("msg.checksFailed"));
    ASSERT_TRUE(w->results());
    EXPECT_EQ(w->results()->failed(), 1);
    EXPECT_EQ(w->results()->succeeded(), 2);

    // A learner's sources are asked once.
    const auto calls = f.evaluations.learnerCalls().size();
    // The sources of Bo and Cy are now cached, while a failed check leaves nothing behind. Only
    // Ana is asked about again, which makes one more call.
    w->selectReady();
    ASSERT_TRUE(test::waitUntil([&] { return !w->running(); }));
    EXPECT_EQ(f.evaluations.learnerCalls().size(), calls + 1) << "only the failed one again";
    EXPECT_FALSE(w->results()) << "no check failed";
}

// The answer of the hook steers the run: true goes on to the next learner and false ends it. With
// {true, false} the dialogs 1 of 3 and 2 of 3 open and the third does not.
TEST(ReportWorkspace, ViewAndEditRunsThroughTheSelectionUntilADialogIsClosed) {
    WorkspaceFixture f;
    for (const char* s : {"ana", "bo", "cy"})
        f.addLearner(s, QString::fromLatin1(s).toUpper(), ManagedReportType::reading);
    auto w = f.open();
    w->selectAll();
    f.reviewAnswers = {true, false};
    w->reviewSelected();
    ASSERT_TRUE(test::waitUntil([&] { return !w->reviewing(); }));
    EXPECT_EQ(f.reviewed, (QStringList{"1 of 3", "2 of 3"}));

    f.reviewed.clear();
    // The queued answers are used up, so each dialog now returns true. The run begins again at 1
    // of 3 and does not resume where the last one ended.
    w->reviewSelected();
    ASSERT_TRUE(test::waitUntil([&] { return !w->reviewing(); }));
    EXPECT_EQ(f.reviewed, (QStringList{"1 of 3", "2 of 3", "3 of 3"}));
}

// Sends the same submission in two rounds, first against a failing server and then against a
// working one. After a failure its values stay in pending() under its key; after a success they
// are removed.
TEST(ReportWorkspace, AQueuedSubmissionRunsOncePerKeyAndKeepsItsValuesOnlyWhenItFails) {
    WorkspaceFixture f;
    const ReportStudent ana = f.addLearner("ana", "Ana", ManagedReportType::reading, false);
    const ReportStudent bo = f.addLearner("bo", "Bo", ManagedReportType::reading);
    auto w = f.open();
    w->cacheSources(QStringLiteral("ana"), {});
    // Asks the service directly, because the list just cached in the workspace for Ana is empty
    // and has no source to submit.
    auto sources = f.service->sources(ana);
    const QList<ReportSource> list = test::runTask(std::move(sources));
    ASSERT_FALSE(list.isEmpty());
    const ReportSubmission submission(ana, ManagedReportType::skills, list.first(),
                                      ReportAction::submit, QStringLiteral("Skills"),
                                      QStringLiteral("2"), 2025, std::nullopt, {}, true);

    struct Case {
        bool fail;
        bool keptPending;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        // Holds each reply back for 150 ms, so the checks below run while the submission is still
        // in flight.
        f.delayMs = 150;
        if (c.fail)
            f.cards.answerNext(reportcards::Reply::failure(500, "down"));
        f.cards.clearRequests();
        w->enqueue(submission);
        w->enqueue(submission); // in flight: nothing more
        EXPECT_TRUE(w->busy(ana, ManagedReportType::skills));
        EXPECT_EQ(w->message(), QStringLiteral("Ana \u00b7 Reading Skills Test: preparing\u2026"));
        // A busy key keeps its learner's dialogs shut, not another learner's.
        auto blocked = w->openReview(ana, ManagedReportType::reading);
        EXPECT_FALSE(test::runTask(std::move(blocked)));
        // Nothing of Bo's is in flight, so the dialog opens, and with no queued answers the hook
        // returns true.
        auto other = w->openReview(bo, ManagedReportType::reading);
        EXPECT_TRUE(test::runTask(std::move(other)));
        w->runBatch(ReportWorkspaceAction::print);
        EXPECT_FALSE(w->running()) << "no batch while a submission runs";
        ASSERT_TRUE(test::waitUntil([&] { return w->inFlight().isEmpty(); }, 30000));
        f.delayMs = 0;
        // Only the failed round may leave the submission here. The second round has to clear what
        // the first one kept.
        EXPECT_EQ(w->pending().contains(submission.key()), c.keptPending);
        ASSERT_TRUE(w->results());
        const ReportBatchEntry& last = w->results()->entries.last();
        EXPECT_EQ(last.status, c.fail ? ReportBatchStatus::failed : ReportBatchStatus::succeeded);
        if (!c.fail)
            EXPECT_EQ(last.message, QStringLiteral("Submitted \u00b7 Ready"));
    }
    // One entry for each round: the second enqueue calls added none, and the success did not take
    // the place of the earlier failure.
    EXPECT_EQ(w->results()->entries.size(), 2);
}

// Both ends of the range count: 1900 and 2200 start, 1899 and 2201 do not. Term 5 and an empty
// term or year are refused, and a refused batch does not start at all; it only sets the message.
TEST(ReportWorkspace, GenerateNeedsTermOneToFourAndAYearFrom1900To2200) {
    struct Case {
        const char* term;
        const char* year;
        bool starts;
    } cases[] = {{"5", "2025", false}, {"", "2025", false}, {"2", "1899", false},
                 {"2", "2201", false}, {"2", "", false},    {"2", "1900", true},
                 {"2", "2200", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + "/" + c.year);
        WorkspaceFixture f;
        f.addLearner("ana", "Ana", ManagedReportType::reading);
        auto w = f.open();
        w->setTermText(QString::fromLatin1(c.term));
        w->setYearText(QString::fromLatin1(c.year));
        w->selectAll();
        w->runBatch(ReportWorkspaceAction::generate);
        // Read straight after runBatch with no waiting, so a batch that is accepted has to count
        // as running from the moment of the call.
        EXPECT_EQ(w->running(), c.starts);
        EXPECT_EQ(w->message(), c.starts ? QStringLiteral("Preparing Generate for 1 students\u2026")
                                         : wsText("msg.termYear"));
        // Lets a started batch end before the workspace and the fixture are destroyed. For a
        // refused one this returns at once.
        test::waitUntil([&] { return !w->running(); }, 30000);
    }
}

// Ana already has an approved PDF for term 2 of 2025, so Generate keeps that file and saves it on
// this computer instead of making a new one. Cy has no report and so no chosen evaluation, which
// is a skip and not a failure.
TEST(ReportWorkspace, GenerateKeepsASavedPdfAndSavesItInTheTermFolder) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana", ManagedReportType::reading);
    f.addLearner("cy", "Cy"); // no chosen evaluation: skipped, the batch goes on
    auto w = f.open();
    w->setTermText(QStringLiteral("2"));
    w->setYearText(QStringLiteral("2025"));
    ASSERT_TRUE(WorkspaceFixture::runToEnd(*w, ReportWorkspaceAction::generate));
    ASSERT_TRUE(w->results());
    // The skipped learner is expected first, although Cy was added after Ana, so the results do
    // not simply follow the order of the learners.
    EXPECT_EQ(
        messages(*w->results()),
        (QStringList{"Cy: Choose one synced evaluation on this student\u2019s Evaluation Report "
                     "button first. (EVALUATION_SELECTION_REQUIRED)",
                     "Ana: Already saved \u2014 the existing PDF was kept. Saved on this computer: "
                     "2025 \u00b7 Term 2."}));
    EXPECT_EQ(w->message(), QStringLiteral("Generate \u2014 1 completed \u00b7 0 no linked parent "
                                           "\u00b7 0 failed \u00b7 1 skipped"));
    ASSERT_TRUE(w->savedFolder());
    EXPECT_TRUE(w->savedFolder()->contains(ReportCardFileService::kTermFolder));
    // The saved file is the server's PDF, named with the start of its SHA-256 digest.
    QDirIterator files(*w->savedFolder(), {QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_TRUE(files.hasNext());
    const QString path = files.next();
    // Uses the sha256sum program, which the machine running the test must have. The first ten
    // characters of its output are the start of the digest and must appear in the file name.
    const QString digest = test::PdfOnDisk::run(QStringLiteral("sha256sum"), {path}).left(10);
    EXPECT_TRUE(QFileInfo(path).fileName().contains(digest)) << path.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The digest ties the name to the bytes; this checks that the bytes begin with the signature
    // of a PDF.
    EXPECT_TRUE(saved.readAll().startsWith("%PDF"));

    // The folder is not open yet when this returns, so the test waits for the fixture's desktop
    // hook to record a path.
    w->takeMeThere();
    ASSERT_TRUE(test::waitUntil([&] { return !f.openedFolders.isEmpty(); }));
    EXPECT_EQ(f.openedFolders.first(), *w->savedFolder());
}

// With the answers {true, false} Ana's report prints and Bo's is cancelled. Cancelling ends the
// whole queue, so Cy and Di are skipped without a dialog, giving 1 cancelled and 2 skipped.
TEST(ReportWorkspace, ACancelledPrintEndsTheBatchAndTheRestAreSkipped) {
    WorkspaceFixture f;
    for (const char* s : {"ana", "bo", "cy", "di"})
        f.addLearner(s, QString::fromLatin1(s), ManagedReportType::reading);
    auto w = f.open();
    f.printAnswers = {true, false};
    ASSERT_TRUE(WorkspaceFixture::runToEnd(*w, ReportWorkspaceAction::print));
    // Bo's job is listed too, because the hook records the name before it gives its answer.
    EXPECT_EQ(f.printJobs, (QStringList{"ana report.pdf", "bo report.pdf"}));
    ASSERT_TRUE(w->results());
    const QStringList lines = messages(*w->results());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("ana: The device reported printing completed."));
    EXPECT_EQ(lines[1],
              QStringLiteral(
                  "bo: Printing was cancelled. This report was not printed. (PRINT_CANCELLED)"));
    EXPECT_EQ(lines[2], QStringLiteral("cy: The print queue was cancelled. This report was not "
                                       "printed. (BATCH_STOPPED)"));
    EXPECT_EQ(w->results()->cancelled(), 1);
    EXPECT_EQ(w->results()->skipped(), 2);
    // What reached the printer is the saved report.
    QFile printed(f.printedFile);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The file holds Ana's report alone, as the cancelled job returned before writing. The word
    // boundary keeps a count such as 10 from passing as 1.
    EXPECT_TRUE(
        test::PdfOnDisk(printed.readAll()).info().contains(QRegularExpression("Pages:\\s+1\\b")));
}

// Stop takes effect between reports. It is pressed while the PDF for L3 is being fetched, so L3 is
// still completed, L4 and L5 are skipped, and the message counts 3 completed.
TEST(ReportWorkspace, StopFinishesTheReportInHandAndStartsNoOther) {
    WorkspaceFixture f;
    for (int i = 1; i <= 5; ++i)
        f.addLearner(QStringLiteral("l%1").arg(i), QStringLiteral("L%1").arg(i),
                     ManagedReportType::reading);
    auto w = f.open();
    w->setTermText(QStringLiteral("2"));
    w->setYearText(QStringLiteral("2025"));
    // Pressed while the third one's PDF is on its way.
    f.onRequest = [&](const QString& path) {
        // Both conditions are needed: the request must concern l3, and the message must still
        // begin with "Generate: L2". A request for l3 from another phase would otherwise stop the
        // batch too soon.
        if (path.contains(QStringLiteral("/l3/")) && w->message() &&
            w->message()->startsWith(QStringLiteral("Generate: L2")))
            w->requestStop();
    };
    ASSERT_TRUE(WorkspaceFixture::runToEnd(*w, ReportWorkspaceAction::generate));
    ASSERT_TRUE(w->results());
    const QList<ReportBatchEntry>& entries = w->results()->entries;
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[2].status, ReportBatchStatus::succeeded);
    // The indexes count from 0, so these are L4 and L5.
    for (int i : {3, 4}) {
        EXPECT_EQ(entries[i].status, ReportBatchStatus::skipped);
        EXPECT_EQ(entries[i].message, QStringLiteral("Stopped by you. Saved reports were kept; "
                                                     "this report was not started."));
    }
    EXPECT_TRUE(w->message()->startsWith(QStringLiteral("Stopped \u2014 3 completed")))
        << w->message()->toStdString();
    // The hook refers to the local w, which is destroyed before the fixture, so it is taken away
    // before a later request could call it.
    f.onRequest = {};
}

// A learner with no linked parent has a count of its own and is not a failure: Ana's share
// succeeds, Bo's is counted under missingParent, and failed stays 0.
TEST(ReportWorkspace, ShareCountsALearnerWithoutAParentApart) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana", ManagedReportType::reading);
    f.addLearner("bo", "Bo", ManagedReportType::reading);
    f.cards.setLinkedParent("bo", false);
    auto w = f.open();
    ASSERT_TRUE(WorkspaceFixture::runToEnd(*w, ReportWorkspaceAction::share));
    ASSERT_TRUE(w->results());
    EXPECT_EQ(w->results()->succeeded(), 1);
    EXPECT_EQ(w->results()->missingParent(), 1);
    EXPECT_EQ(w->results()->failed(), 0);
    EXPECT_EQ(w->results()->entries[0].message,
              QStringLiteral("Shared with this student\u2019s linked parent(s)."));
}

// The session changes inside the first print job, so the results would belong to the former
// account. The batch must print no second report and show no results, and the saved reports, the
// selection and the staff access are all cleared.
TEST(ReportWorkspace, ASignInElsewhereMidBatchStopsItAndShowsNoResult) {
    WorkspaceFixture f;
    for (const char* s : {"ana", "bo", "cy"})
        f.addLearner(s, QString::fromLatin1(s), ManagedReportType::reading);
    auto w = f.open();
    f.whilePrinting = [] { SessionScopeChanges::sessionChanged(true); };
    w->selectAll();
    w->runBatch(ReportWorkspaceAction::print);
    ASSERT_TRUE(test::waitUntil([&] { return !f.printJobs.isEmpty() && !w->running(); }, 30000));
    // The checks below are about things that must not happen, so this leaves time for a late reply
    // or a queued step to show itself.
    test::pump(200);
    EXPECT_EQ(f.printJobs.size(), 1);
    EXPECT_FALSE(w->results());
    EXPECT_EQ(w->message(), wsText("msg.accountChanged"));
    EXPECT_TRUE(w->savedReports().isEmpty());
    EXPECT_TRUE(w->selected().isEmpty());
    EXPECT_FALSE(w->staffAccess());
}

// A record takes the place of an earlier one only when both the record and the learner match.
// otherLearner has the same record id but the studentId "bo", so it is added as a second record,
// at the front of the list.
TEST(ReportWorkspace, ARecordReplacesItsPredecessorOfTheSameLearnerOnly) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana", ManagedReportType::reading);
    auto w = f.open();
    ASSERT_EQ(w->savedReports().size(), 1);
    ReportCardRecord changed = w->savedReports().first();
    changed.title = QStringLiteral("Changed");
    ReportCardRecord otherLearner = changed;
    otherLearner.studentId = QStringLiteral("bo");
    w->replace(changed);
    w->replace(otherLearner);
    ASSERT_EQ(w->savedReports().size(), 2);
    EXPECT_EQ(w->savedReports()[0].studentId, QStringLiteral("bo"));
    EXPECT_EQ(w->savedReports()[1].title, QStringLiteral("Changed"));
}

// ---- the screen ----

TEST(ReportManagementWorkspaceScreen, PagesOf25AndTheSearchGoesBackToTheFirst) {
    struct Case {
        int learners;
        const char* page; // empty: no pager
        int cards;
    } cases[] = {{25, "", 25}, {26, "Page 1 of 2", 25}};
    // Twenty-five cards fill one page and need no pager. The 26th learner makes a second page,
    // which then holds a single card.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learners);
        WorkspaceFixture f;
        // These learners have no evaluations or reports, since only the number of cards matters.
        // The names are padded to two digits, so a search for "Learner 2" finds 20 to 25 and not
        // "Learner 02".
        for (int i = 0; i < c.learners; ++i)
            f.learners.append(
                ReportStudent(QStringLiteral("l%1").arg(i),
                              QStringLiteral("Learner %1").arg(i, 2, 10, QChar(u'0'))));
        ReportManagementWorkspace::Inputs in;
        in.learners = f.learners;
        in.service = f.service;
        in.hooks = f.hooks();
        test::WidgetHarness h(new ReportManagementWorkspace(std::move(in)));
        auto* screen = static_cast<ReportManagementWorkspace*>(h.widget());
        ASSERT_TRUE(test::waitUntil([&] { return !screen->state()->loading(); }));
        test::pump(20);
        // Each card has three status buttons, one for each report type, so the visible buttons
        // divided by three give the visible cards.
        const auto cards = [&] {
            int n = 0;
            for (auto* b : h.widget()->findChildren<ReportStatusButton*>())
                n += b->isVisible() ? 1 : 0;
            return n / 3;
        };
        EXPECT_EQ(cards(), c.cards);
        auto* page = h.find<QLabel>(QStringLiteral("workspace-page"));
        // A missing label and a hidden one both read as empty text, which is how the table marks a
        // page without a pager.
        EXPECT_EQ(page && page->isVisible() ? page->text() : QString(),
                  QString::fromLatin1(c.page));
        if (!*c.page)
            continue;
        ASSERT_TRUE(h.click(QStringLiteral("workspace-next")));
        test::pump(20);
        EXPECT_EQ(cards(), 1);
        EXPECT_EQ(h.find<QLabel>(QStringLiteral("workspace-page"))->text(),
                  QStringLiteral("Page 2 of 2"));
        ASSERT_TRUE(h.type(QStringLiteral("workspace-find"), QStringLiteral("Learner 2")));
        test::pump(20);
        // Pages count from 0 here but from 1 in the label. The search was typed on the second
        // page, and its six matches fill only part of the first, so staying there would show no
        // cards.
        EXPECT_EQ(screen->state()->page(), 0);
        EXPECT_EQ(cards(), 6) << "Learner 20 to 25";
    }
}

// Ana's report is approved and Bo's is a draft, so Select Ready picks one of the two. Sharing that
// selection then gives a single result line and "1 completed" in the message.
TEST(ReportManagementWorkspaceScreen, ShowsTheSelectionBarAndTheResultsAfterABatch) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana Botha", ManagedReportType::reading);
    f.addLearner("bo", "Bo Dube", ManagedReportType::reading, false);
    ReportManagementWorkspace::Inputs in;
    in.learners = f.learners;
    in.service = f.service;
    in.hooks = f.hooks();
    test::WidgetHarness h(new ReportManagementWorkspace(std::move(in)), QSize(1280, 900));
    auto* screen = static_cast<ReportManagementWorkspace*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->state()->loading(); }));
    test::pump(20);
    // Nothing is selected yet, so the button is not merely hidden; it does not exist among the
    // widgets.
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("workspace-view-edit")), nullptr);
    auto* reading = h.find<ReportStatusButton>(QStringLiteral("report-status-ana-reading-report"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->stateText(), QStringLiteral("Ready"));
    EXPECT_TRUE(h.find<QLabel>(QStringLiteral("selected-evaluation-ana"))
                    ->text()
                    .contains(QStringLiteral("Evaluation Ready \u00b7 ")));
    ASSERT_TRUE(h.click(QStringLiteral("workspace-select-ready")));
    test::pump(20);
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("workspace-count"))->text(),
              QStringLiteral("1 selected"));
    EXPECT_TRUE(h.find<QLabel>(QStringLiteral("workspace-note"))->isVisible());
    ASSERT_TRUE(h.click(QStringLiteral("workspace-share")));
    // The share is asynchronous, and its results are what the list below shows, so the test waits
    // for them before looking at the widgets.
    ASSERT_TRUE(test::waitUntil([&] { return screen->state()->results().has_value(); }, 30000));
    test::pump(20);
    auto* results = h.find<ReportBatchResults>(QStringLiteral("workspace-results"));
    ASSERT_TRUE(results && results->isVisible());
    EXPECT_EQ(results->lineCount(), 1);
    EXPECT_TRUE(h.find<QLabel>(QStringLiteral("report-message"))
                    ->text()
                    .startsWith(QStringLiteral("Share to Parents \u2014 1 completed")));
    // Pictures are written only when this variable names a folder. No check depends on them.
    const QString shots = qEnvironmentVariable("TESSALY_SCREENSHOTS");
    if (!shots.isEmpty()) {
        h.grab().save(shots + QStringLiteral("/report-workspace-1280.png"));
        h.resize(QSize(900, 900));
        // Lets the layout settle at the new width before the second picture is taken.
        test::pump(50);
        h.grab().save(shots + QStringLiteral("/report-workspace-900.png"));
    }
}

// The language comes in through the inputs, with no language scope around the screen. The expected
// texts are read from the copy table with its Afrikaans flag set.
TEST(ReportManagementWorkspaceScreen, SpeaksAfrikaansWhenItOpensInAfrikaans) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana Botha", ManagedReportType::reading);
    ReportManagementWorkspace::Inputs in;
    in.learners = f.learners;
    in.service = f.service;
    in.hooks = f.hooks();
    in.languageCode = QStringLiteral("af");
    test::WidgetHarness h(new ReportManagementWorkspace(std::move(in)), QSize(1280, 720));
    auto* screen = static_cast<ReportManagementWorkspace*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->state()->loading(); }));
    test::pump(20);
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("workspace-title"))->text(),
              reportWorkspaceText("title", true));
    EXPECT_EQ(h.find<QPushButton>(QStringLiteral("workspace-select-all"))->text(),
              reportWorkspaceText("selectAll", true));
    const QString shots = qEnvironmentVariable("TESSALY_SCREENSHOTS");
    if (!shots.isEmpty())
        h.grab().save(shots + QStringLiteral("/report-workspace-af.png"));
}

// Here a scope around the screen changes the language while cards are already shown, so labels
// made earlier have to be updated. Going to Afrikaans and back to English shows that the change
// works in both directions.
TEST(ReportManagementWorkspaceScreen, ALanguageChangeRelabelsTheCardsItShows) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana Botha", ManagedReportType::reading);
    ReportManagementWorkspace::Inputs in;
    in.learners = f.learners;
    in.service = f.service;
    in.hooks = f.hooks();
    // The pointer is kept because the harness is given the scope, not the screen, as its widget.
    auto* screen = new ReportManagementWorkspace(std::move(in));
    auto* scope = new ui::TessalyLanguageScope(screen, {QStringLiteral("en"), nullptr});
    test::WidgetHarness h(scope, QSize(1280, 720));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->state()->loading(); }));
    test::pump(20);
    // Finds the widgets by name on each call, so it also holds when a change of language replaces
    // them.
    const auto labels = [&] {
        QStringList out;
        for (const char* type : {"evaluation-report", "reading-report", "reading-skills-test"})
            out << h.find<ReportStatusButton>(QStringLiteral("report-status-ana-") +
                                              QLatin1String(type))
                       ->labelText();
        out << h.find<QPushButton>(QStringLiteral("workspace-assessments"))->text()
            << h.find<QPushButton>(QStringLiteral("workspace-school"))->text();
        return out;
    };
    const QStringList english{QStringLiteral("Evaluation Report"), QStringLiteral("Reading Report"),
                              QStringLiteral("Reading Skills Test"), QStringLiteral("Assessments"),
                              QStringLiteral("School reports")};
    EXPECT_EQ(labels(), english);
    // Selecting a language is a task, so it is run to its end first; the pump after it lets the
    // widgets catch up.
    test::runTask(scope->select(QStringLiteral("af")));
    test::pump(20);
    EXPECT_EQ(labels(),
              (QStringList{QStringLiteral("Evalueringsverslag"), QStringLiteral("Leesverslag"),
                           QStringLiteral("Leesvaardigheidstoets"), QStringLiteral("Assesserings"),
                           QStringLiteral("Skoolrapporte")}));
    test::runTask(scope->select(QStringLiteral("en")));
    test::pump(20);
    EXPECT_EQ(labels(), english);
}

TEST(ReportManagementWorkspaceScreen, TakesADarkSurfaceOutsideTheClassicLookAndKeepsItsSections) {
    WorkspaceFixture f;
    f.addLearner("ana", "Ana Botha", ManagedReportType::reading);
    ReportManagementWorkspace::Inputs in;
    in.learners = f.learners;
    in.service = f.service;
    in.hooks = f.hooks();
    // Counts how often the factory makes a panel. A workspace that rebuilt the section on its own
    // changes would raise it above 1.
    int libraries = 0;
    in.libraryPanel = [&libraries](QWidget* parent) {
        ++libraries;
        // Created below the given parent, which owns it, so the test has nothing to delete.
        auto* panel = new QLabel(QStringLiteral("library"), parent);
        panel->setObjectName(QStringLiteral("test-library"));
        return panel;
    };
    auto* workspace = new ReportManagementWorkspace(std::move(in));
    auto* scope = new shared::DashboardViewScope(shared::DashboardViewMode::colourful, workspace);
    test::WidgetHarness h(scope, QSize(1280, 720));
    ASSERT_TRUE(test::waitUntil([&] { return !workspace->state()->loading(); }));
    auto* surface = workspace->findChild<QWidget*>(QStringLiteral("workspace-surface"));
    ASSERT_NE(surface, nullptr);
    // The check searches the style sheet for the colour as text, so the colour has to be written
    // in the same form, with the alpha part first.
    const QString dark = shared::DashboardPalette::colourful().pageTop.name(QColor::HexArgb);
    struct Step {
        shared::DashboardViewMode mode;
        bool dark;
    };
    // Begins and ends with the colourful look, so both the change to the classic look and the
    // change back are covered.
    for (const Step& step : {Step{shared::DashboardViewMode::colourful, true},
                             Step{shared::DashboardViewMode::classic, false},
                             Step{shared::DashboardViewMode::colourful, true}}) {
        scope->install(step.mode, shared::DashboardPalette::forMode(step.mode));
        EXPECT_EQ(workspace->darkSurface(), step.dark);
        const QString shots = qEnvironmentVariable("TESSALY_SCREENSHOTS");
        if (!shots.isEmpty())
            h.grab().save(shots + QStringLiteral("/report-workspace-%1.png")
                                      .arg(shared::dashboardViewModeName(step.mode)));
        EXPECT_EQ(surface->styleSheet().contains(dark), step.dark)
            << "the classic look keeps the application theme";
    }

    // The library's section opens once and stays open, the same panel, through the workspace's
    // own changes.
    auto* toggle = workspace->findChild<QToolButton*>(QStringLiteral("workspace-library"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(surface->isAncestorOf(toggle)) << "the sections keep their own look";
    toggle->click();
    // A QPointer becomes null when its widget is destroyed. It can therefore show that the panel
    // survives the changes below and also that closing the section deletes it, where a plain
    // pointer would be left dangling.
    const QPointer<QLabel> library = workspace->findChild<QLabel*>(QStringLiteral("test-library"));
    ASSERT_FALSE(library.isNull());
    // Searching and selecting are changes of the workspace's own, and the open panel has to come
    // through both.
    workspace->state()->setSearch(QStringLiteral("an"));
    workspace->state()->setSelected(QStringLiteral("ana"), true);
    test::pump(20);
    EXPECT_FALSE(library.isNull());
    EXPECT_EQ(libraries, 1);
    // Looks the button up again, so the click does not rely on the earlier pointer having outlived
    // those changes.
    workspace->findChild<QToolButton*>(QStringLiteral("workspace-library"))->click();
    // Gives a deferred deletion the chance to run before the pointer is checked.
    test::pump(20);
    EXPECT_TRUE(library.isNull()) << "closed, the panel goes";
}

// The value has to match exactly: "Colourful" with a capital falls back to the classic look, just
// as a missing option does.
TEST(StudentReportsPageLook, TakesTheOpenersLookElseTheClassicOne) {
    const std::pair<QVariant, shared::DashboardViewMode> cases[] = {
        {QStringLiteral("colourful"), shared::DashboardViewMode::colourful},
        {QStringLiteral("classic"), shared::DashboardViewMode::classic},
        {QVariant(), shared::DashboardViewMode::classic},
        {QStringLiteral("Colourful"), shared::DashboardViewMode::classic},
    };
    for (const auto& [value, mode] : cases) {
        QVariantMap options;
        // An invalid QVariant stands for no option at all, so the key is left out instead of being
        // stored without a value.
        if (value.isValid())
            options.insert(QStringLiteral("dashboardViewMode"), value);
        EXPECT_EQ(StudentReportsPage::lookOf(options), mode) << value.toString().toStdString();
    }
}

// A key that appears twice would make a lookup ambiguous, and an empty text would show as a blank
// label, so each row is checked for both.
TEST(ReportWorkspaceCopy, EveryKeyOnceInBothLanguages) {
    QSet<QString> keys;
    for (const ui::CopyRow& row : reportWorkspaceCopyRows()) {
        EXPECT_FALSE(keys.contains(QString::fromLatin1(row.key))) << row.key;
        keys.insert(QString::fromLatin1(row.key));
        // Compares the characters; a plain comparison of two C strings would compare their
        // addresses.
        EXPECT_STRNE(row.english, "") << row.key;
        EXPECT_STRNE(row.afrikaans, "") << row.key;
    }
}

// Opens the route with the lessonHistoryOnly flag. Both the screen name and the options are
// compared, since the name says nothing about the form and the flag has to arrive with the
// student's id, unchanged.
TEST(ReportWorkspaceRoutes, TheLessonHistoryOpensTheReportAreaInItsLessonHistoryForm) {
    const std::optional<app::RoutePage> page =
        app::resolveRoute(QStringLiteral("/reportCard"),
                          QVariantMap{{QStringLiteral("studentId"), QStringLiteral("ana")},
                                      {QStringLiteral("lessonHistoryOnly"), true}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->screen, QStringLiteral("ReportCardScreen"));
    EXPECT_EQ(page->options, (QVariantMap{{QStringLiteral("studentId"), QStringLiteral("ana")},
                                          {QStringLiteral("lessonHistoryOnly"), true}}));
}
