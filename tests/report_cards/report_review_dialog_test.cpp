/*
 * Drives the report review dialog against two fake servers and checks what it shows, hands over,
 * sends and prints. ReviewFixture joins the servers, the real clients and the service, and records
 * what the dialog's callbacks receive; OpenDialog shows a dialog built from the fixture's inputs
 * and reads it through widget names. Tests set up server data, gates and flags before opening the
 * dialog, since it starts loading as it opens. The fixture is declared before the dialog so that
 * it outlives it, because the callbacks point back into the fixture. The last tests cover the demo
 * page, the copy table and optional pictures.
 */
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/main/app_screens.h"
#include "app/main/demo_launch.h"
#include "app/screens/report_cards/reading_report_editor.h"
#include "app/screens/report_cards/report_field_controls.h"
#include "app/screens/report_cards/report_review_copy.h"
#include "app/screens/report_cards/report_review_dev_page.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/pdf_printing.h"
#include "plugins/memory_secure_storage.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;

namespace {

// Finished lessons of one learner, the newest read at lastSpeed with comprehension 74 and
// level 7.
db::SqlRows reviewLessonRows(int count, int lastSpeed) {
    db::SqlRows rows;
    // Counting starts at one, so the first lesson falls on 2 January 2026 and the last of 14 on 15
    // January. The highest i is therefore the newest lesson.
    for (int i = 1; i <= count; ++i) {
        // The three rows of a lesson share this id, which is what ties its speed, comprehension
        // and completion together.
        const QString session = QStringLiteral("lesson-%1").arg(i);
        const QString day =
            QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral("T09:");
        // Older lessons read at 81, 82 and so on, so with 14 lessons the last but one has 93. A
        // result equal to lastSpeed can then only have come from the newest lesson.
        const int speed = i == count ? lastSpeed : 80 + i;
        // Within a lesson the rows are ten minutes apart, at 09:10, 09:20 and 09:30, with the
        // lesson_done row last.
        rows << QVariantMap{{"student_slug", "thandi"},
                            {"type", "reading"},
                            {"session_id", session},
                            {"date_taken", QString(day + "10:00")},
                            {"reading_wpm", speed},
                            {"score", speed},
                            {"level", "7"}}
             << QVariantMap{{"student_slug", "thandi"},
                            {"type", "comprehension"},
                            {"session_id", session},
                            {"date_taken", QString(day + "20:00")},
                            {"score", 74},
                            {"level", "7"}}
             << QVariantMap{{"student_slug", "thandi"},
                            {"type", "lesson_done"},
                            {"session_id", session},
                            {"date_taken", QString(day + "30:00")},
                            {"level", "7"}};
    }
    return rows;
}

// The report card server and the evaluation server behind one fake gateway, the service over
// real clients of both, and Thandi's lessons as a saved-then-online section whose online half
// can be held back.
struct ReviewFixture : test::ReportCardFixture {
    evaluations::EvaluationServer evaluations;
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    QTemporaryDir folder;
    // Saved and online rows start out equal, so a refresh changes no value unless a test replaces
    // one of them.
    db::SqlRows savedRows = reviewLessonRows(14, 120);
    db::SqlRows onlineRows = reviewLessonRows(14, 120);
    // Null lets the online rows through at once. A test that needs to see the saved half on its
    // own sets a gate before it opens the dialog and opens the gate later.
    std::shared_ptr<async::Gate> onlineGate;
    std::shared_ptr<ReportManagementService> service;
    // The 9 here differs on purpose from the level "7" in the lesson rows, so a test can tell
    // which of the two filled a field.
    ReportStudent thandi{QStringLiteral("thandi"),
                         QStringLiteral("Thandi Dlamini"),
                         9,
                         {},
                         QStringLiteral("Grade 4"),
                         QStringLiteral("2016-05-01"),
                         std::nullopt,
                         QStringLiteral("Hillcrest")};
    // Filled by the submit callback, which inputs() sets for a workspace dialog. It stays empty
    // when the dialog runs the submission itself.
    QList<ReportSubmission> handed;
    // Each record the dialog reports through its replace callback, in order, so last() is the
    // newest state of the report.
    QList<ReportCardRecord> replaced;
    QStringList printJobs;
    // Read when the print callback runs, so a test may set it at any time before the print action.
    bool cancelPrint = false;
    QString printedFile;

    ReviewFixture() {
        // The scope state is reached through static calls and outlives a fixture. Resetting it
        // here and in the destructor keeps a sign-out in one test from reaching the next.
        SessionScopeChanges::resetForTests();
        // Both clients below read their token from this one storage, so it has to hold the staff
        // token before the first request.
        storage->values.insert(token_keys::nodeToken, QStringLiteral("staff.jwt"));
        // Requests the server has no other handler for end up in answer(), which picks the fake
        // server by path.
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
        // The folder path is copied into the callback, as in the two below, so these callbacks do
        // not depend on the fixture's address.
        e.reportFolders = [d = folder.path()] { return QStringList{d}; };
        ReportManagementDeps d;
        d.repository = repo;
        d.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
        ReportCardFileService::Dependencies files;
        // Downloads and documents go under the temporary folder, so a test run leaves nothing in
        // the user's own folders.
        files.downloadsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Downloads");
        };
        files.documentsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Documents");
        };
        // Opening and revealing a file do nothing here and count as done, so no desktop program
        // starts during a test.
        files.openWithDesktop = [](const QString&) { return true; };
        files.reveal = [](QString) -> QCoro::Task<void> { co_return; };
        d.files = std::make_shared<ReportCardFileService>(std::move(files));
        d.evaluationReports = std::make_shared<CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        ReportDocumentOptions documents;
        documents.bundleFolder = test::bundleFolder();
        d.readingReports = std::make_shared<TessalyReadingReportService>(documents);
        d.skillsTests = std::make_shared<TessalyReadingSkillsTestService>(documents);
        // No sessions come from this device, so the evaluations a test sees are the ones it added
        // to the evaluation server.
        d.localSessions = [](QString) -> QCoro::Task<QList<EvaluationSession>> { co_return {}; };
        // Stands in for the lesson results of the app but runs through the real loadSection, so
        // the dialog gets the saved rows and the online rows the way it would in use.
        d.results = [this](QObject* owner, const QString&, ResultsHandler onSection,
                           std::function<void()> onEnd) {
            SectionLoad<db::SqlRows> load;
            load.readSaved = [this]() -> QCoro::Task<db::SqlRows> { co_return savedRows; };
            load.fetchOnline = [this]() -> QCoro::Task<db::SqlRows> {
                // The local copy keeps the gate alive while the coroutine is suspended on it, even
                // if the fixture's pointer is replaced meanwhile.
                if (const auto gate = onlineGate) {
                    auto wait = gate->wait();
                    co_await std::move(wait);
                }
                // Read after the wait, so a test can change onlineRows while the gate is shut and
                // the dialog receives the new rows.
                co_return onlineRows;
            };
            load.onSection = std::move(onSection);
            load.onEnd = std::move(onEnd);
            return loadSection(owner, std::move(load));
        };
        service = std::make_shared<ReportManagementService>(std::move(d));
        // Gives the learner a grade on the evaluation server. The test without a grade has to
        // override this as well as leave the grade off the evaluation.
        evaluations.setStudent("thandi", {4, "Grade 4", "thandi"});
        // Lies in the temporary folder and does not exist until a print goes through, so its
        // absence shows that nothing was printed.
        printedFile = folder.filePath(QStringLiteral("printed.pdf"));
    }
    ~ReviewFixture() { SessionScopeChanges::resetForTests(); }

    test::FakeResponse answer(const test::RecordedRequest& r) {
        // The query is cut off because the servers match on the path alone. A target without a
        // question mark comes back whole.
        const QString path = r.rawTarget.section(u'?', 0, 0);
        QList<QPair<QString, QString>> query;
        for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
            query.append({k, v});
        test::FakeResponse out;
        // Looked up for each request, so a test can open the dialog quickly and then raise delayMs
        // to slow just the requests that follow.
        out.delayMs = delayMs;
        // The evaluation server is asked first whether the path is its own; what it declines goes
        // to the report card server.
        if (evaluations::EvaluationServer::handles(path)) {
            const evaluations::Reply reply = evaluations.handle(r.method, path, query, r.body);
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
            return out;
        }
        reportcards::Caller caller;
        // The caller is fixed and not read from the request. Whether it may manage reports depends
        // on the managers list at that moment, so clearing the list takes the right away.
        caller.bearer = QStringLiteral("staff.jwt");
        caller.canManage = managers.contains(caller.bearer);
        caller.name = QStringLiteral("Ms Dube");
        const reportcards::Reply reply = cards.handle(r.method, path, query, r.body, caller);
        out.status = reply.status;
        out.headers = reply.headers;
        out.body = reply.body;
        return out;
    }

    // A synced evaluation of Thandi's; its slug.
    QString addEvaluation(const std::string& name, std::optional<int> grade = 4,
                          const std::string& language = "english") {
        // The figures are fixed because tests compare with them: speed_reading is 110 while the
        // newest lesson reads 120. Passing no grade leaves the evaluation itself ungraded.
        evaluations::RemoteEvaluation e;
        e.fields = {{"name", name},         {"language", language},    {"one_minute_reading", 60},
                    {"speed_reading", 110}, {"comprehension", 70},     {"form_perception", 15},
                    {"sequence", 18},       {"spacial_relations", 12}, {"auditory", 30}};
        e.grade = grade;
        return QString::fromStdString(evaluations.add("thandi", e).slug);
    }

    // A record of Thandi's made from the evaluation, with a PDF when asked.
    QString addRecord(ManagedReportType type, const QString& evaluationSlug, bool withFile,
                      Json reviewFields = Json::object()) {
        // The record is a draft bound to the evaluation by its slug, which lets a test check that
        // the dialog picks that evaluation again. Title, term and year are fixed and can be told
        // apart from the names the dialog makes up.
        Json record{{"studentSlug", "thandi"},
                    {"studentId", "thandi"},
                    {"studentName", "Thandi Dlamini"},
                    {"title", "Saved report"},
                    {"term", "2"},
                    {"year", 2026},
                    {"reportType", wireValue(type).toStdString()},
                    {"status", "draft"},
                    {"reviewManaged", true},
                    {"source", "tessaly_generate"},
                    {"sourceEvaluationSlug", evaluationSlug.toStdString()},
                    {"reviewFields", reviewFields},
                    {"updatedAt", "2026-02-01T10:00:00Z"}};
        // The file name and the PDF bytes below go in together or not at all, so a record never
        // names a file the server does not hold.
        if (withFile)
            record["fileName"] = "saved.pdf";
        return QString::fromStdString(cards.add(
            "thandi", record,
            withFile ? std::optional<QByteArray>(reportcards::ReportCardServer::pdf("Saved"))
                     : std::nullopt));
    }

    // With workspace true the dialog hands a ReportSubmission to the callback and its work ends
    // there. With false, submit stays unset and the dialog carries out the submission through the
    // service, reporting by replace and printer. The callbacks hold the fixture's address, so it
    // must outlive the dialog.
    ReportReviewInputs inputs(ManagedReportType type, bool workspace) {
        ReportReviewInputs in;
        in.student = thandi;
        in.type = type;
        in.service = service;
        in.term = QStringLiteral("2");
        in.year = 2026;
        in.replace = [this](const ReportCardRecord& r) { replaced.append(r); };
        if (workspace)
            in.submit = [this](const ReportSubmission& s) { handed.append(s); };
        in.printer = [this](QByteArray pdf, QString job, QPointer<QWidget>) -> QCoro::Task<bool> {
            // Noted before the cancel check, so a cancelled print still shows that the dialog got
            // as far as asking for one.
            printJobs.append(job);
            if (cancelPrint)
                co_return false;
            // Prints into a PDF file, so no real printer is needed and the pages can be counted
            // afterwards.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedFile);
            co_return widgets::printPdfPages(printer, pdf);
        };
        return in;
    }
};

// Shown and loaded, its lesson progress settled.
struct OpenDialog {
    // Must stay declared before dialog: members are initialised in order of declaration, and
    // dialog is taken from the harness.
    test::WidgetHarness harness;
    ReportReviewDialog* dialog;

    explicit OpenDialog(ReportReviewInputs in, QWidget* over = nullptr, QSize size = {900, 850})
        : harness(new ReportReviewDialog(std::move(in), over), size),
          dialog(static_cast<ReportReviewDialog*>(harness.widget())) {
        // A fatal assertion cannot be used in a constructor, so a timeout is recorded as a failure
        // and the test goes on. This waits for the dialog's own loading; a test that reads lesson
        // values calls settledProgress as well.
        EXPECT_TRUE(test::waitUntil([this] { return !dialog->loading(); }));
    }
    // Waits until the lesson results are there and the editor has stopped refreshing. It
    // dereferences editor(), so call it for the reading report, the type the tests here use it
    // with.
    bool settledProgress() {
        return test::waitUntil([this] {
            return dialog->lessonProgress().has_value() &&
                   !dialog->editor()->state().progressLoading;
        });
    }
    QString field(const char* key) const {
        return dialog->fields()->text(QString::fromLatin1(key));
    }
    // A label added to the shown dialog becomes visible on a later turn of the event loop.
    QString label(const char* name) const {
        QCoreApplication::processEvents();
        auto* l = harness.find<QLabel>(QString::fromLatin1(name));
        // A missing or hidden label reads as an empty string, so comparing with "" checks that no
        // message is shown.
        return l && l->isVisible() ? l->text() : QString();
    }
    // True as soon as one of the three buttons is enabled. Expecting false therefore proves that
    // all three are off, while expecting true proves just that one is on.
    bool actionsEnabled() const {
        for (const char* name : {"review-submit", "review-share", "review-print"})
            if (harness.find<QPushButton>(QString::fromLatin1(name))->isEnabled())
                return true;
        return false;
    }
    // Typed over what the field holds.
    bool typeOver(const char* name, const QString& text) {
        auto* edit = harness.find<QLineEdit>(QString::fromLatin1(name));
        if (!edit)
            return false;
        // Without the selection the new text would join the old, such as 95 next to 120, instead
        // of replacing it.
        edit->selectAll();
        return harness.type(QString::fromLatin1(name), text);
    }
    // Puts the value in without key presses, and Qt emits textChanged but not textEdited for it.
    // Where a test is about an edit made by hand, use typeOver.
    void setText(const char* name, const QString& text) {
        harness.find<QLineEdit>(QString::fromLatin1(name))->setText(text);
    }
};

} // namespace

// The cases sit on both edges of the allowed years: 1999 and 3001 are refused, 2000 and 3000 pass.
// A title of blanks counts as no title.
TEST(ReportReviewDialog, TitleAndYearAreCheckedBeforeAnythingIsHandedOver) {
    struct Case {
        const char* title;
        const char* year;
        const char* titleMessage; // empty: none
        const char* yearMessage;
    } cases[] = {
        {"Term 2 report", "1999", "", "Enter a valid year"},
        {"Term 2 report", "3001", "", "Enter a valid year"},
        {"Term 2 report", "20x6", "", "Enter a valid year"},
        {"Term 2 report", "2000", "", ""},
        {"Term 2 report", "3000", "", ""},
        {"   ", "2026", "Enter a title", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.year);
        // Each case gets its own fixture and dialog, because a valid hand-over closes the dialog
        // and fills the handed list.
        ReviewFixture f;
        f.addEvaluation("Term 1 check");
        OpenDialog open(f.inputs(ManagedReportType::skills, true));
        // An unconfirmed dialog would refuse the action for another reason, and the checks below
        // would then prove nothing about title and year.
        ASSERT_TRUE(open.dialog->confirmed());
        open.setText("review-title", QString::fromUtf8(c.title));
        open.setText("review-year", QString::fromUtf8(c.year));
        open.dialog->runAction(ReportAction::submit);
        // A refused action gives no event to wait for, so the test lets the event loop run for a
        // fixed time.
        test::pump(20);
        // A case is valid when both expected messages are empty, so a new row needs no separate
        // flag.
        const bool valid = !*c.titleMessage && !*c.yearMessage;
        EXPECT_EQ(open.label("review-title-invalid"), QString::fromUtf8(c.titleMessage));
        EXPECT_EQ(open.label("review-year-invalid"), QString::fromUtf8(c.yearMessage));
        // Fatal, because the lines below index the first entry.
        ASSERT_EQ(f.handed.size(), valid ? 1 : 0);
        if (valid) {
            EXPECT_EQ(f.handed[0].year(), QString::fromUtf8(c.year).toInt());
            EXPECT_EQ(f.handed[0].title(), QStringLiteral("Term 2 report"));
            EXPECT_EQ(open.dialog->result(), int(QDialog::Accepted));
        }
    }
}

TEST(ReportReviewDialog, CurrentValuesFollowTheLessonsUnlessTyped) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    // Has to be set before the dialog opens, as the online read starts with it. While the gate is
    // shut, the saved rows alone fill the fields.
    f.onlineGate = std::make_shared<async::Gate>();
    OpenDialog open(f.inputs(ManagedReportType::reading, true));
    ASSERT_TRUE(open.dialog->editor());
    // The saved lessons first: the online level before the lessons' own, and the lesson count.
    ASSERT_TRUE(test::waitUntil([&] { return open.field("current_wpm") == u"120"; }));
    EXPECT_EQ(open.field("current_comprehension"), QStringLiteral("74"));
    EXPECT_EQ(open.field("current_level"), QStringLiteral("9"));
    EXPECT_EQ(open.field("classes"), QStringLiteral("14"));
    // No record was added for this learner, so there is no saved report for the filled-in values
    // to match.
    EXPECT_TRUE(open.dialog->unsavedChanges());
    EXPECT_EQ(open.label("review-unsaved"),
              QStringLiteral("Your changes will be saved when you submit."));
    EXPECT_EQ(open.label("editor-refreshing"), QStringLiteral("Refreshing lesson results\u2026"));

    // A speed typed by hand stays through the online refresh; the others follow it.
    ASSERT_TRUE(open.typeOver("report-current_wpm", QStringLiteral("95")));
    // Changed before the gate opens, since the rows are read right after the wait. With 15 lessons
    // and a speed of 130, a refresh that overwrote the typed 95 or the count of 14 would show.
    f.onlineRows = reviewLessonRows(15, 130);
    f.onlineGate->open();
    ASSERT_TRUE(open.settledProgress());
    EXPECT_EQ(open.field("current_wpm"), QStringLiteral("95"));
    EXPECT_EQ(open.field("classes"), QStringLiteral("14")) << "a filled count stays";
    EXPECT_EQ(open.label("provenance-current_wpm"), QStringLiteral("Edited for this report"));
    EXPECT_EQ(open.label("provenance-current_level"), QStringLiteral("Latest lesson result"));

    open.dialog->runAction(ReportAction::generateAndShare);
    ASSERT_TRUE(test::waitUntil([&] { return !f.handed.isEmpty(); }));
    const ReportSubmission& s = f.handed.first();
    EXPECT_EQ(s.action(), ReportAction::generateAndShare);
    EXPECT_EQ(s.fields().value(QStringLiteral("current_wpm")), QStringLiteral("95"));
    // Values that still follow the lessons are handed over empty and named in automaticFields,
    // although the form shows 74 and 9. The typed speed and the filled count travel as plain
    // values and are missing from that set.
    EXPECT_EQ(s.fields().value(QStringLiteral("current_comprehension")), QString());
    EXPECT_EQ(s.fields().value(QStringLiteral("current_level")), QString());
    EXPECT_EQ(s.fields().value(QStringLiteral("classes")), QStringLiteral("14"));
    EXPECT_EQ(s.automaticFields(), (QSet<QString>{QStringLiteral("current_comprehension"),
                                                  QStringLiteral("current_level")}));
    EXPECT_TRUE(s.regenerate());
    // The key is the learner's slug and the wire name of the type, with a bar between them.
    EXPECT_EQ(s.key(), QStringLiteral("thandi|reading-report"));
}

TEST(ReportReviewDialog, APendingSubmissionComesBackAsTypedWithoutAPreview) {
    ReviewFixture f;
    const QString slug = f.addEvaluation("Term 1 check");
    // The saved record has a PDF, so there is something to preview. The absence of a preview below
    // therefore comes from the pending submission and not from a lack of files.
    f.addRecord(ManagedReportType::reading, slug, true);
    const QList<ReportSource> sources = test::runTask(f.service->sources(f.thandi));
    ASSERT_EQ(sources.size(), 1);
    // The speed of 101 differs from the lessons' 120 and must come back as typed. Comprehension is
    // empty and listed as automatic, so it must be filled from the lessons again, which gives 74.
    ReviewFields fields{{QStringLiteral("current_wpm"), QStringLiteral("101")},
                        {QStringLiteral("current_comprehension"), QString()},
                        {QStringLiteral("aim_level"), QStringLiteral("Level 9")},
                        {QStringLiteral("feedback"), QStringLiteral("Reads with expression.")}};
    ReportReviewInputs in = f.inputs(ManagedReportType::reading, true);
    in.pending = ReportSubmission(
        f.thandi, ManagedReportType::reading, sources.first(), ReportAction::submit,
        QStringLiteral("Queued report"), QStringLiteral("3"), 2027, std::nullopt, fields, true,
        {QStringLiteral("current_comprehension"), QStringLiteral("current_level")});
    OpenDialog open(std::move(in));
    ASSERT_TRUE(open.settledProgress());
    EXPECT_EQ(open.dialog->titleText(), QStringLiteral("Queued report"));
    EXPECT_EQ(open.dialog->termText(), QStringLiteral("3"));
    EXPECT_EQ(open.dialog->yearText(), QStringLiteral("2027"));
    EXPECT_EQ(open.field("current_wpm"), QStringLiteral("101"));
    EXPECT_EQ(open.field("current_comprehension"), QStringLiteral("74"));
    EXPECT_EQ(open.field("aim_level"), QStringLiteral("Level 9"));
    EXPECT_EQ(open.field("feedback"), QStringLiteral("Reads with expression."));
    EXPECT_TRUE(open.dialog->manualKeys().contains(QStringLiteral("current_wpm")));
    EXPECT_TRUE(open.dialog->unsavedChanges());
    // Gives a late preview request time to arrive before the test claims there was none.
    test::pump(50);
    EXPECT_TRUE(open.dialog->preview().isEmpty());
    EXPECT_EQ(f.cards.count(QStringLiteral("GET"), QStringLiteral("/file")), 0);
    EXPECT_TRUE(open.actionsEnabled());
}

TEST(ReportReviewDialog, WhatItCannotConfirmOrFindItSaysAndOffersNoAction) {
    struct Case {
        const char* name;
        bool manager;
        bool missingSelection;
        const char* notice;
    } cases[] = {
        {"saved reports not confirmed", false, false,
         "Saved reports could not be confirmed. Close and retry before submitting."},
        {"the selected evaluation is gone", true, true,
         "The selected evaluation is unavailable. Choose a synced evaluation; another was not "
         "selected automatically."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewFixture f;
        f.addEvaluation("Term 1 check");
        // Must happen before the dialog opens, because it asks for the saved reports while
        // loading.
        if (!c.manager)
            f.managers.clear();
        ReportReviewInputs in = f.inputs(ManagedReportType::reading, true);
        if (c.missingSelection)
            in.selectedEvaluationSlug = QStringLiteral("no-such-evaluation");
        OpenDialog open(std::move(in));
        EXPECT_EQ(open.label("review-notice"), QString::fromUtf8(c.notice));
        EXPECT_EQ(open.dialog->confirmed(), c.manager);
        // The two cases fail in different places: without confirmation an evaluation is still
        // selected, while with the missing slug the reports are confirmed but nothing is selected,
        // not even the one evaluation that exists.
        EXPECT_EQ(open.dialog->source().has_value(), !c.missingSelection);
        EXPECT_FALSE(open.actionsEnabled());
        // Called directly, past the disabled buttons, so the action itself has to refuse as well.
        open.dialog->runAction(ReportAction::submit);
        test::pump(20);
        EXPECT_TRUE(f.handed.isEmpty());
    }
}

TEST(ReportReviewDialog, ChoosingAnEvaluationWithoutAReportNamesTheReportAfterIt) {
    ReviewFixture f;
    const QString first = f.addEvaluation("Term 1 check");
    const QString second = f.addEvaluation("Term 2 check");
    // Just the first evaluation has a report. The dialog is expected to open on it and take over
    // its title.
    f.addRecord(ManagedReportType::skills, first, false);
    OpenDialog open(f.inputs(ManagedReportType::skills, true));
    ASSERT_TRUE(open.dialog->source());
    EXPECT_EQ(open.dialog->source()->evaluation->evaluationSlug, first);
    EXPECT_EQ(open.dialog->titleText(), QStringLiteral("Saved report"));
    EXPECT_FALSE(open.dialog->unsavedChanges());
    // A source on the server is chosen by "remote:" followed by the evaluation's slug.
    open.dialog->chooseSource(QStringLiteral("remote:") + second);
    // The evaluation's name stands between the marks U+2068 and U+2069, which keep its writing
    // direction from affecting the words around it. The saved report no longer applies, so
    // report() is empty and the new title counts as unsaved.
    EXPECT_EQ(open.dialog->titleText(),
              QStringLiteral("Reading Skills Test \u00b7 \u2068Term 2 check\u2069"));
    EXPECT_FALSE(open.dialog->report().has_value());
    EXPECT_TRUE(open.dialog->unsavedChanges());
    EXPECT_EQ(open.label("review-unsaved"),
              QStringLiteral("Your changes will be saved when you submit."));
}

TEST(ReportReviewDialog, ANameFromOutsideKeepsToTheWindowAndIsolatedInTheTitle) {
    // A name far wider than the window, one with a right-to-left override inside, and one with
    // twenty accents stacked on a letter.
    const QString names[] = {QString(3000, u'W'), QStringLiteral("Ann\u202Eabc"),
                             QStringLiteral("Zoe") + QString(20, QChar(0x0301))};
    for (const QString& name : names) {
        for (const int width : {1280, 900}) {
            SCOPED_TRACE(name.left(12).toStdString() + " at " + std::to_string(width));
            ReviewFixture f;
            // The two leading blanks must be gone from the heading, which is compared with the
            // name without them.
            f.thandi = ReportStudent(QStringLiteral("thandi"), QStringLiteral("  ") + name, 9);
            const QString evaluation =
                f.addEvaluation(QString(name + QStringLiteral(" check")).toStdString());
            ReportReviewInputs in = f.inputs(ManagedReportType::reading, true);
            in.position = QStringLiteral("2 of 3");
            OpenDialog open(std::move(in), nullptr, {width, 850});
            // The minimum width counts as well as the actual one: a label that asked for room for
            // 3000 letters would force the window wider than the screen.
            EXPECT_LE(open.dialog->minimumSizeHint().width(), width);
            EXPECT_LE(open.dialog->width(), width);
            // Trimmed and isolated: the place in the run reads after it in its own order.
            EXPECT_EQ(open.label("review-learner"),
                      ui::isolatedOutsideText(name) + QStringLiteral(" \u00b7 2 of 3"));
            open.dialog->chooseSource(QStringLiteral("remote:") + evaluation);
            // Cut to the field, the isolation whole.
            const QString title = open.dialog->titleText();
            EXPECT_LE(title.size(), ReportReviewDialog::kTitleLength);
            EXPECT_TRUE(title.startsWith(QStringLiteral("Reading Report \u00b7 \u2068")));
            // The names of 7 and 23 characters fit and keep their ending. The one of 3000 is cut,
            // and the ellipsis must come before the closing mark, because an isolation left open
            // would run on into the text after it.
            EXPECT_TRUE(title.endsWith(name.size() < 100 ? name + QStringLiteral(" check\u2069")
                                                         : QStringLiteral("W\u2026\u2069")));
        }
    }
}

TEST(ReportReviewDialog, ASignOutLeavesItEmptyAndDead) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    OpenDialog open(f.inputs(ManagedReportType::reading, true));
    // Waits for the lesson values first, so that the empty fields below show that they were
    // cleared and not that they had yet to arrive.
    ASSERT_TRUE(open.settledProgress());
    ASSERT_TRUE(open.actionsEnabled());
    SessionScopeChanges::sessionChanged(false);
    EXPECT_EQ(open.label("review-error"),
              QStringLiteral("The active account changed. Close this report."));
    EXPECT_FALSE(open.actionsEnabled());
    EXPECT_FALSE(open.dialog->source());
    EXPECT_TRUE(open.dialog->titleText().isEmpty());
    EXPECT_TRUE(open.field("current_wpm").isEmpty());
    EXPECT_FALSE(open.dialog->lessonProgress());
    // The hand-over has to be refused by the action too, since this call does not go through a
    // button.
    open.dialog->runAction(ReportAction::submit);
    test::pump(20);
    EXPECT_TRUE(f.handed.isEmpty());
}

TEST(ReportReviewDialog, EditingTheEvaluationNeedsAGradeAndReloadsTheSources) {
    for (bool graded : {true, false}) {
        SCOPED_TRACE(graded ? "graded" : "no grade anywhere");
        ReviewFixture f;
        // Removes the grade from the learner; the evaluation below is added without one too. Only
        // with both gone is there no grade to fall back on.
        if (!graded)
            f.evaluations.setStudent("thandi", {std::nullopt, std::nullopt, "thandi"});
        const QString slug =
            f.addEvaluation("Term 1 check", graded ? std::optional<int>(4) : std::nullopt);
        ReportReviewInputs in = f.inputs(ManagedReportType::evaluation, true);
        // Declared before the dialog, like the counter below, because the callbacks hold
        // references to them.
        std::optional<EvaluationEdit> asked;
        in.editEvaluation =
            [&](EvaluationEdit edit,
                QPointer<QWidget>) -> QCoro::Task<std::optional<evaluation::StudentEvaluation>> {
            asked = edit;
            // Returns the evaluation unchanged, which the dialog must still treat as a save. An
            // empty optional is the other answer the callback's type allows.
            std::optional<evaluation::StudentEvaluation> saved = edit.evaluation;
            co_return saved;
        };
        int cached = 0;
        in.cacheSources = [&](const QList<ReportSource>&) { ++cached; };
        OpenDialog open(std::move(in));
        ASSERT_TRUE(open.dialog->source());
        // Without a grade the source keeps its evaluation but gets no session.
        EXPECT_EQ(open.dialog->source()->session.has_value(), graded);
        EXPECT_EQ(cached, 1);
        EXPECT_TRUE(open.harness.click(QStringLiteral("review-edit-evaluation")));
        ASSERT_TRUE(test::waitUntil([&] { return !open.dialog->busy(); }));
        // Lets late work finish before the ungraded case checks that the editor was not asked for.
        test::pump(50);
        if (!graded) {
            EXPECT_EQ(open.label("review-error"),
                      QStringLiteral(
                          "The student\u2019s recorded grade is needed to edit this evaluation."));
            EXPECT_FALSE(asked);
            continue;
        }
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->grade, 4);
        EXPECT_EQ(asked->studentSlug, QStringLiteral("thandi"));
        EXPECT_EQ(asked->evaluation.evaluationSlug, slug);
        // The first caching came from opening the dialog, so a second one shows that the sources
        // were read again after the edit.
        ASSERT_TRUE(test::waitUntil([&] { return cached == 2; }));
        ASSERT_TRUE(open.dialog->source());
        EXPECT_EQ(open.dialog->source()->evaluation->evaluationSlug, slug);
        EXPECT_TRUE(open.dialog->unsavedChanges());
        EXPECT_TRUE(open.label("review-error").isEmpty());
    }
}

TEST(ReportReviewDialog, AnAccountChangeWhileItWaitsStopsTheActionAndKeepsItOpen) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    OpenDialog open(f.inputs(ManagedReportType::skills, false));
    // Raised after the dialog has loaded, so just the action's own requests are held back, for 300
    // ms each.
    f.delayMs = 300;
    open.dialog->runAction(ReportAction::submit);
    ASSERT_TRUE(test::waitUntil([&] { return open.dialog->busy(); }));
    EXPECT_FALSE(open.harness.find<QToolButton>(QStringLiteral("review-close"))->isEnabled());
    // Closing is tried while a request is under way and must have no effect, so the result stays
    // 0.
    open.dialog->reject();
    EXPECT_EQ(open.dialog->result(), 0) << "not dismissed while busy";
    SessionScopeChanges::sessionChanged(false);
    // Longer than two delayed replies in a row, so the held answer arrives and the action has had
    // the chance to go on if it were going to.
    test::pump(700);
    EXPECT_FALSE(open.dialog->busy());
    EXPECT_EQ(open.label("review-error"),
              QStringLiteral("The active account changed. Close this report."));
    EXPECT_TRUE(f.replaced.isEmpty());
    // The first request was already on its way when the account changed. What must not follow is
    // the upload of the PDF or the approval.
    EXPECT_EQ(f.cards.count(QStringLiteral("PUT"), QStringLiteral("/file")), 0);
    EXPECT_EQ(f.cards.count(QStringLiteral("POST"), QStringLiteral("/approve")), 0);
    EXPECT_EQ(open.dialog->result(), 0);

    // The workspace's own account text, when its check refuses the hand-over.
    ReviewFixture g;
    g.addEvaluation("Term 1 check");
    ReportReviewInputs in = g.inputs(ManagedReportType::skills, true);
    // Stays false while the dialog opens, so a check made by then passes, and is turned on just
    // before the action. The text of the exception must reach the error label as it is.
    bool changed = false;
    in.check = [&] {
        if (changed)
            throw TessalyException(QStringLiteral("The active account changed. Reopen reports."));
    };
    OpenDialog workspace(std::move(in));
    changed = true;
    workspace.dialog->runAction(ReportAction::submit);
    test::pump(20);
    EXPECT_TRUE(g.handed.isEmpty());
    EXPECT_EQ(workspace.label("review-error"),
              QStringLiteral("The active account changed. Reopen reports."));
    EXPECT_EQ(workspace.dialog->result(), 0);
}

TEST(ReportReviewDialog, RunsItsOwnSubmissionAndPrintsTheReadyPdf) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    OpenDialog open(f.inputs(ManagedReportType::skills, false));
    ASSERT_TRUE(open.actionsEnabled());
    open.dialog->runAction(ReportAction::generateAndPrint);
    ASSERT_TRUE(test::waitUntil([&] { return open.dialog->result() == QDialog::Accepted; }));
    ASSERT_EQ(f.printJobs.size(), 1);
    ASSERT_FALSE(f.replaced.isEmpty());
    // The last record reported is the finished one; earlier entries may show the report on its way
    // there.
    const ReportCardRecord& record = f.replaced.last();
    EXPECT_TRUE(record.isApproved());
    EXPECT_EQ(f.printJobs.first(), record.effectiveFileName());
    // Needs the pdfinfo program on the machine. run() is static, so the printed file is examined
    // where it lies.
    const QString info = test::PdfOnDisk::run("pdfinfo", {f.printedFile});
    // The closing \s makes the 1 stand alone, so a document of 10 or 12 pages does not match.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\s"))))
        << info.toStdString();
}

TEST(ReportReviewDialog, ACancelledPrintKeepsTheReadyReportOpen) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    f.cancelPrint = true;
    OpenDialog open(f.inputs(ManagedReportType::skills, false));
    open.dialog->runAction(ReportAction::generateAndPrint);
    // Both conditions are needed: the job is noted inside the print callback, before the dialog
    // has dealt with the answer and written its message.
    ASSERT_TRUE(test::waitUntil([&] { return !f.printJobs.isEmpty() && !open.dialog->busy(); }));
    EXPECT_EQ(open.dialog->result(), 0) << "still open";
    EXPECT_TRUE(open.dialog->isVisible());
    EXPECT_EQ(open.label("review-error"), QStringLiteral("Ready \u00b7 Printing was cancelled."));
    ASSERT_FALSE(f.replaced.isEmpty());
    // The report is approved before printing starts, so a cancelled print undoes nothing and the
    // dialog has no unsaved changes.
    EXPECT_TRUE(f.replaced.last().isApproved());
    EXPECT_TRUE(open.dialog->report() && open.dialog->report()->isApproved());
    EXPECT_FALSE(open.dialog->unsavedChanges());
    EXPECT_FALSE(open.dialog->preview().isEmpty());
    EXPECT_FALSE(QFile::exists(f.printedFile));
    EXPECT_TRUE(open.actionsEnabled());
}

TEST(ReportReviewDialog, GenerateAndShareSharesTheSubmittedRecord) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    OpenDialog open(f.inputs(ManagedReportType::skills, false));
    open.dialog->runAction(ReportAction::generateAndShare);
    ASSERT_TRUE(test::waitUntil([&] { return open.dialog->result() == QDialog::Accepted; }));
    // At least two records come back, one or more from the submission and then the shared one,
    // which is the last and is visible to parents.
    ASSERT_GE(f.replaced.size(), 2);
    EXPECT_TRUE(f.replaced.last().visibleToParents);
    EXPECT_TRUE(f.printJobs.isEmpty());
}

TEST(ReportReviewDialog, AnEvaluationReportSubmitSelectsTheEvaluationWithoutAPdf) {
    ReviewFixture f;
    const QString slug = f.addEvaluation("Term 1 check");
    OpenDialog open(f.inputs(ManagedReportType::evaluation, false));
    EXPECT_FALSE(open.harness.find<QLineEdit>(QStringLiteral("review-title"))->isVisible());
    EXPECT_EQ(open.label("review-source-line"), QStringLiteral("Source: Corvanta"));
    open.dialog->runAction(ReportAction::submit);
    ASSERT_TRUE(test::waitUntil([&] { return open.dialog->result() == QDialog::Accepted; }));
    ASSERT_EQ(f.replaced.size(), 1);
    EXPECT_EQ(f.replaced[0].reportType, QStringLiteral("evaluation-report"));
    // The report consists of the choice of evaluation, stored under this field. That is why a
    // single record comes back and neither a file upload nor an approval is sent.
    EXPECT_EQ(f.replaced[0].reviewFields.value(QStringLiteral("selected_evaluation")), slug);
    EXPECT_EQ(f.cards.count(QStringLiteral("PUT"), QStringLiteral("/file")), 0);
    EXPECT_EQ(f.cards.count(QStringLiteral("POST"), QStringLiteral("/approve")), 0);
}

TEST(ReportReviewDialog, SpeaksAfrikaansWhereItsOpenerDoes) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    QWidget page;
    // Set before the dialog is built over the page, as the dialog takes its language from its
    // opener. The page is declared first and so outlives the dialog.
    ui::opensInLanguage(&page, QStringLiteral("af"));
    OpenDialog open(f.inputs(ManagedReportType::reading, true), &page);
    EXPECT_EQ(open.label("review-heading"), QStringLiteral("Bekyk en wysig \u00b7 Leesverslag"));
    EXPECT_EQ(open.harness.find<QPushButton>(QStringLiteral("review-share"))->text(),
              QStringLiteral("Genereer en deel"));
    ASSERT_TRUE(open.settledProgress());
    EXPECT_EQ(open.label("provenance-current_wpm"), QStringLiteral("Nuutste lesuitslag"));
    // The 10 equals the newest lesson speed of 120 less the evaluation's speed_reading of 110. A
    // change to either figure in the fixture changes this text.
    EXPECT_EQ(open.label("progress-current_wpm"), QStringLiteral("+10 WPM"));
}

TEST(ReportReviewDialog, TheDemoOpensItByItsDevelopmentName) {
    QString error;
    const auto launch = app::DemoLaunch::fromArguments(
        {"--open", "dev:reportReviewDialog", "--args",
         R"({"studentId":"thandi-dlamini","type":"reading-report"})"},
        &error);
    ASSERT_TRUE(launch) << error.toStdString();
    EXPECT_EQ(launch->arguments.value(QStringLiteral("type")).toString(),
              QStringLiteral("reading-report"));
    EXPECT_TRUE(
        app::appScreens().pushedOnlyNames().contains(QStringLiteral("ReportReviewDevPage")));
    // The last row shows that an empty type falls back to the reading report.
    struct Case {
        const char* wire;
        ManagedReportType type;
    } cases[] = {{"reading-report", ManagedReportType::reading},
                 {"reading-skills-test", ManagedReportType::skills},
                 {"evaluation-report", ManagedReportType::evaluation},
                 {"", ManagedReportType::reading}};
    for (const Case& c : cases)
        EXPECT_EQ(ReportReviewDevPage::typeOf({{"type", c.wire}}), c.type) << c.wire;
    const ReportStudent student = ReportReviewDevPage::studentOf(
        {{"studentData", QVariantMap{{"slug", "thandi-dlamini"}, {"name", "Thandi Dlamini"}}}});
    EXPECT_EQ(student.slug(), QStringLiteral("thandi-dlamini"));
    EXPECT_EQ(student.name(), QStringLiteral("Thandi Dlamini"));
}

TEST(ReportReviewDialog, TheDemoPageGoesBackToTheScreenItWasOpenedOver) {
    ReviewFixture f;
    f.addEvaluation("Term 1 check");
    // Stands in for the app's screens with a label that shows the route name, so no real dashboard
    // is built under the page.
    app::Navigator nav([](const app::RouteSettings& r) { return new QLabel(r.name); });
    nav.resize(1000, 800);
    nav.show();
    nav.pushNamed(QStringLiteral("/institutionDashboard"));
    nav.push(
        [&f] {
            return new ReportReviewDevPage(f.service, nullptr, f.thandi,
                                           ManagedReportType::reading);
        },
        QStringLiteral("review page"));
    auto* page = qobject_cast<ReportReviewDevPage*>(nav.currentPage());
    ASSERT_TRUE(page);
    auto* back = page->findChild<QPushButton*>(QStringLiteral("review-dev-back"));
    ASSERT_TRUE(back);
    ReportReviewDialog* dialog = nullptr;
    // The page opens its dialog some time after it is shown, so the test looks for the child again
    // on each try.
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = page->findChild<ReportReviewDialog*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_FALSE(back->isEnabled()) << "not while its review is open";
    dialog->reject();
    // The button comes back once the page has noticed that its dialog ended, which may take a turn
    // of the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return back->isEnabled(); }));
    back->click();
    EXPECT_EQ(nav.routeNames(), QStringList{QStringLiteral("/institutionDashboard")});
}

TEST(ReportReviewCopy, EveryKeyOnceInBothLanguages) {
    QSet<QString> keys;
    for (const ui::CopyRow& row : reportReviewCopyRows()) {
        // The check comes before the insert; the other way round every key would look like a
        // duplicate.
        EXPECT_FALSE(keys.contains(QString::fromUtf8(row.key))) << row.key;
        keys.insert(QString::fromUtf8(row.key));
        // Tests the pointer first and then its first character, so a row with no text and one with
        // an empty text both fail.
        EXPECT_TRUE(row.english && *row.english) << row.key;
        EXPECT_TRUE(row.afrikaans && *row.afrikaans) << row.key;
    }
}

// Pictures of the dialog for a person to look at; only when TESSALY_SCREENSHOT_DIR names a
// folder.
TEST(ReportReviewScreenshots, EachTypeInBothLanguages) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    // The reading report is also taken at a width of 600 in both languages, to show how its form
    // fits a narrow window.
    struct Shot {
        ManagedReportType type;
        const char* language;
        int width;
    } shots[] = {
        {ManagedReportType::reading, "en", 900},    {ManagedReportType::reading, "af", 900},
        {ManagedReportType::reading, "en", 600},    {ManagedReportType::reading, "af", 600},
        {ManagedReportType::skills, "en", 900},     {ManagedReportType::skills, "af", 900},
        {ManagedReportType::evaluation, "en", 900}, {ManagedReportType::evaluation, "af", 900}};
    for (const Shot& s : shots) {
        ReviewFixture f;
        const QString slug = f.addEvaluation("Term 1 check");
        // A saved report whose values are the lessons' own: its PDF shows below the form.
        f.addRecord(s.type, slug, true,
                    {{"current_wpm", "120"},
                     {"current_comprehension", "74"},
                     {"current_level", "9"},
                     {"classes", "14"},
                     {"aim_reading_speed", "130"},
                     {"position_2", "Improving"},
                     {"feedback", "Reads with growing confidence."}});
        QWidget page;
        ui::opensInLanguage(&page, QString::fromLatin1(s.language));
        ReportReviewInputs in = f.inputs(s.type, true);
        in.position = QStringLiteral("2 of 5");
        OpenDialog open(std::move(in), &page, QSize(s.width, 850));
        // The other types do not wait here, as settledProgress reads the editor. The result is not
        // checked: a picture is worth having even if the refresh is late.
        if (s.type == ManagedReportType::reading)
            open.settledProgress();
        // The result is ignored on purpose, so a type without a preview costs up to three seconds
        // and is still pictured.
        test::waitUntil([&] { return !open.dialog->preview().isEmpty(); }, 3000);
        test::pump(200);
        // The two texts are put in together and the number last, which gives names such as
        // report-review-reading-report-af-600.png.
        const QString name = QStringLiteral("report-review-%1-%2-%3.png")
                                 .arg(wireValue(s.type), QString::fromLatin1(s.language))
                                 .arg(s.width);
        // Saving does not create the folder, so it has to exist already or this check fails.
        EXPECT_TRUE(open.harness.grab().save(QDir(folder).filePath(name)));
        // The window is 850 high and may cut the form off, so the editor is also saved whole, once
        // per language at the wider size.
        if (auto* editor = open.dialog->editor(); editor && s.width == 900) {
            const QString whole = QStringLiteral("reading-report-editor-%1-%2.png")
                                      .arg(QString::fromLatin1(s.language))
                                      .arg(s.width);
            EXPECT_TRUE(editor->grab().save(QDir(folder).filePath(whole)));
        }
    }
}
