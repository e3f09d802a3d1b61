/*
 * Walks the school records feature against a running DevBackend, from sign-in through the
 * repository and controller up to the screen, as a parent and as centre staff. The fixture gives
 * each test its own back-end and directory, and its helpers build repositories and controllers
 * that share the fixture's bearer, scope and draft folder. A parent's walk loads pages, reads a
 * report file, saves a correction and archives a term, and staff then read the result. The last
 * test needs no server: it calls DevSchoolRecords directly to check repeated saves, file matching
 * and refusals.
 */
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_home/family_card_action_flow.h"
#include "app/features/family_school_records/school_paths.h"
#include "app/features/family_school_records/school_progress_timeline.h"
#include "app/features/family_school_records/school_record_form.h"
#include "app/features/family_school_records/school_records_controller.h"
#include "app/features/family_school_records/school_report_program.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/screens/family_school_records/school_pdf_insights.h"
#include "app/screens/family_school_records/school_progress_overview.h"
#include "app/screens/family_school_records/school_progress_screen.h"
#include "app/screens/family_school_records/school_record_editor.h"
#include "app/screens/family_school_records/school_report_review.h"
#include "app/ui/navigator.h"
#include "tests/family/dev_family_session.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_school_records.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using devbackend::DevAccount;
using devbackend::DevBackend;
using test::runTask;

using dev_session::accountOf;
using dev_session::call;
using dev_session::familyJwt;

// Centre staff sign in through the legacy login and the token exchange; 1 is Hillcrest.
QString staffJwt(const DevBackend& backend, int nth) {
    // nth counts from 0 among the accounts of this kind. Account 0 can read Kiran's records and
    // account 1 cannot.
    const DevAccount staff = accountOf(backend, QStringLiteral("centre staff"), nth);
    const Json login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    // The legacy token is not accepted as the app's own: it is traded here, with the same email,
    // for the tessalyJwt that the callers use as bearer.
    const Json exchanged = call(
        "POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
        Json{{"sanctumToken", json::member(login, "token")}, {"email", staff.email.toStdString()}});
    return json::toQString(json::member(exchanged, "tessalyJwt"));
}

// GoogleTest builds a new fixture for each test, so records saved in one walk are not there in the
// next. The directory is declared before the backend and is therefore removed after the backend
// has gone.
class DevSchoolRecordsWalk : public test::FamilyClientTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<DevBackend> backend;

    void SetUp() override {
        backend = std::make_unique<DevBackend>(devbackend::DevBackendOptions{dir.path()});
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // back-end that is not listening.
        ASSERT_TRUE(backend->listen());
    }

    // Stores the token in the fixture's single bearer before it builds the options, so each call
    // replaces the token of the one before. Tests that change from parent to staff finish the
    // parent's requests first.
    std::shared_ptr<FamilyRepository> client(const QString& basePath, const QString& token) {
        bearer = token;
        FamilyRepositoryOptions o = options(basePath);
        // The address is asked of the backend at each call, so the repository must not be used
        // once the fixture is gone.
        o.gatewayBaseUrl = [this]() -> QString {
            return backend->origin() + QStringLiteral("/v1");
        };
        return std::make_shared<FamilyRepository>(o);
    }

    // The parent flag goes with the path: tests pass true with a family path and false with a
    // staff path, and a staff controller can neither manage nor draft. Each controller gets its
    // own draft store, but over the same preferences and the same "app" folder.
    std::unique_ptr<SchoolRecordsController> controller(std::shared_ptr<FamilyRepository> c,
                                                        const QString& path, bool parent) {
        SchoolRecordsController::Options o;
        o.client = std::move(c);
        o.path = path;
        o.parent = parent;
        o.drafts = std::make_shared<SchoolDraftStore>(&Preferences::instance(),
                                                      dir.filePath(QStringLiteral("app")));
        o.scope = [this] { return test::answerText(scope); };
        return std::make_unique<SchoolRecordsController>(std::move(o));
    }
};

// The steps build on each other: the list indexes below follow from the seeded records plus the
// one correction saved on the way, so a step added in between moves them.
TEST_F(DevSchoolRecordsWalk, AParentReadsPagesOpensTheReportAndSavesANewOne) {
    const QString token = familyJwt(*backend);
    ASSERT_FALSE(token.isEmpty());
    const auto repository = client(QStringLiteral("/families"), token);
    const QString path =
        familySchoolRecordsPath(QStringLiteral("family-naidoo"), QStringLiteral("kiran-naidoo"));
    auto c = controller(repository, path, true);
    runTask(c->load());
    // The message dereferences the error code, which is fine because it is evaluated only when the
    // assertion fails, that is, when a code is present.
    ASSERT_FALSE(c->errorCode()) << c->errorCode()->toStdString();
    EXPECT_EQ(c->records().size(), 2);
    EXPECT_TRUE(c->canManage());
    ASSERT_TRUE(c->nextCursor());
    // load(true) reads on from the cursor and appends: two records from the first page and one
    // from the second make three, and then no cursor is left.
    runTask(c->load(true));
    ASSERT_EQ(c->records().size(), 3);
    EXPECT_FALSE(c->nextCursor());
    // These are copies, because save and archive below reload the controller's list while both
    // terms are still needed.
    const SchoolRecord term2 = c->records()[0];
    const SchoolRecord term1 = c->records()[1];
    // An equal context is what lets the two terms be compared as one series.
    EXPECT_EQ(schoolInsightContext(term1), schoolInsightContext(term2));
    EXPECT_EQ(c->records()[2].stage, QStringLiteral("preschool"));
    EXPECT_EQ(schoolMeasureText(c->records()[2].entries[0].measure),
              QStringLiteral("Consistently observed"));

    // The saved report comes back as the file its record names.
    ASSERT_TRUE(term2.hasFile && term2.attachment);
    const QByteArray bytes = runTask(repository->schoolFile(path + u'/' + term2.id + "/file"));
    // The file is put together from the name and type in the record and the bytes received, then
    // compared with the record's whole attachment.
    const SchoolFile file(term2.attachment->fileName, term2.attachment->contentType, bytes);
    EXPECT_NO_THROW(file.validate());
    EXPECT_EQ(file.descriptor(), *term2.attachment);
    // The back-end places its sample report in the directory it was given, so the download can be
    // compared byte for byte with the source.
    QFile sample(dir.filePath(QStringLiteral("sample-school-report.pdf")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(sample.readAll(), bytes);

    // Read on the device, the report suggests its own table.
    const QString program = test::binDir() + QStringLiteral("/data/school_reader/tessaly_scanner");
    // Without the reading program only this block is left out, and the rest of the walk still
    // runs.
    if (QFileInfo(program).isExecutable()) {
        SchoolReportProgram::Options po;
        po.program = program;
        SchoolReportReader reader(std::make_shared<SchoolReportProgram>(po));
        // Reading runs a separate program, so it gets a much longer limit than the other tasks
        // here.
        const SchoolReportDraft draft = runTask(reader.read(file), 90000);
        QStringList term2Marks;
        for (const SuggestedSchoolMark& m : draft.suggestions())
            if (m.period == QStringLiteral("Term 2"))
                term2Marks.append(m.subject + QStringLiteral(" ") + schoolMeasureText(m.measure));
        // This check does not stop the test, so the loop below is bounded by both lists and cannot
        // run past the shorter one.
        EXPECT_EQ(term2Marks.size(), term2.entries.size());
        // The reader gives marks with one decimal and a percent sign while the record keeps the
        // plain number, so a stored 79 is compared as "79.0%".
        for (qsizetype i = 0; i < term2Marks.size() && i < term2.entries.size(); ++i)
            EXPECT_EQ(term2Marks[i], term2.entries[i].subject + QStringLiteral(" ") +
                                         term2.entries[i].measure.value.text() +
                                         QStringLiteral(".0%"));
    }

    // A correction with its report: kept, sent, its file uploaded, the old one superseded.
    SchoolRecordBody body = term2.correction();
    body.notes = QStringLiteral("Corrected mark for Life Skills.");
    // A successful save also clears the draft and reloads the list, which is why the next lines
    // can look at the records straight away.
    ASSERT_TRUE(runTask(c->save(body, file)));
    EXPECT_FALSE(c->draft());
    EXPECT_FALSE(c->errorCode());
    ASSERT_EQ(c->records().size(), 4) << "the reload reads on to every record shown before";
    EXPECT_TRUE(c->records()[0].current());
    EXPECT_TRUE(c->records()[0].hasFile);
    // A correction replaces nothing in place: it becomes a new record at the front, and the old
    // one stays listed with a link to it. Three records therefore become four.
    EXPECT_EQ(c->records()[1].supersededBy, c->records()[0].id);

    // Archiving the old term: staff see what the parent left.
    ASSERT_TRUE(runTask(c->archive(term1.id)));
    // From here the fixture's bearer is the staff token, and the parent's controller is not used
    // again.
    auto kiranStaff = controller(client(QStringLiteral("/app/arcade"), staffJwt(*backend, 0)),
                                 schoolStaffPath(QStringLiteral("kiran-naidoo")), false);
    runTask(kiranStaff->load());
    // Staff page as the parent does, so the second load is needed to reach all four records.
    runTask(kiranStaff->load(true));
    ASSERT_EQ(kiranStaff->records().size(), 4);
    EXPECT_FALSE(kiranStaff->canManage());
    // The order is now correction, term 2, term 1, preschool. Term 1 was at index 1 before the
    // correction and is at index 2 here.
    EXPECT_EQ(kiranStaff->records()[2].status, QStringLiteral("archived"));
}

// Two earlier terms on the first page, then two new reports typed as a parent types them
// ("Grade 3"): each reload still holds the earlier terms, so the series and its comparisons go
// on, and the grade stays one grade.
TEST_F(DevSchoolRecordsWalk, NewReportsKeepTheEarlierTermsInTheirSeries) {
    const auto repository = client(QStringLiteral("/families"), familyJwt(*backend));
    auto c = controller(
        repository,
        familySchoolRecordsPath(QStringLiteral("family-naidoo"), QStringLiteral("kiran-naidoo")),
        true);
    runTask(c->load());
    ASSERT_EQ(c->records().size(), 2);
    // Builds the timelines afresh from the controller's present records at each call, so it
    // follows every reload. An empty list gives an empty timeline, because first() must not be
    // called on an empty list.
    const auto series = [&] {
        const QList<SchoolProgressTimeline> all = SchoolProgressTimeline::fromRecords(c->records());
        return all.isEmpty() ? SchoolProgressTimeline(QString(), QString(), {}) : all.first();
    };
    ASSERT_EQ(series().periods.size(), 2);
    // Each change is measured against the period just before: the seeded term 2 has 79, so 83
    // gives +4, and 80 after 83 gives -3.
    const struct {
        const char* grade;
        const char* date;
        const char* maths;
        double change;
    } reports[] = {{"Grade 3", "2024-09-20", "83", 4.0}, {"graad 3", "2024-12-04", "80", -3.0}};
    int periods = 2;
    for (const auto& report : reports) {
        SCOPED_TRACE(report.grade);
        SchoolRecordFormFields fields{QStringLiteral("Term report"),
                                      QStringLiteral("Riverside Primary School"),
                                      QString::fromUtf8(report.grade),
                                      QStringLiteral("Term"),
                                      QString::fromUtf8(report.date),
                                      QStringLiteral("CAPS"),
                                      QString()};
        SchoolEntryForm maths;
        maths.subject = QStringLiteral("Mathematics");
        maths.value = QString::fromUtf8(report.maths);
        const auto body =
            schoolRecordFromForm(fields, QStringLiteral("school"), QStringLiteral("en"), {maths},
                                 std::nullopt, std::nullopt);
        ASSERT_TRUE(body);
        // Both "Grade 3" and the Afrikaans "graad 3" must come down to "3". The grade is part of
        // the series context, so the two spellings would otherwise not share one.
        EXPECT_EQ(body->grade, QStringLiteral("3"));
        ASSERT_TRUE(runTask(c->save(*body)));
        // The timeline is kept in a local because subject points into its list and would dangle if
        // it came from a temporary.
        const SchoolProgressTimeline t = series();
        // The macro evaluates its arguments once, so the expected count goes up by one for each
        // report: 3, then 4.
        ASSERT_EQ(t.periods.size(), ++periods) << "the earlier terms stay in the series";
        EXPECT_EQ(t.periods.last(), QString::fromUtf8(report.date));
        EXPECT_EQ(t.context.value(QStringLiteral("grade")), QStringLiteral("3"));
        const SchoolProgressSubject* subject = nullptr;
        for (const SchoolProgressSubject& s : t.subjects)
            if (s.name == u"Mathematics")
                subject = &s;
        ASSERT_TRUE(subject);
        // The index is that of the newest period, and whole-number changes compare exactly as
        // doubles.
        EXPECT_EQ(subject->changeAt(int(t.periods.size()) - 1), report.change);
    }
    EXPECT_FALSE(c->nextCursor()) << "nothing of the series is left unread";
}

// The same token is tried on a learner of its own centre and on one of another. The refusal
// arrives as the controller's access error with an empty list, not as an exception.
TEST_F(DevSchoolRecordsWalk, StaffReadTheirOwnCentresLearnersOnly) {
    const QString hillcrest = staffJwt(*backend, 1);
    ASSERT_FALSE(hillcrest.isEmpty());
    auto thandi = controller(client(QStringLiteral("/app/arcade"), hillcrest),
                             schoolStaffPath(QStringLiteral("thandi-dlamini")), false);
    runTask(thandi->load());
    ASSERT_EQ(thandi->records().size(), 1);
    EXPECT_FALSE(thandi->canManage());
    EXPECT_FALSE(thandi->canDraft());

    auto kiran = controller(client(QStringLiteral("/app/arcade"), hillcrest),
                            schoolStaffPath(QStringLiteral("kiran-naidoo")), false);
    runTask(kiran->load());
    EXPECT_EQ(kiran->errorCode(), school_error::kAccess);
    EXPECT_TRUE(kiran->records().isEmpty());
}

// The school progress screen over the development back-end, as a parent and as centre staff
// reach it after signing in.
TEST_F(DevSchoolRecordsWalk, TheScreenShowsTheSeededStoryAndAReviewJoinsTheReportsRead) {
    const QString program = test::binDir() + QStringLiteral("/data/school_reader/tessaly_scanner");
    // The whole test is skipped without the program, since the review page opens only from a
    // finished read.
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "no reading program at " << program.toStdString();
    SchoolReportProgram::Options po;
    po.program = program;
    const auto reader =
        std::make_shared<SchoolReportReader>(std::make_shared<SchoolReportProgram>(po));
    // The route factory can return nothing because the test pushes its screens through builders.
    auto* nav = new app::Navigator([](const app::RouteSettings&) { return nullptr; });
    test::WidgetHarness harness(nav, QSize(1280, 900));
    // Signs in by setting the bearer, pushes a progress screen and returns it once its controller
    // has loaded. The pointer is filled inside the builder, so it is valid only after the push has
    // run it.
    const auto open = [&](const QString& token, const QString& path, bool parent) {
        bearer = token;
        SchoolProgressHooks hooks;
        hooks.repository = options();
        hooks.repository.gatewayBaseUrl = [this]() -> QString {
            return backend->origin() + QStringLiteral("/v1");
        };
        hooks.drafts = std::make_shared<SchoolDraftStore>(&Preferences::instance(),
                                                          dir.filePath(QStringLiteral("app")));
        hooks.scope = [this] { return test::answerText(scope); };
        SchoolProgressScreen* screen = nullptr;
        nav->push(
            [&] {
                screen = new SchoolProgressScreen(
                    {QStringLiteral("Kiran Naidoo"), path, QStringLiteral("en"), parent}, reader,
                    QStringLiteral("en"), hooks);
                return screen;
            },
            QStringLiteral("SchoolProgressScreen"));
        // EXPECT is used because the lambda returns a value, and ASSERT can only be used in
        // functions returning void.
        EXPECT_TRUE(test::waitUntil([&] { return screen->controller()->loaded(); }));
        return screen;
    };

    SchoolProgressScreen* s = open(
        familyJwt(*backend),
        familySchoolRecordsPath(QStringLiteral("family-naidoo"), QStringLiteral("kiran-naidoo")),
        true);
    ASSERT_FALSE(s->controller()->errorCode());
    const SchoolProgressTimeline* shown = s->overview()->shown();
    ASSERT_TRUE(shown);
    // The label joins school, grade, language and curriculum, with the language code "en" written
    // out as English.
    EXPECT_EQ(s->overview()->contextLabel(*shown),
              QStringLiteral("Riverside Primary School · Grade 3 · English · CAPS"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("school-progress-higher-text"))->text(),
              QStringLiteral("4 Higher"));
    // The term 2 report: its insights read it on the device, and reviewing its marks straight
    // after joins that read rather than failing as busy.
    s->findChild<QPushButton*>(QStringLiteral("school-record-open"))->click();
    SchoolReportPage* page = nullptr;
    // The condition assigns as it searches: findChild gives null until the page is there, which
    // reads as false and keeps the wait going.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (page = nav->currentPage()->findChild<SchoolReportPage*>()); }));
    // The review button must be pressed while the insights are still reading, as only then are
    // there two requests for one read.
    ASSERT_TRUE(test::waitUntil(
        [&] { return page->insights()->state() == SchoolPdfInsights::State::reading; }));
    page->findChild<QPushButton*>(QStringLiteral("school-report-review"))->click();
    SchoolReportReview* review = nullptr;
    // The review appears when the joined read ends, so this wait has the long limit of a full
    // read.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (review = nav->currentPage()->findChild<SchoolReportReview*>()); }, 90000));
    // The report holds both terms, but the record it belongs to is for Term 2, so that period is
    // the one picked for the record.
    EXPECT_EQ(review->selection().periods(),
              (QStringList{QStringLiteral("Term 1"), QStringLiteral("Term 2")}));
    EXPECT_EQ(review->selection().recordPeriod(), QStringLiteral("Term 2"));
    review->findChild<QPushButton*>(QStringLiteral("school-review-manual"))->click();
    SchoolRecordEditor* editor = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (editor = nav->currentPage()->findChild<SchoolRecordEditor*>()); }));
    EXPECT_FALSE(editor->message()) << editor->message()->toStdString();
    // Goes back to the root so that the second visit starts from an empty stack. The first
    // screen's pointer is not used after this.
    while (nav->canPop())
        nav->pop();

    // Hillcrest's staff read Thandi's record only.
    s = open(staffJwt(*backend, 1), schoolStaffPath(QStringLiteral("thandi-dlamini")), false);
    ASSERT_FALSE(s->controller()->errorCode());
    ASSERT_EQ(s->listed().size(), 1);
    // Staff only read, so the buttons for adding and archiving must be absent, not just disabled.
    EXPECT_FALSE(s->findChild<QPushButton*>(QStringLiteral("add-school-record")));
    EXPECT_FALSE(s->findChild<QPushButton*>(QStringLiteral("school-record-archive")));
    while (nav->canPop())
        nav->pop();
    test::pump();
}

// Calls the handler without HTTP or sign-in. The last argument stands for the right to the
// records: the same list request that is made with false is refused with 403.
TEST(DevSchoolRecords, RepeatsAnswerAsBeforeAndFilesMustMatch) {
    devbackend::DevSchoolRecords records;
    const auto target = devbackend::DevSchoolRecords::target(
        QStringLiteral("/v1/families/family-naidoo/players/maya-naidoo/school-records-v1"));
    ASSERT_TRUE(target && target->family);
    // The attachment announces exactly the six bytes of "%PDF-1" and their SHA-256, and the
    // uploads below are measured against that.
    const Json save{{"version", "school-records-v1"},
                    {"kind", "save"},
                    {"requestId", "0b9f8a52-5d3c-4c6e-9a55-2d3e7c1f0a11"},
                    {"record",
                     {{"title", "Term 1"},
                      {"school", "Riverside"},
                      {"grade", "1"},
                      {"period", "Term 1"},
                      {"date", "2024-03-27"},
                      {"curriculum", "CAPS"},
                      {"notes", ""},
                      {"stage", "school"},
                      {"language", "en"},
                      {"entries", Json::array()},
                      {"attachment",
                       {{"fileName", "t.pdf"},
                        {"contentType", "application/pdf"},
                        {"bytes", 6},
                        {"sha256", QCryptographicHash::hash("%PDF-1", QCryptographicHash::Sha256)
                                       .toHex()
                                       .toStdString()}}},
                      {"replacesId", nullptr}}}};
    const auto post = [&](const Json& body) {
        return records.handle(QStringLiteral("POST"), *target, {}, json::dump(body), {}, true);
    };
    // A save that names an attachment is stored but stays "pending-file" until the bytes arrive.
    // Sending it again with the same requestId must give the identical answer, so a client can
    // repeat a save whose reply was lost.
    const auto first = post(save);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(json::parse(first.body)->value("status", ""), "pending-file");
    EXPECT_EQ(post(save).body, first.body);
    auto file = *target;
    // The requestId of the save also serves as the record's id in the file path.
    file.rest = QStringLiteral("/0b9f8a52-5d3c-4c6e-9a55-2d3e7c1f0a11/file");
    // "%PDF-2" has the announced size and type, so only the hash can tell it apart. The refusal
    // leaves the record waiting, and the right bytes are accepted afterwards.
    EXPECT_EQ(
        records.handle(QStringLiteral("PUT"), file, {}, "%PDF-2", "application/pdf", true).status,
        422);
    EXPECT_EQ(
        records.handle(QStringLiteral("PUT"), file, {}, "%PDF-1", "application/pdf", true).status,
        200);
    EXPECT_EQ(records.handle(QStringLiteral("GET"), file, {}, {}, {}, true).body, "%PDF-1");
    EXPECT_EQ(records.handle(QStringLiteral("GET"), *target, {}, {}, {}, false).status, 403);
    Json bad = save;
    // A new requestId keeps this from being taken as a repeat of the first save. The only other
    // difference is the month without its leading zero, so the 422 is due to the date.
    bad["requestId"] = "1b9f8a52-5d3c-4c6e-9a55-2d3e7c1f0a11";
    bad["record"]["date"] = "2024-3-27";
    EXPECT_EQ(post(bad).status, 422);
}

} // namespace
} // namespace tessaly::family
