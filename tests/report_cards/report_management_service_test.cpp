/*
 * Drives the report management service through its real API clients against two fake servers that
 * share one gateway, and checks the requests sent, the records stored and the PDFs uploaded. A
 * fixture wires the service to a temporary folder, to lesson rows kept in memory and to switches
 * that make a read, an upload or an account check fail. Most tests first put an evaluation on the
 * server, list it through the service to get a source, then generate or submit a report from that
 * source. Request logs are cleared between the setup and the action wherever exact calls are
 * compared, because listing sources sends requests too.
 */
#include "app/api/api_errors.h"
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "plugins/memory_secure_storage.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;

namespace {

const QString kAccountChanged = QStringLiteral("The active account changed. Close this report.");

// Lesson result rows of one learner: count finished lessons, the last one read at lastSpeed.
db::SqlRows lessonRows(int count, int lastSpeed, const QString& slug = QStringLiteral("thandi")) {
    db::SqlRows rows;
    // Each lesson gives three rows that share a session id: reading, comprehension and the
    // lesson's completion. Fourteen lessons are therefore 42 rows, but must count as 14 classes.
    for (int i = 1; i <= count; ++i) {
        const QString session = QStringLiteral("lesson-%1").arg(i);
        // The text stops after the hour so that the three rows can add their own minutes. Lesson 1
        // falls on 2 January, and its reading row is stamped 2026-01-02T09:10:00.
        const QString day =
            QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral("T09:");
        // Earlier lessons read at 81, 82 and so on, so a result equal to lastSpeed can only come
        // from the latest lesson.
        const int speed = i == count ? lastSpeed : 80 + i;
        // Integer division: lesson 4 is at level 5, lesson 5 at level 6 and lesson 14 at level 7.
        const QString level = QString::number(5 + i / 5);
        rows << QVariantMap{{"student_slug", slug},
                            {"type", "reading"},
                            {"session_id", session},
                            {"date_taken", QString(day + QStringLiteral("10:00"))},
                            {"reading_wpm", speed},
                            {"score", speed},
                            {"level", level}}
             << QVariantMap{{"student_slug", slug},
                            {"type", "comprehension"},
                            {"session_id", session},
                            {"date_taken", QString(day + QStringLiteral("20:00"))},
                            {"score", 70 + i % 10},
                            {"level", level}}
             << QVariantMap{{"student_slug", slug},
                            {"type", "lesson_done"},
                            {"session_id", session},
                            {"date_taken", QString(day + QStringLiteral("30:00"))},
                            {"level", level}};
    }
    return rows;
}

// The report card server and the evaluation server behind one fake gateway, the service over
// real clients of both, the learner's lesson rows as a saved-then-online section and the report
// files in a folder of the test's own.
struct ServiceFixture : test::ReportCardFixture {
    evaluations::EvaluationServer evaluations;
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    QTemporaryDir folder;
    // The saved and online rows start out equal. A test that has to tell them apart replaces one
    // of them, as the progress test does with three saved lessons against fourteen online.
    db::SqlRows savedRows = lessonRows(14, 120);
    db::SqlRows onlineRows = lessonRows(14, 120);
    // These switches are looked at when a read or request happens, not when the service is built,
    // so a test can flip them between two calls on the same fixture.
    bool savedFails = false;
    bool onlineFails = false;
    bool dropUploads = false;
    QList<EvaluationSession> local; // the sessions saved on this computer
    QStringList localAskedFor;
    // Shared by every callable that check() hands out, so the numbering runs on across several
    // actions until a test clears it.
    QStringList checks;  // one entry per check call
    int failCheckAt = 0; // the call of check that throws (0: none)
    std::unique_ptr<ReportManagementService> service;
    // The 9 is the learner's online level. It differs from the 7 that the last lesson row carries,
    // so a report showing 9 proves which of the two was used.
    ReportStudent thandi{QStringLiteral("thandi"),
                         QStringLiteral("Thandi Dlamini"),
                         9,
                         {},
                         QStringLiteral("Grade 4"),
                         QStringLiteral("2016-05-01"),
                         std::nullopt,
                         QStringLiteral("Hillcrest")};

    // The service and the gateway keep lambdas that capture `this`, so a fixture has to stay where
    // it was built and must not be copied or moved.
    ServiceFixture() {
        storage->values.insert(token_keys::nodeToken, QStringLiteral("staff.jwt"));
        // Requests reach answer(), which picks the fake server that replies.
        server.fallback([this](const test::RecordedRequest& r) { return answer(r); });

        evaluation::CorvantaStudentApi::Options c;
        c.config = config();
        c.links = links();
        // Both clients get a token store of their own over the same storage, so they sign in with
        // the one token inserted above.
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
        // Downloads and documents both point into the temporary folder. Files saved by a test stay
        // out of the user's real folders and are removed with the fixture.
        files.downloadsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Downloads");
        };
        files.documentsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Documents");
        };
        // Stands in for the desktop: opening a file reports success without starting a program,
        // and revealing one finishes at once.
        files.openWithDesktop = [](const QString&) { return true; };
        files.reveal = [](QString) -> QCoro::Task<void> { co_return; };
        d.files = std::make_shared<ReportCardFileService>(std::move(files));
        d.evaluationReports = std::make_shared<CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        ReportDocumentOptions documents;
        documents.bundleFolder = test::bundleFolder();
        d.readingReports = std::make_shared<TessalyReadingReportService>(documents);
        d.skillsTests = std::make_shared<TessalyReadingSkillsTestService>(documents);
        d.localSessions = [this](QString slug) -> QCoro::Task<QList<EvaluationSession>> {
            localAskedFor << slug;
            // Returned through a copy so that `local` keeps its sessions for the next call, for
            // the same reason as the saved rows below.
            const QList<EvaluationSession> copy = local;
            co_return copy;
        };
        // The learner's slug is ignored: whoever is asked for, the fixture's own rows come back.
        // The owner and both callbacks go on to the real section loader, so its saved-then-online
        // order is what the tests see.
        d.results = [this](QObject* owner, const QString&, ResultsHandler onSection,
                           std::function<void()> onEnd) {
            SectionLoad<db::SqlRows> load;
            load.readSaved = [this]() -> QCoro::Task<db::SqlRows> {
                // Thrown inside the coroutine, so the loader meets the failure when it awaits the
                // read, as it would with a broken disk.
                if (savedFails)
                    throw TessalyException(QStringLiteral("disk"));
                const db::SqlRows copy = savedRows; // a member in co_return is moved from
                co_return copy;
            };
            load.fetchOnline = [this]() -> QCoro::Task<db::SqlRows> {
                if (onlineFails)
                    throw TessalyException(QStringLiteral("offline"));
                const db::SqlRows copy = onlineRows;
                co_return copy;
            };
            load.onSection = std::move(onSection);
            load.onEnd = std::move(onEnd);
            return loadSection(owner, std::move(load));
        };
        service = std::make_unique<ReportManagementService>(std::move(d));
        // Grade 4 is the grade the evaluation server lists for the learner. A test that needs
        // another grade or slug calls setStudent again.
        evaluations.setStudent("thandi", {4, "Grade 4", "thandi"});
    }

    test::FakeResponse answer(const test::RecordedRequest& r) {
        // The query is cut off here and passed on separately as decoded pairs, so both servers
        // match on the bare path.
        const QString path = r.rawTarget.section(u'?', 0, 0);
        QList<QPair<QString, QString>> query;
        for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
            query.append({k, v});
        // Comes before the routing, so a dropped upload never reaches the card server and nothing
        // is stored. Creating and updating the record still work, which leaves a draft without its
        // file.
        if (dropUploads && r.method == u"PUT" && path.endsWith(QLatin1String("/file")))
            return test::FakeResponse::drop();
        test::FakeResponse out;
        // The evaluation server is asked first whether the path is its own; everything else goes
        // to the card server.
        if (evaluations::EvaluationServer::handles(path)) {
            const evaluations::Reply reply = evaluations.handle(r.method, path, query, r.body);
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
            return out;
        }
        // Card requests are answered as for a staff member who may manage reports, whatever token
        // the request carried. Without canManage the tests would depend on the server's permission
        // rules.
        reportcards::Caller caller;
        caller.bearer = QStringLiteral("staff.jwt");
        caller.canManage = true;
        caller.name = QStringLiteral("Ms Dube");
        const reportcards::Reply reply = cards.handle(r.method, path, query, r.body, caller);
        out.status = reply.status;
        out.headers = reply.headers;
        out.body = reply.body;
        return out;
    }

    ReportCheck check() {
        return [this] {
            // The entry is added before the throw, so after a failure the size of `checks` equals
            // the number of the call that failed. With failCheckAt at 2, the second call is logged
            // and then throws.
            checks << QStringLiteral("check");
            if (failCheckAt > 0 && checks.size() == failCheckAt)
                throw api::StateError(kAccountChanged);
        };
    }

    // A synced evaluation of Thandi's on the evaluation server, as the service lists it.
    ReportSource remoteSource(const std::string& name, Json fields = {}) {
        evaluations::RemoteEvaluation e;
        // A full set of scores, so a report can be generated from it as it stands. The tested
        // speed of 110 differs from the lessons' 120, which lets the PDF text show both values
        // apart.
        e.fields = {{"name", name},           {"language", "english"},   {"one_minute_reading", 60},
                    {"speed_reading", 110},   {"comprehension", 70},     {"form_perception", 15},
                    {"sequence", 18},         {"spacial_relations", 12}, {"auditory", 30},
                    {"eye_hand_ear", "R/R/R"}};
        // Values from the caller replace the defaults of the same name and add any new ones.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            e.fields[it.key()] = it.value();
        e.grade = 4;
        const std::string slug = evaluations.add("thandi", e).slug;
        // The source is read back through the service instead of being built by hand, so it has
        // the shape real callers get. This sends requests, so a test comparing exact calls clears
        // the log afterwards.
        const QList<ReportSource> sources = test::runTask(service->sources(thandi));
        for (const ReportSource& s : sources) {
            if (s.evaluation && s.evaluation->evaluationSlug == QString::fromStdString(slug))
                return s;
        }
        // Not one of the application's own exceptions, so failureText() does not turn a broken
        // setup into an expected message.
        throw std::runtime_error("source not listed");
    }

    // Gives every generation the same term, year and learner. An empty `fields` means nothing was
    // typed, and no `existing` means there is no earlier record to update. The check it installs
    // counts into the fixture's shared list.
    ReportGeneration generation(ManagedReportType type, const ReportSource& source,
                                ReviewFields fields = {},
                                std::optional<ReportCardRecord> existing = std::nullopt) {
        ReportGeneration g;
        g.check = check();
        g.existing = std::move(existing);
        g.fields = std::move(fields);
        g.source = source;
        g.student = thandi;
        g.term = QStringLiteral("2");
        g.title = label(type) + QStringLiteral(" · Term 2");
        g.type = type;
        g.year = 2026;
        return g;
    }

    // The requests the gateway saw, as "METHOD path" without the "/v1/app" prefix and query.
    QStringList calls() const {
        QStringList out;
        // "/v1/app" is seven characters long, so mid(7) leaves "/students/thandi/report-cards"
        // from "/v1/app/students/thandi/report-cards".
        for (const auto& r : server.requests())
            out << r.method + u' ' + r.rawTarget.section(u'?', 0, 0).mid(7);
        return out;
    }
    // Gives an empty array when the server holds no file for the record, so a comparison with real
    // PDF bytes fails instead of the lookup.
    QByteArray storedFile(const ReportCardRecord& r) const {
        return cards.file(r.id.toStdString()).value_or(QByteArray());
    }
};

// Returns a fixed text when nothing is thrown, so a missing failure shows up as a readable
// mismatch. Exceptions of other types pass through and fail the test.
template <class F> QString failureText(F run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

} // namespace

// The evaluation without a grade takes grade 3 from the learner's entry, and its session carries
// the slug the evaluation server uses for the learner. The Zulu evaluation is still listed as
// synced, but has no session.
TEST(ReportManagementService, SourcesCarryTheListsGradeAndSlug) {
    ServiceFixture f;
    f.evaluations.setStudent("thandi", {3, "Grade 3", "thandi-on-corvanta"});
    evaluations::RemoteEvaluation ungraded;
    ungraded.fields = {{"name", "No grade"}, {"language", "english"}};
    f.evaluations.add("thandi", ungraded);
    evaluations::RemoteEvaluation zulu;
    zulu.fields = {{"name", "Zulu"}, {"language", "zulu"}};
    zulu.grade = 5;
    f.evaluations.add("thandi", zulu);
    const QList<ReportSource> sources = test::runTask(f.service->sources(f.thandi));
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].evaluationName, "No grade");
    ASSERT_TRUE(sources[0].session);
    EXPECT_EQ(sources[0].session->grade(), 3); // the list's grade
    EXPECT_EQ(sources[0].session->corvantaStudentSlug(), "thandi-on-corvanta");
    EXPECT_FALSE(sources[1].session);
    EXPECT_TRUE(sources[1].synced);
}

// A typed value beats the lessons, and an empty string counts as not typed. With 120 from the last
// lesson and 14 lessons in all, typing 95 changes just the speed, and typing 20 just the classes.
TEST(ReportManagementService, ReadingReportTakesLessonValuesUnlessTyped) {
    struct Case {
        const char* name;
        ReviewFields fields;
        QString wpm;
        QString classes;
    };
    const Case cases[] = {
        {"a typed speed wins", {{"current_wpm", "95"}}, "95", "14"},
        {"an empty one takes the lessons'", {{"current_wpm", ""}}, "120", "14"},
        {"classes from the evaluation", {{"classes", "20"}}, "120", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that records and check counts do not carry over.
        ServiceFixture f;
        const ReportSource source = f.remoteSource("March check");
        const ReportCardRecord r = test::runTask(
            f.service->generate(f.generation(ManagedReportType::reading, source, c.fields)));
        EXPECT_EQ(r.reviewFields.value("current_wpm"), c.wpm);
        EXPECT_EQ(r.reviewFields.value("classes"), c.classes);
        EXPECT_EQ(r.reviewFields.value("current_level"), "9"); // the online level first
        EXPECT_EQ(r.reviewFields.value("selected_evaluation"), source.evaluation->evaluationSlug);
        EXPECT_EQ(r.reviewFields.value("evaluation_name"), "March check");
        EXPECT_EQ(r.source, "tessaly_generate");
        EXPECT_EQ(r.term, "2");
        EXPECT_EQ(r.year, 2026);
        EXPECT_TRUE(r.hasCurrentFile());
        // One check before any work, one after the PDF is made and one after the draft is created;
        // the failing-check test shows what each of them holds back.
        EXPECT_EQ(f.checks.size(), 3);
        // Reads the file the server received, so the typed values are followed through the record,
        // the PDF and the upload.
        const test::PdfOnDisk pdf(f.storedFile(r));
        const QString text = pdf.flatText();
        // Tested 110, then the current speed the record keeps; the classes under their heading.
        EXPECT_TRUE(text.contains("Reading Speed 110 w.p.m " + c.wpm + " w.p.m"))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(QRegularExpression("Number of Classes Attended\\s+" + c.classes + "\\s")))
            << text.toStdString();
    }
}

TEST(ReportManagementService, BothLessonReadsFailingStopsBeforeAnyRecord) {
    ServiceFixture f;
    const ReportSource source = f.remoteSource("March check");
    // Drops the requests sent while listing the source, so the empty list expected below covers
    // the generation alone.
    f.server.clearRequests();
    f.savedFails = true;
    f.onlineFails = true;
    EXPECT_EQ(failureText([&] {
                  test::runTask(
                      f.service->generate(f.generation(ManagedReportType::reading, source)));
              }),
              "Generate PDF: Lesson results are unavailable. Retry before generating.");
    EXPECT_EQ(f.calls(), QStringList{});
    // One of the two failing is enough to go on with what the other gave.
    f.savedFails = false;
    // The online read still fails here, so the 120 comes from the saved rows.
    const ReportCardRecord r =
        test::runTask(f.service->generate(f.generation(ManagedReportType::reading, source)));
    EXPECT_EQ(r.reviewFields.value("current_wpm"), "120");
}

// The existing record is handed in both times, but is reused only if it came from the same source.
// A report from another evaluation gets a new record and leaves the first one alone.
TEST(ReportManagementService, SameSourceUpdatesAnotherCreates) {
    ServiceFixture f;
    const ReportSource first = f.remoteSource("March check");
    const ReportSource second = f.remoteSource("June check");
    const ReportCardRecord made =
        test::runTask(f.service->generate(f.generation(ManagedReportType::skills, first)));
    EXPECT_EQ(made.fileRevision, made.contentRevision);

    struct Case {
        const char* name;
        const ReportSource& source;
        QStringList calls;
        bool sameRecord;
    };
    const QString card = "/students/thandi/report-cards/" + made.id;
    const Case cases[] = {
        {"same source", first, {"PATCH " + card, "PUT " + card + "/file"}, true},
        {"another source",
         second,
         {"POST /students/thandi/report-cards", "PUT /students/thandi/report-cards/"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.server.clearRequests();
        const ReportCardRecord r = test::runTask(
            f.service->generate(f.generation(ManagedReportType::skills, c.source, {}, made)));
        QStringList calls = f.calls();
        // The new record's id is not known beforehand, so the upload path is cut after
        // "report-cards". Splitting at "/" makes "PUT " part 0 and "report-cards" part 3. The size
        // test guards the index when a call is missing.
        if (!c.sameRecord && calls.size() == 2)
            calls[1] = calls[1].section(u'/', 0, 3) + u'/';
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(r.id == made.id, c.sameRecord);
        EXPECT_TRUE(r.hasCurrentFile());
    }
    // The first record was left as the same-source update made it: one more revision, one file.
    const auto stored = f.cards.record("thandi", made.id.toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["sourceEvaluationSlug"], first.evaluation->evaluationSlug.toStdString());
    // Counted over the whole test, since clearing the gateway's log leaves the card server's own
    // count alone: one create for the first report and one for the other source.
    EXPECT_EQ(f.cards.count("POST", "/report-cards"), 2);
    const test::PdfOnDisk pdf(f.storedFile(made));
    EXPECT_TRUE(pdf.flatText().contains("Thandi Dlamini"));
}

// Submitting a reading report whose file is current just approves it. An evaluation report is not
// approved by either action: Submit creates the record without a file, while Generate & Share
// fetches the PDF first and creates the record after that, so a failed fetch would leave no empty
// draft.
TEST(ReportManagementService, SubmitActionsMakeOnlyWhatTheyNeed) {
    ServiceFixture f;
    const ReportSource source = f.remoteSource("March check");
    const ReportCardRecord reading =
        test::runTask(f.service->generate(f.generation(ManagedReportType::reading, source)));
    const QString readingCard = "/students/thandi/report-cards/" + reading.id;
    const QString evaluationPdf =
        "GET /evaluations/" + source.evaluation->evaluationSlug + "/report";
    const auto submission = [&](ManagedReportType type, ReportAction action,
                                std::optional<ReportCardRecord> existing, bool regenerate = false) {
        return ReportSubmission(f.thandi, type, source, action, QStringLiteral("Term report"),
                                QStringLiteral("2"), 2026, std::move(existing), {}, regenerate);
    };
    struct Case {
        const char* name;
        ReportSubmission submission;
        QStringList calls; // record ids replaced by "{id}"
        bool approved;
        bool hasFile;
    };
    const Case cases[] = {
        {"a current file only approves",
         submission(ManagedReportType::reading, ReportAction::submit, reading),
         {"POST " + readingCard + "/approve"},
         true,
         true},
        {"evaluation Submit makes no PDF",
         submission(ManagedReportType::evaluation, ReportAction::submit, std::nullopt),
         {"POST /students/thandi/report-cards"},
         false,
         false},
        {"evaluation Generate & Share fetches without approving",
         submission(ManagedReportType::evaluation, ReportAction::generateAndShare, std::nullopt),
         {evaluationPdf, "POST /students/thandi/report-cards",
          "PUT /students/thandi/report-cards/{id}/file"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.server.clearRequests();
        f.checks.clear();
        const ReportCardRecord r = test::runTask(f.service->submit(c.submission, f.check()));
        QStringList calls = f.calls();
        for (QString& call : calls)
            call.replace(r.id, QStringLiteral("{id}"));
        // The approve case was written with the real id and the others with "{id}". Replacing the
        // id on both sides brings them to one form.
        QStringList want = c.calls;
        for (QString& call : want)
            call.replace(r.id, QStringLiteral("{id}"));
        EXPECT_EQ(calls, want);
        EXPECT_EQ(r.isApproved(), c.approved);
        EXPECT_EQ(r.hasFile(), c.hasFile);
        if (c.submission.type() == ManagedReportType::evaluation) {
            EXPECT_EQ(r.reviewFields.value("selected_evaluation"),
                      source.evaluation->evaluationSlug);
            // Evaluation reports are marked with a different origin from the "tessaly_generate" of
            // reports made on this computer.
            EXPECT_EQ(r.source, "corvanta_generate");
        }
        if (c.hasFile)
            EXPECT_TRUE(f.storedFile(r).startsWith("%PDF"));
        // An approved record is handed back after the check alone.
        if (c.approved) {
            f.server.clearRequests();
            const ReportCardRecord again = test::runTask(f.service->submit(
                submission(ManagedReportType::reading, ReportAction::submit, r), f.check()));
            EXPECT_EQ(f.calls(), QStringList{});
            EXPECT_EQ(again, r);
        }
    }
}

// Submitting, saving and generating each compare the record's learner with the selected one before
// they send anything. The record belongs to "pieter" while the selected learner is "thandi", so
// all three stop with the same message and an empty request log.
TEST(ReportManagementService, AnotherLearnersRecordIsRefusedBeforeAnyRequest) {
    ServiceFixture f;
    const ReportSource source = f.remoteSource("March check");
    ReportCardRecord theirs;
    theirs.id = QStringLiteral("card-9");
    theirs.studentSlug = QStringLiteral("pieter");
    theirs.reportType = QStringLiteral("reading-report");
    f.server.clearRequests();
    const QString refused = QStringLiteral("This report does not belong to the selected student.");
    const std::function<void()> runs[] = {
        [&] {
            test::runTask(f.service->submit(ReportSubmission(f.thandi, ManagedReportType::reading,
                                                             source, ReportAction::submit, "T", "",
                                                             {}, theirs, {}, true),
                                            f.check()));
        },
        [&] { test::runTask(f.service->saveOnComputer(f.thandi, theirs, f.check(), "2", 2026)); },
        [&] {
            test::runTask(
                f.service->generate(f.generation(ManagedReportType::reading, source, {}, theirs)));
        },
    };
    for (const auto& run : runs)
        EXPECT_EQ(failureText(run), refused);
    EXPECT_EQ(f.calls(), QStringList{});
    // An evaluation report needs a synced evaluation.
    ReportSource local = localSource(EvaluationSession::initial("s-1", "thandi", 4));
    EXPECT_EQ(failureText([&] {
                  test::runTask(f.service->submit(
                      ReportSubmission(f.thandi, ManagedReportType::evaluation, local,
                                       ReportAction::submit, "T", "", {}, std::nullopt, {}, false),
                      f.check()));
              }),
              "Evaluation Reports must come from Corvanta.");
}

TEST(ReportManagementService, AFailingCheckSendsNothingAfterItAndNamesTheStep) {
    struct Case {
        int failAt;
        QString message;
        int creates;
        int uploads;
    };
    // The message names the step just finished when the check fails. The first check comes before
    // any step and has no prefix. The second follows the PDF, so no record exists yet. The third
    // follows the draft, so one create has happened but no upload.
    const Case cases[] = {
        {1, kAccountChanged, 0, 0},
        {2, "Generate PDF: " + kAccountChanged, 0, 0},
        {3, "Create draft report: " + kAccountChanged, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        ServiceFixture f;
        const ReportSource source = f.remoteSource("March check");
        f.failCheckAt = c.failAt;
        EXPECT_EQ(failureText([&] {
                      test::runTask(
                          f.service->generate(f.generation(ManagedReportType::skills, source)));
                  }),
                  c.message);
        // Equal to the failing call's number, so no further check runs after a failure.
        EXPECT_EQ(f.checks.size(), c.failAt);
        EXPECT_EQ(f.cards.count("POST", "/report-cards"), c.creates);
        EXPECT_EQ(f.cards.count("PUT", "/file"), c.uploads);
    }
}

TEST(ReportManagementService, AFailedUploadNamesItsStepAndTheDraftIsUpdatedNextTime) {
    struct Case {
        const char* name;
        std::optional<reportcards::Reply> answer; // none: the connection is dropped
        QString code;
        QString message;
    };
    // A dropped connection leaves open whether the file arrived, so the message calls the result
    // unconfirmed. The 401 asks for a new sign-in and names no step. In neither HTTP case does the
    // server's own text, such as "stack trace", appear in the message.
    const Case cases[] = {
        {"dropped", std::nullopt, "REPORT_NETWORK_UNCONFIRMED",
         "Upload PDF: Connection failed. The result is unconfirmed; refresh saved reports before "
         "retrying."},
        {"401", reportcards::Reply::failure(401, "token expired at 10.0.0.1"), "SESSION_EXPIRED",
         "Sign in again. This request was not authorized."},
        {"500", reportcards::Reply::failure(500, "stack trace"), "REPORT_HTTP_500",
         "Upload PDF: Server returned HTTP 500. Refresh saved reports before retrying."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        const ReportSource source = f.remoteSource("March check");
        if (c.answer)
            f.cards.answerNext(*c.answer, QStringLiteral("/file"));
        else
            f.dropUploads = true;
        // Caught by hand because the failure's code is checked as well as its message, and
        // failureText() gives just the message.
        try {
            test::runTask(f.service->generate(f.generation(ManagedReportType::skills, source)));
            ADD_FAILURE() << "the upload did not fail";
        } catch (const ReportActionFailure& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.message(), c.message);
        }
        // The draft stays without a current file; handed in again it is updated, not duplicated.
        f.dropUploads = false;
        const ReportCardListResult list = test::runTask(f.repo->listForStudent("thandi"));
        // Finds the draft as a caller would after refreshing the saved reports: by learner, type
        // and source key. That key is what lets a retry update the draft.
        const auto draft = latestReport(f.thandi, ManagedReportType::skills, list.records,
                                        {.sourceKey = source.key()});
        ASSERT_TRUE(draft);
        EXPECT_FALSE(draft->hasCurrentFile());
        const ReportCardRecord r = test::runTask(
            f.service->generate(f.generation(ManagedReportType::skills, source, {}, draft)));
        EXPECT_EQ(r.id, draft->id);
        // One create across both attempts proves that the retry reused the draft.
        EXPECT_EQ(f.cards.count("POST", "/report-cards"), 1);
        EXPECT_TRUE(r.hasCurrentFile());
    }
}

// Two sections arrive: the first holds the saved rows and is still loading, the second is final.
// When the online read fails, the second keeps the 3 saved lessons and is marked remoteFailed.
// When the saved read fails, the first shows 0 lessons with cacheFailed, and the second clears
// that mark.
TEST(ReportManagementService, ReadingProgressStreamsSavedThenOnline) {
    struct Case {
        const char* name;
        bool savedFails;
        bool onlineFails;
        QList<int> lessons; // per section
        QList<bool> remoteFailed;
        QList<bool> cacheFailed;
    };
    const Case cases[] = {
        {"both read", false, false, {3, 14}, {false, false}, {false, false}},
        {"offline", false, true, {3, 3}, {false, true}, {false, false}},
        {"no saved rows", true, false, {0, 14}, {false, false}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFixture f;
        f.savedRows = lessonRows(3, 100);
        f.savedFails = c.savedFails;
        f.onlineFails = c.onlineFails;
        QObject owner;
        QList<ProgressSection> sections;
        bool ended = false;
        f.service->readingProgress(
            &owner, f.thandi, [&](const ProgressSection& s) { sections << s; },
            [&] { ended = true; });
        ASSERT_TRUE(test::waitUntil([&] { return ended; }));
        // Stops the test here if a section is missing, since the lines below index both.
        ASSERT_EQ(sections.size(), 2);
        EXPECT_TRUE(sections[0].loading);
        EXPECT_FALSE(sections[1].loading);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(sections[i].value.lessonCount, c.lessons[i]) << i;
            // Comes from the learner and not from the rows, so it is 9 even in a section with no
            // lessons.
            EXPECT_EQ(sections[i].value.onlineLevel, 9) << i; // the learner's online level
            EXPECT_EQ(sections[i].remoteFailed, c.remoteFailed[i]) << i;
            EXPECT_EQ(sections[i].cacheFailed, c.cacheFailed[i]) << i;
        }
    }
}

TEST(ReportManagementService, LocalSourcesAreTheSessionsOnThisComputer) {
    ServiceFixture f;
    const ReportSource remote = f.remoteSource("March check");
    // The first session names the remote evaluation's slug and so belongs to it; the second has no
    // remote counterpart.
    f.local = {EvaluationSession::initial("s-new", "thandi", 4)
                   .copyWith({.remoteEvaluationSlug = remote.evaluation->evaluationSlug,
                              .infoCurrentReadingSpeed = 101}),
               EvaluationSession::initial("s-old", "thandi", 4, evaluation::AppLanguage::en,
                                          QStringLiteral("Thandi"))};
    const QList<ReportSource> local = test::runTask(f.service->localSources(f.thandi));
    ASSERT_EQ(local.size(), 2);
    EXPECT_EQ(f.localAskedFor, QStringList({"thandi"}));
    EXPECT_EQ(local[0].key(), "local:s-new");
    EXPECT_FALSE(local[0].synced);
    // No evaluation name was given to this session, so its label starts with the learner's name.
    EXPECT_TRUE(local[1].evaluationName.startsWith("Thandi · "));
    const QList<ReportSource> remoteList = test::runTask(f.service->sources(f.thandi));
    // One remote and two local sources become two. The joined session goes under the remote key
    // and brings its typed speed of 101 along, and the unmatched one stays as a local source.
    const QList<ReportSource> merged = mergeReportSources(remoteList, local);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].key(), remote.key());
    EXPECT_EQ(merged[0].session->infoCurrentReadingSpeed(), 101);
    EXPECT_EQ(merged[1].key(), "local:s-old");
    // A typed speed of the joined session reaches the report; the lessons give the rest.
    const ReportCardRecord r = test::runTask(f.service->generate(
        f.generation(ManagedReportType::reading, merged[0], reportFields(*merged[0].session))));
    // 101 is the session's typed speed; without it the lessons' 120 would be used.
    EXPECT_EQ(r.reviewFields.value("current_wpm"), "101");
    EXPECT_EQ(r.reviewFields.value("current_level"), "9");
    // A local source is filed under its session id.
    const ReportCardRecord l =
        test::runTask(f.service->generate(f.generation(ManagedReportType::reading, merged[1])));
    EXPECT_EQ(l.sourceSessionId, "s-old");
    EXPECT_EQ(l.sourceEvaluationSlug, std::nullopt);
    // The key worked out from the stored record equals the source's own key, so the report can be
    // found again for that session.
    EXPECT_EQ(reportSourceKey(l), "local:s-old");
}

TEST(ReportManagementService, SaveOnComputerLandsInTheTermTree) {
    ServiceFixture f;
    const ReportSource source = f.remoteSource("March check");
    ReportCardRecord r =
        test::runTask(f.service->generate(f.generation(ManagedReportType::skills, source)));
    // Set on this copy alone; the record on the server is unchanged.
    r.centreId = QStringLiteral("hillcrest");
    r.tenantId = QStringLiteral("vessa");
    const auto saved = test::runTask(f.service->saveOnComputer(f.thandi, r, f.check(), "2", 2026));
    ASSERT_TRUE(saved);
    // The folder is the documents folder the fixture supplied, not the downloads one.
    EXPECT_TRUE(saved->path.startsWith(f.folder.path() + "/Documents/Tessaly Reports/"))
        << saved->path.toStdString();
    EXPECT_TRUE(saved->path.contains("Thandi Dlamini")) << saved->path.toStdString();
    QFile file(saved->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file has to match the server's copy byte for byte, so a cut-off or altered
    // download fails here.
    EXPECT_EQ(file.readAll(), f.storedFile(r));
    // Saved before approval: the ready-only download is refused, the plain one is not.
    EXPECT_EQ(test::runTask(f.service->pdf(f.thandi, r)).left(4), "%PDF");
}
