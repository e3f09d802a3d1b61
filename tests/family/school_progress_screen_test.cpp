/*
 * Drives the school progress screen and the record editor that opens above it through their real
 * widgets, with a fake server, a scripted report reader and a queue of picked files in place of
 * the outside world. A test first registers the server's answers, then opens the screen, which
 * loads its list at once. From there it clicks widgets found by object name, waits for the
 * asynchronous work to settle, and checks the widgets, the controller and the requests the server
 * recorded. The fixture's hooks look at its queue of picks when a pick happens, so a test can add
 * files while the screen is open. The editor tests build on the same fixture and add standing
 * answers for posting a record and uploading its file.
 */
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/preferences.h"
#include "app/features/family_school_records/school_draft_store.h"
#include "app/features/family_school_records/school_paths.h"
#include "app/features/family_school_records/school_records_controller.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_school_records/school_pdf_insights.h"
#include "app/screens/family_school_records/school_progress_overview.h"
#include "app/screens/family_school_records/school_progress_screen.h"
#include "app/screens/family_school_records/school_record_editor.h"
#include "app/screens/family_school_records/school_report_review.h"
#include "app/screens/family_school_records/school_report_view.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/family/school_progress_fixture.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_school_records.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace tessaly::family::screen_test {
namespace {

using test::FakeResponse;
using test::RecordedRequest;
using namespace test_school;

const QString kFamilyPath = QStringLiteral("/family-naidoo/players/kiran-naidoo/school-records-v1");
// The screen is given the shorter path, while the server sees this prefixed route. Both strings
// are built at start-up in the order written, so this one has to stay below kFamilyPath.
const QString kFamilyRoute = QStringLiteral("/v1/families") + kFamilyPath;

// Pads the number to twelve decimal digits, so 2 gives 00000000-0000-4000-8000-000000000002. Equal
// numbers give equal ids, which lets a test name a record again later.
QString recordId(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A saved record as the server would send it, with one English mark of 60 percent, for a test to
// bend through extra.
Json recordJson(int n, const char* date, Json extra = Json::object()) {
    Json r{{"version", "school-records-v1"},
           {"id", recordId(n).toStdString()},
           {"status", "saved"},
           {"stage", "school"},
           {"language", "en"},
           {"title", "Report " + std::to_string(n)},
           {"date", date},
           {"period", "Term"},
           {"school", "Greenfield"},
           {"grade", "4"},
           {"curriculum", "CAPS"},
           {"notes", ""},
           {"entries", Json::array({Json{{"subject", "English"},
                                         {"measure", Json{{"kind", "percentage"}, {"value", 60}}},
                                         {"notes", ""}}})}};
    // The extra keys are laid over the defaults at the top level. A key that exists is replaced
    // whole, so passing entries drops the English mark, and a new key such as hasFile is added.
    for (const auto& [key, value] : extra.items())
        r[key] = value;
    return r;
}

// A null cursor tells the screen that the list is complete, and a string tells it that more
// records follow. With canManage false the server takes away the right to change records.
Json listJson(Json items, Json cursor = nullptr, bool canManage = true) {
    return Json{{"version", "school-records-v1"},
                {"items", items},
                {"nextCursor", cursor},
                {"canManage", canManage}};
}

// Size and hash are worked out from the bytes themselves, so the description fits whatever the
// test serves. To get a mismatch, a test has to serve other bytes than it describes.
Json attachmentOf(const QByteArray& bytes, const char* name = "term.pdf",
                  const char* type = "application/pdf") {
    return Json{{"fileName", name},
                {"contentType", type},
                {"bytes", bytes.size()},
                {"sha256", schoolSha256(bytes).toStdString()}};
}

// Answers in place of the reading program, after a gate when one is given; counts reads.
class ScriptedReader : public SchoolReportReader {
public:
    ScriptedReader() : SchoolReportReader(nullptr) {}
    int reads = 0;
    std::optional<SchoolReportDraft> answer;
    std::shared_ptr<async::Gate> gate;
    QCoro::Task<SchoolReportDraft> read(SchoolFile) override {
        // Counted before the gate, so a read that is still waiting is already included.
        ++reads;
        // The local copy keeps the gate alive during the wait even if a test replaces the member
        // meanwhile.
        const std::shared_ptr<async::Gate> waiting = gate;
        if (waiting)
            co_await waiting->wait();
        // Looked at after the wait, so a test can still set the answer while the gate is closed.
        // Without an answer the read fails with the reader's own error type.
        if (!answer)
            throw SchoolReportError(QStringLiteral("report_read_failed"));
        // A copy goes out and the answer stays in place, so a second read gets the same draft.
        SchoolReportDraft draft = *answer;
        co_return draft;
    }
};

// Gives back what the program wrote to standard output, after waiting at most 20 seconds. A
// program that could not start yields an empty string and no error, so the caller has to check the
// text or the file it expected.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Holds one navigator in a window together with all that a screen needs from outside. The server,
// the scope and the repository options come from the base class.
class SchoolScreenTest : public test::FamilyClientTest {
protected:
    // Members are set up in the order declared and destroyed in reverse. The folder has to come
    // first because the preferences and the drafts live in it, and the preferences have to come
    // before the drafts, which get a plain pointer to them.
    QTemporaryDir folder;
    std::shared_ptr<Preferences> prefs =
        makeSettingsPreferences(folder.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<SchoolDraftStore> drafts =
        std::make_shared<SchoolDraftStore>(prefs.get(), folder.filePath(QStringLiteral("data")));
    std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
    QList<std::optional<SchoolPickedFile>> picks; // answered in order; none: cancelled
    std::function<void()> duringPick;             // what happens while the dialog is open
    // The route factory yields nullptr, so pages reach this navigator through push with a builder
    // of their own, as open does.
    app::Navigator* nav = new app::Navigator([](const app::RouteSettings&) { return nullptr; });
    test::WidgetHarness harness{nav, QSize(1280, 900)};

    void SetUp() override {
        test::FamilyClientTest::SetUp();
        // This acts on state shared by the whole process. It is cleared before and after a test,
        // so that a scope change in one test cannot reach the next.
        SessionScopeChanges::resetForTests();
    }
    void TearDown() override {
        // The pages go first, and the pump lets the events this causes run while the server and
        // the scope of the base class still stand.
        while (nav->canPop())
            nav->pop();
        test::pump();
        SessionScopeChanges::resetForTests();
        test::FamilyClientTest::TearDown();
    }

    SchoolProgressHooks hooks() {
        SchoolProgressHooks h;
        h.repository = options();
        h.drafts = drafts;
        // Worked out at the moment of the call, so the screen gets the scope the fixture holds
        // then and not a copy from when it was opened.
        h.scope = [this] { return test::answerText(scope); };
        h.pick = [this](QWidget*) -> QCoro::Task<std::optional<SchoolPickedFile>> {
            // An empty queue gives the same result as a queued std::nullopt, a cancelled dialog.
            std::optional<SchoolPickedFile> next;
            if (!picks.isEmpty())
                next = picks.takeFirst();
            // Runs when the choice is already taken from the queue but not yet handed back, the
            // moment at which a real dialog would still be open.
            if (duringPick)
                duringPick();
            co_return next;
        };
        return h;
    }

    // Opens the screen as a parent or as staff and returns once its first load is over. The server
    // needs its answer for the path before this call, because the load starts with the screen.
    SchoolProgressScreen* open(bool parent, const QString& path = kFamilyPath) {
        // Filled in by the builder while push runs, since the wait below already uses the pointer.
        SchoolProgressScreen* screen = nullptr;
        nav->push(
            [&] {
                screen = new SchoolProgressScreen(
                    {QStringLiteral("Kiran"), path, QStringLiteral("en"), parent}, reader,
                    QStringLiteral("en"), hooks());
                return screen;
            },
            QStringLiteral("SchoolProgressScreen"));
        // An EXPECT and not an ASSERT, because GoogleTest allows ASSERT only in functions that
        // return void. The other helpers here that return a value do the same.
        EXPECT_TRUE(test::waitUntil([&] { return screen->controller()->loaded(); }));
        test::pump();
        return screen;
    }

    // Searches the page on top and nothing beneath it. The page itself is tried first, because
    // findChild looks at descendants alone. With another page on top the result is nullptr, which
    // is how tests tell that a page has closed or is covered.
    template <class T = QWidget> T* onTop(const char* name) const {
        QWidget* page = nav->currentPage();
        if (page && page->objectName() == QString::fromLatin1(name))
            return qobject_cast<T*>(page);
        return page ? page->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // The file object closes when the function returns, so the bytes are on disk before anyone
    // uses the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

QStringList titles(const SchoolProgressScreen* s) {
    QStringList out;
    for (const SchoolRecord& r : s->listed())
        out << r.title;
    return out;
}

TEST_F(SchoolScreenTest, StaffReadTheRecordsAndTheirOriginalReportOnly) {
    const QByteArray pdf = devbackend::DevSchoolRecords::sampleReportPdf();
    const QString staffPath = schoolStaffPath(QStringLiteral("kiran-naidoo"));
    const QString route = QStringLiteral("/v1/app/arcade") + staffPath;
    // The records are served out of date order on purpose: 1 is from March 2024, 2 from June 2024
    // and 3 from November 2023. The expected list 2, 1, 3 therefore shows that the screen sorts
    // them itself.
    server.on(QStringLiteral("GET"), route,
              FakeResponse::json(
                  200, listJson(Json::array(
                           {recordJson(1, "2024-03-27"),
                            recordJson(2, "2024-06-28",
                                       Json{{"hasFile", true}, {"attachment", attachmentOf(pdf)}}),
                            recordJson(3, "2023-11-30")}))));
    server.on(QStringLiteral("GET"), route + u'/' + recordId(2) + QStringLiteral("/file"),
              [pdf](const RecordedRequest&) {
                  FakeResponse r;
                  r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/pdf")}};
                  r.body = pdf;
                  return r;
              });
    SchoolProgressScreen* s = open(false, staffPath);
    EXPECT_EQ(titles(s), (QStringList{QStringLiteral("Report 2"), QStringLiteral("Report 1"),
                                      QStringLiteral("Report 3")}));
    EXPECT_EQ(s->findChild<ZovuShell*>()->subtitleLine(), QStringLiteral("Tessaly · Centre"))
        << "the centre's page, not the family's";
    // findChild also finds hidden widgets, so this asks that the controls for changing records do
    // not exist at all for staff, which is more than being out of sight.
    for (const char* absent :
         {"add-school-record", "school-progress-include-archived", "school-record-correct",
          "school-record-archive", "school-progress-draft"})
        EXPECT_FALSE(s->findChild<QWidget*>(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(harness.visibleText().contains(QStringLiteral("THE LEARNING JOURNEY")));

    // Report 2 is the one record served with a file, so its card is the one that can lead to a
    // report.
    auto* openButton = s->findChild<QPushButton*>(QStringLiteral("school-record-open"));
    ASSERT_TRUE(openButton);
    openButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return nav->depth() == 2; }));
    auto* page = onTop<SchoolReportPage>("SchoolReportPage");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("school-report-review")));
    EXPECT_EQ(page->tabs()->tabText(0), QStringLiteral("Report insights"));
    EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Original report"));

    // The first page as the system's own PDF tools see the same bytes.
    const QString path = file(QStringLiteral("seeded.pdf"), pdf);
    // The two groups capture width and height in points: a line with "595.28 x 841.89 pts" gives
    // 595.28 and 841.89. Text after "pts", such as a paper name, does not disturb the match.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
            .match(run(QStringLiteral("pdfinfo"), {path}));
    ASSERT_TRUE(size.hasMatch());
    SchoolPdfPage* first = page->original()->page(0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->pageSize().width(), size.captured(1).toDouble(), 0.01);
    EXPECT_NEAR(first->pageSize().height(), size.captured(2).toDouble(), 0.01);
    // At 72 dots per inch one pixel stands for one point, the same scale as render(72) below. With
    // -singlefile the tool adds no page number, so the result is named exactly expected.png.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), path, folder.filePath(QStringLiteral("expected"))});
    const QImage expected(folder.filePath(QStringLiteral("expected.png")));
    ASSERT_FALSE(expected.isNull());
    const QImage shown = first->render(72).convertToFormat(QImage::Format_RGB32);
    // The two renderers may round a broken size differently: 595.28 points can become 595 or 596
    // pixels. One pixel of difference is accepted, and the comparison below covers the area both
    // images share.
    ASSERT_LE(std::abs(shown.width() - expected.width()), 1);
    ASSERT_LE(std::abs(shown.height() - expected.height()), 1);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    double diff = 0;
    int dark = 0;
    const int w = std::min(shown.width(), e.width()), h = std::min(shown.height(), e.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            diff += std::abs(qGray(shown.pixel(x, y)) - qGray(e.pixel(x, y)));
            // The comparison yields 0 or 1, so this counts the pixels darker than mid grey.
            dark += qGray(e.pixel(x, y)) < 128;
        }
    // Two blank pages would differ by nothing and pass the check below, so the reference must hold
    // a fair number of dark pixels first.
    EXPECT_GT(dark, 500) << "the page has text to compare";
    // An average leaves room for different smoothing at the edges of letters. On 100 by 100 pixels
    // the summed difference would have to stay under 40000.
    EXPECT_LT(diff / (w * h), 4.0) << "mean grey difference per pixel";
}

TEST_F(SchoolScreenTest, AParentSeesCurrentRecordsNewestFirstAndTheRestOnRequest) {
    // One record for each state: 2 has been superseded, 3 is archived, 4 still waits for its file,
    // and 1 and 5 are plain. The cursor at the end says that the server holds more.
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(
                  200, listJson(Json::array(
                                    {recordJson(1, "2024-03-27"),
                                     recordJson(2, "2024-06-28", Json{{"supersededBy", "x"}}),
                                     recordJson(3, "2024-09-01", Json{{"status", "archived"}}),
                                     recordJson(4, "2022-01-01", Json{{"status", "pending-file"}}),
                                     recordJson(5, "2024-08-01")}),
                                "next-page")));
    SchoolProgressScreen* s = open(true);
    // Records 2 and 3 are left out although both are newer than 1. A record waiting for its file
    // still counts as current, so 4 stays, last by its date in 2022.
    EXPECT_EQ(titles(s), (QStringList{QStringLiteral("Report 5"), QStringLiteral("Report 1"),
                                      QStringLiteral("Report 4")}));
    EXPECT_EQ(s->findChild<ZovuShell*>()->subtitleLine(), QStringLiteral("Tessaly · My Team"));
    EXPECT_TRUE(s->findChild<QLabel*>(QStringLiteral("school-progress-partial")));
    EXPECT_TRUE(s->findChild<QPushButton*>(QStringLiteral("school-progress-more")));
    auto* include =
        s->findChild<QAbstractButton*>(QStringLiteral("school-progress-include-archived"));
    ASSERT_TRUE(include);
    include->click();
    // Now all five stand in one order by date, from September 2024 down to January 2022. The
    // archived and the corrected record take their place among the rest and are not put at the
    // end.
    EXPECT_EQ(titles(s), (QStringList{QStringLiteral("Report 3"), QStringLiteral("Report 5"),
                                      QStringLiteral("Report 2"), QStringLiteral("Report 1"),
                                      QStringLiteral("Report 4")}));
    // The corrected record: kept in history, can be archived, not corrected again.
    QWidget* corrected = s->findChild<QWidget*>(QStringLiteral("school-record-2"));
    ASSERT_TRUE(corrected);
    EXPECT_EQ(corrected->findChild<QLabel*>(QStringLiteral("school-record-status"))->text(),
              QStringLiteral("Corrected · retained in history"));
    EXPECT_TRUE(corrected->findChild<QPushButton*>(QStringLiteral("school-record-archive")));
    EXPECT_FALSE(corrected->findChild<QPushButton*>(QStringLiteral("school-record-correct")));
    QWidget* archived = s->findChild<QWidget*>(QStringLiteral("school-record-0"));
    EXPECT_FALSE(archived->findChild<QPushButton*>(QStringLiteral("school-record-archive")));

    // Neither a cursor nor an error: the whole picture.
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(200, listJson(Json::array({recordJson(1, "2024-03-27")}))));
    s->findChild<QAbstractButton*>(QStringLiteral("school-progress-refresh"))->click();
    // Five records were listed until now, so a single title shows that the new answer has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return titles(s).size() == 1; }));
    EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("school-progress-partial")));
    // A failed refresh keeps the records and says the view may be incomplete.
    server.on(QStringLiteral("GET"), kFamilyRoute, FakeResponse::json(500, Json::object()));
    s->findChild<QAbstractButton*>(QStringLiteral("school-progress-refresh"))->click();
    // The list looks the same before and after a failed refresh, so the retry button is what tells
    // that the failure has been handled.
    ASSERT_TRUE(test::waitUntil([&] {
        return s->findChild<QWidget*>(QStringLiteral("school-progress-retry")) != nullptr;
    }));
    EXPECT_EQ(titles(s), QStringList{QStringLiteral("Report 1")});
    EXPECT_TRUE(s->findChild<QLabel*>(QStringLiteral("school-progress-partial")));
}

TEST_F(SchoolScreenTest, APendingArchiveWaitsOnTheDeviceUntilRemoved) {
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(200, listJson(Json::array({recordJson(1, "2024-03-27")}))));
    // The key has to be worked out the way the controller does it, from the scope and the path, or
    // the screen would not find the draft when it opens.
    const QString key = SchoolRecordsController::draftKeyFor(*scope, kFamilyPath);
    test::runTask(drafts->write(key, SchoolCommand::archive(recordId(1)), std::nullopt));
    SchoolProgressScreen* s = open(true);
    auto* title = s->findChild<QLabel*>(QStringLiteral("school-progress-draft-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Archive record"));
    // While one draft waits, no other record can be started.
    EXPECT_FALSE(s->findChild<QPushButton*>(QStringLiteral("add-school-record"))->isEnabled());
    s->findChild<QPushButton*>(QStringLiteral("school-progress-draft-remove"))->click();
    QDialog* confirm = nullptr;
    // The lambda stores what it finds in confirm and reports whether that is set, so after the
    // wait the pointer is ready for use.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (confirm = s->findChild<QDialog*>(QStringLiteral("school-confirm"))); }));
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("school-confirm-text"))->text(),
              QStringLiteral("Remove this local draft? Any server record already received will "
                             "remain."));
    confirm->findChild<QPushButton*>(QStringLiteral("school-confirm-ok"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !s->controller()->draft(); }));
    // The draft must be gone from the store as well as from the controller, otherwise it would be
    // back the next time the screen opens.
    EXPECT_FALSE(drafts->read(key));
    // Neither opening the screen nor removing the draft may send the archive command.
    EXPECT_EQ(server.count(QStringLiteral("POST"), kFamilyRoute), 0);
}

TEST_F(SchoolScreenTest, AFileThatDoesNotMatchItsRecordIsNeverShown) {
    const QByteArray pdf = QByteArray("%PDF-1.4 the report ") + QByteArray(200, 'x');
    // The same 220 bytes with one changed: the opening text takes up 20, so index 30 falls in the
    // filler. The size still agrees with the record, and what gives the file away is its hash.
    QByteArray other = pdf;
    other[30] = 'y';
    server.on(
        QStringLiteral("GET"), kFamilyRoute,
        FakeResponse::json(
            200,
            listJson(Json::array({recordJson(
                1, "2024-03-27", Json{{"hasFile", true}, {"attachment", attachmentOf(pdf)}})}))));
    server.on(QStringLiteral("GET"), kFamilyRoute + u'/' + recordId(1) + QStringLiteral("/file"),
              FakeResponse::text(200, other));
    SchoolProgressScreen* s = open(true);
    s->findChild<QPushButton*>(QStringLiteral("school-record-open"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !s->notices()->currentText().isEmpty(); }));
    EXPECT_EQ(s->notices()->currentText(),
              QStringLiteral("The file could not open. Reconnect and refresh access."));
    // No report page was pushed, and the flag for opening is down again after the failure.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(s->opening());
}

TEST_F(SchoolScreenTest, AnotherPathLeavesOnlyTheAccessNotice) {
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(200, listJson(Json::array({recordJson(1, "2024-03-27")}))));
    SchoolProgressScreen* s = open(true);
    // Hands the open screen the path of another child, as a parent widget could do when its own
    // data changes.
    s->reconfigure({QStringLiteral("Kiran"),
                    QStringLiteral("/family-naidoo/players/maya-naidoo/school-records-v1"),
                    QStringLiteral("en"), true});
    test::pump();
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("school-progress-error-text"))->text(),
              QStringLiteral("Your access changed. Reopen this child’s profile."));
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("school-progress-retry")));
    EXPECT_FALSE(s->overview()->isVisible());
    EXPECT_TRUE(s->listed().isEmpty());
    // The controller stays bound to the path it was opened with. The screen does not switch to the
    // other child, it empties itself and asks to be opened again.
    EXPECT_EQ(s->controller()->path(), kFamilyPath);
}

TEST_F(SchoolScreenTest, TheControlInUseKeepsTheFocusWhenThePageIsBuiltAgain) {
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(200, listJson(Json::array({recordJson(1, "2024-03-27"),
                                                            recordJson(2, "2024-06-28")}))));
    SchoolProgressScreen* s = open(true);
    // Qt gives keyboard focus to widgets of the active window, so the window is made active before
    // the test moves the focus.
    s->window()->activateWindow();
    QApplication::setActiveWindow(s->window());
    const auto focusedName = [s] {
        // Asks the window and not the application, so the answer is the widget chosen within this
        // window even when the window is not active.
        QWidget* f = s->window()->focusWidget();
        return f ? f->objectName() : QString();
    };
    // Finds the card by the record id it carries, because places in the list can shift. The search
    // runs anew on each call, since a rebuilt list has new cards.
    const auto archiveOf = [s](int n) -> QWidget* {
        for (QWidget* card : s->findChildren<QWidget*>())
            if (card->property("recordId").toString() == recordId(n))
                return card->findChild<QPushButton*>(QStringLiteral("school-record-archive"));
        return nullptr;
    };

    // A record change: the second card's action, in a card made again.
    QWidget* before = archiveOf(1);
    ASSERT_TRUE(before);
    before->setFocus();
    async::detach(QStringLiteral("test.load"), s->controller()->load());
    ASSERT_TRUE(test::waitUntil([&] { return !s->controller()->busy(); }));
    test::pump();
    // The old pointer is compared and not followed, because its card has been replaced. The check
    // makes sure that there was a rebuild, without which the focus would have had nothing to
    // survive.
    ASSERT_NE(archiveOf(1), before);
    EXPECT_EQ(s->window()->focusWidget(), archiveOf(1));

    // The toggle that rebuilt the list.
    auto* include =
        s->findChild<QAbstractButton*>(QStringLiteral("school-progress-include-archived"));
    include->setFocus();
    include->click();
    ASSERT_TRUE(s->includeArchived());
    EXPECT_EQ(focusedName(), QStringLiteral("school-progress-include-archived"));
    // The toggle was itself made again by its own click. The name above matches the new one, while
    // include still holds the address of the old.
    EXPECT_NE(s->window()->focusWidget(), include);

    // The refresh button is disabled while the list loads, and has the focus again after.
    auto* refresh = s->findChild<QAbstractButton*>(QStringLiteral("school-progress-refresh"));
    refresh->setFocus();
    refresh->click();
    // Disabled already when click returns, so the load begins within the click. Qt takes the focus
    // from a widget that is disabled, so the screen has to give it back.
    EXPECT_FALSE(refresh->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !s->controller()->busy(); }));
    test::pump();
    // Unlike the toggle, this button outlives the load, so the same pointer is expected.
    EXPECT_EQ(s->window()->focusWidget(), refresh);
}

TEST_F(SchoolScreenTest, TheTitleFollowsTheLanguage) {
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(200, listJson(Json::array({recordJson(1, "2024-03-27")}))));
    // Built by hand and not through open, because the screen has to sit under a language scope, in
    // a window of its own that can be resized.
    auto* screen =
        new SchoolProgressScreen({QStringLiteral("Kiran"), kFamilyPath, QStringLiteral("en"), true},
                                 reader, QStringLiteral("en"), hooks());
    // This local hides the fixture's scope inside the test. The hooks are not affected, since they
    // read the member.
    auto* scope = new ui::TessalyLanguageScope(screen, {QStringLiteral("en"), nullptr});
    test::WidgetHarness h(scope, QSize(1280, 800));
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->loaded(); }));
    // Looks the label up each time, because the title can be made again between two calls.
    const auto title = [screen] {
        return screen->findChild<QLabel*>(QStringLiteral("zovu-shell-title"))->text();
    };
    EXPECT_EQ(title(), QStringLiteral("School / preschool progress"));
    // The screen starts in English, so going to Afrikaans first makes both steps a real change.
    for (const char* code : {"af", "en"}) {
        test::runTask(scope->select(QString::fromLatin1(code)));
        test::pump();
        // Wrapping the code in a QByteArray compares the text, where two plain char pointers would
        // be compared by address.
        EXPECT_EQ(title(), QByteArray(code) == "af"
                               ? QStringLiteral("Skool- / voorskoolse vordering")
                               : QStringLiteral("School / preschool progress"));
    }
    // A window short enough for the one-line bar makes the title again, in the same language.
    test::runTask(scope->select(QStringLiteral("af")));
    h.resize(QSize(1280, 500));
    test::pump();
    EXPECT_EQ(title(), QStringLiteral("Skool- / voorskoolse vordering"));
}

// The editor of the screen, against the fake back-end.
class SchoolEditorTest : public SchoolScreenTest {
protected:
    // The scripted reader does not look inside the file, so a PDF header and filler are enough.
    QByteArray pdf = QByteArray("%PDF-1.4 a term report ") + QByteArray(3000, 'r');

    void SetUp() override {
        SchoolScreenTest::SetUp();
        server.on(QStringLiteral("GET"), kFamilyRoute,
                  FakeResponse::json(200, listJson(Json::array({recordJson(1, "2024-03-27")}))));
        // Answers as a server with two steps would. A record that announces an attachment is
        // pending until its file arrives, and one without is saved at once. The id returned is the
        // request id, which the tests use to find the upload.
        server.on(QStringLiteral("POST"), kFamilyRoute, [](const RecordedRequest& r) {
            const bool file = !r.json()["record"]["attachment"].is_null();
            return FakeResponse::json(200, Json{{"id", r.json()["requestId"]},
                                                {"status", file ? "pending-file" : "saved"}});
        });
        // The upload address contains an id that is not known when the answers are registered, so
        // it is matched by its ending. Counted from the end, section takes the part before "file":
        // a path ending in /abc/file gives abc. Everything else without an answer gets a 404.
        server.fallback([](const RecordedRequest& r) {
            if (r.method == u"PUT" && r.path.endsWith(QStringLiteral("/file")))
                return FakeResponse::json(
                    200,
                    Json{{"id", r.path.section(u'/', -2, -2).toStdString()}, {"status", "saved"}});
            return FakeResponse::json(404, Json::object());
        });
    }

    SchoolRecordEditor* editor() const { return onTop<SchoolRecordEditor>("SchoolRecordEditor"); }
    // Replaces the whole text of the field. setText emits textChanged but not textEdited, which Qt
    // keeps for typing by the user. A field that is not found ends this helper but not the test
    // that called it.
    void type(const QString& name, const QString& text) {
        auto* line = editor()->findChild<QLineEdit*>(name);
        ASSERT_TRUE(line) << name.toStdString();
        line->setText(text);
    }
    SchoolRecordEditor* add(SchoolProgressScreen* s) {
        s->findChild<QPushButton*>(QStringLiteral("add-school-record"))->click();
        EXPECT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
        return editor();
    }
    // Collects the posts to any route, so an empty result means that no record was sent anywhere.
    QList<RecordedRequest> posts() const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.method == u"POST")
                out << r;
        return out;
    }
};

TEST_F(SchoolEditorTest, ANewRecordReadsItsReportTakesReviewedMarksAndSavesThem) {
    // Two marks stand in each subject line, one per term. Read from left to right they are 68, 74,
    // 72 and 79, at the places 0 to 3.
    reader->answer = schoolDraft({QStringLiteral("Subject Term 1 (%) Term 2 (%)"),
                                  QStringLiteral("English Home Language 68 74"),
                                  QStringLiteral("Mathematics 72 79")});
    SchoolProgressScreen* s = open(true);
    SchoolRecordEditor* e = add(s);
    EXPECT_EQ(e->stage(), QStringLiteral("school"));
    EXPECT_EQ(e->language(), QStringLiteral("en"));
    EXPECT_EQ(e->fieldText(QStringLiteral("date")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    ASSERT_EQ(e->rows().size(), 1);
    EXPECT_TRUE(e->rows()[0].blank());
    EXPECT_EQ(e->rows()[0].kind, QStringLiteral("percentage"));

    // The spaces around the title are there to show that they are gone from the record that is
    // sent.
    type(QStringLiteral("school-field-title"), QStringLiteral("  Term 2 report "));
    type(QStringLiteral("school-field-school"), QStringLiteral("Riverside Primary School"));
    type(QStringLiteral("school-field-grade"), QStringLiteral("3"));
    // Deliberately not the period of the report, so the check after the review can tell that the
    // chosen Term 2 took its place.
    type(QStringLiteral("school-field-period"), QStringLiteral("Term 3"));
    type(QStringLiteral("school-field-date"), QStringLiteral("2024-06-28"));
    // The ending is in capitals, and the record must still carry the PDF content type and the name
    // as it was picked.
    picks.append(SchoolPickedFile{file(QStringLiteral("Term-2.PDF"), pdf),
                                  QStringLiteral("Term-2.PDF"), std::nullopt, std::nullopt});
    e->findChild<QPushButton*>(QStringLiteral("school-editor-pick"))->click();
    SchoolReportReview* review = nullptr;
    // The review opens without another click: picking a file starts the read by itself.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (review = onTop<SchoolReportReview>("SchoolReportReview")); }));
    EXPECT_EQ(reader->reads, 1);
    review->choosePeriod(QStringLiteral("Term 2"));
    // Places 1 and 3 are the marks of Term 2, 74 for English and 79 for Mathematics, the two
    // values expected in the record below.
    review->tick(1, true);
    review->tick(3, true);
    review->findChild<QPushButton*>(QStringLiteral("school-review-add"))->click();
    // editor() is nullptr while the review lies on top, so this waits for the review to close and
    // for the reading to end.
    ASSERT_TRUE(test::waitUntil([&] { return editor() && !e->reading(); }));
    ASSERT_EQ(e->rows().size(), 2) << "the blank row made way";
    EXPECT_EQ(e->fieldText(QStringLiteral("period")), QStringLiteral("Term 2"));
    EXPECT_EQ(e->message(), QStringLiteral("Reviewed marks added. Check the report date, reporting "
                                           "period and any symbol scales before saving."));
    e->findChild<QPushButton*>(QStringLiteral("school-editor-save"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return nav->depth() == 1; }));
    ASSERT_EQ(posts().size(), 1);
    const Json record = posts().first().json()["record"];
    QStringList keys;
    for (const auto& [key, value] : record.items())
        keys << QString::fromStdString(key);
    // The keys are joined as they stand in the object, so this fixes their order as well as their
    // number.
    EXPECT_EQ(keys.join(u','), QStringLiteral("title,school,grade,period,date,curriculum,notes,"
                                              "stage,language,entries,attachment,replacesId"));
    EXPECT_EQ(record["title"], "Term 2 report");
    EXPECT_EQ(record["period"], "Term 2");
    EXPECT_EQ(
        record["entries"],
        Json::parse(
            R"([{"subject":"English Home Language","measure":{"kind":"percentage","value":74.0},"notes":""},
                              {"subject":"Mathematics","measure":{"kind":"percentage","value":79.0},"notes":""}])"));
    EXPECT_EQ(record["attachment"], attachmentOf(pdf, "Term-2.PDF"));
    EXPECT_TRUE(record["replacesId"].is_null());
    // The file goes to the id the server gave back for the post, which here is the request id the
    // editor had sent.
    const QString put = kFamilyRoute + u'/' + json::toQString(posts().first().json()["requestId"]) +
                        QStringLiteral("/file");
    ASSERT_EQ(server.requestsTo(put).size(), 1);
    EXPECT_EQ(server.requestsTo(put).first().body, pdf);
}

TEST_F(SchoolEditorTest, ACorrectionKeepsTheRecordAndSendsNoFileOfItsOwn) {
    server.on(
        QStringLiteral("GET"), kFamilyRoute,
        FakeResponse::json(
            200, listJson(Json::array({recordJson(
                     1, "2024-03-27",
                     Json{{"language", "af"},
                          {"hasFile", true},
                          {"attachment", attachmentOf(pdf)},
                          {"entries",
                           Json::array({Json{
                               {"subject", "Wiskunde"},
                               {"measure", Json{{"kind", "score"}, {"earned", 34}, {"outOf", 40}}},
                               {"notes", "Goed"}}})}})}))));
    SchoolProgressScreen* s = open(true);
    s->findChild<QPushButton*>(QStringLiteral("school-record-correct"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    SchoolRecordEditor* e = editor();
    EXPECT_EQ(e->language(), QStringLiteral("af"));
    // The earlier file is mentioned in the form, but it does not count as a new attachment, which
    // is why the record sent below has none.
    EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("school-editor-earlier-file")));
    ASSERT_EQ(e->rows().size(), 1);
    EXPECT_EQ(e->rows()[0].value, QStringLiteral("34"));
    EXPECT_EQ(e->rows()[0].outOf, QStringLiteral("40"));
    e->findChild<QPushButton*>(QStringLiteral("school-editor-save"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return nav->depth() == 1; }));
    ASSERT_EQ(posts().size(), 1);
    const Json record = posts().first().json()["record"];
    // A correction is a new record that names the one it replaces; the old one is not changed in
    // place.
    EXPECT_EQ(record["replacesId"], recordId(1).toStdString());
    EXPECT_TRUE(record["attachment"].is_null());
    EXPECT_EQ(record["language"], "af");
    EXPECT_EQ(record["title"], "Report 1");
    EXPECT_EQ(record["entries"], Json::parse(R"([{"subject":"Wiskunde","measure":{"kind":"score",
        "earned":34.0,"outOf":40.0},"notes":"Goed"}])"));
}

TEST_F(SchoolEditorTest, TheFormChecksItselfAndKeepsItsRows) {
    SchoolProgressScreen* s = open(true);
    SchoolRecordEditor* e = add(s);
    // Required fields: marked, the first of them in focus, the button's line says so.
    type(QStringLiteral("school-field-date"), QStringLiteral(" "));
    e->findChild<QPushButton*>(QStringLiteral("school-editor-save"))->click();
    test::pump();
    EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("school-field-title-required"))->isVisible());
    EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("school-field-date-required"))->isVisible());
    EXPECT_EQ(e->message(),
              QStringLiteral("Some fields need attention. Fill in the ones marked Required."));
    // The period is empty too. The focus goes to the title because it comes first in the form.
    EXPECT_EQ(e->window()->focusWidget(),
              e->findChild<QWidget*>(QStringLiteral("school-field-title")));
    // Filled but nothing to save.
    type(QStringLiteral("school-field-title"), QStringLiteral("Term 1"));
    type(QStringLiteral("school-field-period"), QStringLiteral("Term 1"));
    // February 2024 has 29 days, so this field is filled but names no real day. It passes the
    // check for required fields and is caught by the one after it, which has a message of its own.
    type(QStringLiteral("school-field-date"), QStringLiteral("2024-02-30"));
    e->findChild<QPushButton*>(QStringLiteral("school-editor-save"))->click();
    test::pump();
    EXPECT_EQ(e->message(), QStringLiteral("Check the date, subject names, marks, symbols and "
                                           "scales. Add at least one entry or a report."));
    EXPECT_TRUE(posts().isEmpty());

    // The stage turns a lone empty row into a parent observation; two rows stay as they are.
    e->setStage(QStringLiteral("preschool"));
    ASSERT_EQ(e->rows().size(), 1);
    EXPECT_EQ(e->rows()[0].kind, QStringLiteral("observation"));
    EXPECT_EQ(e->rows()[0].value, QStringLiteral("practising"));
    EXPECT_EQ(e->rows()[0].scale, QStringLiteral("Parent observations"));
    e->setStage(QStringLiteral("school"));
    // activated is the signal a combo box sends for a choice made by the user, and setting the
    // index in code would not send it. Emitting it with 0 stands for picking the first kind, a
    // percentage.
    e->findChild<QComboBox*>(QStringLiteral("school-row-0-kind"))->activated(0);
    auto* addRow = e->findChild<QPushButton*>(QStringLiteral("school-editor-add-row"));
    addRow->click();
    e->setStage(QStringLiteral("preschool"));
    EXPECT_EQ(e->rows()[0].kind, QStringLiteral("percentage"));
    EXPECT_EQ(e->rows()[1].kind, QStringLiteral("percentage"));
    // Thirty rows are the limit. The button to add one hides at 30 and is back when a removal
    // leaves 29.
    while (e->rows().size() < 30)
        addRow->click();
    EXPECT_TRUE(addRow->isHidden());
    e->findChild<QPushButton*>(QStringLiteral("school-row-29-remove"))->click();
    EXPECT_EQ(e->rows().size(), 29);
    EXPECT_FALSE(e->findChild<QPushButton*>(QStringLiteral("school-editor-add-row"))->isHidden());

    // A cancelled dialog changes nothing; a file over 10 MB is refused before it is read.
    picks.append(std::nullopt);
    e->findChild<QPushButton*>(QStringLiteral("school-editor-pick"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !e->picking(); }));
    EXPECT_FALSE(e->attached());
    // Still the message of the refused save: a cancelled dialog does not even clear that.
    EXPECT_EQ(e->message(), QStringLiteral("Check the date, subject names, marks, symbols and "
                                           "scales. Add at least one entry or a report."));
    const QString large = folder.filePath(QStringLiteral("large.pdf"));
    {
        // The inner block closes the file before the editor gets its path. resize takes it to one
        // byte over the limit without the test having to write ten megabytes.
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 ");
        ASSERT_TRUE(f.resize(SchoolFile::kMaxBytes + 1));
    }
    picks.append(SchoolPickedFile{large, QStringLiteral("large.pdf"), std::nullopt, std::nullopt});
    e->findChild<QPushButton*>(QStringLiteral("school-editor-pick"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !e->picking(); }));
    EXPECT_FALSE(e->attached());
    EXPECT_EQ(e->message(), QStringLiteral("Choose a PDF, PNG or JPEG up to 10 MB."));
    // Holds for the whole test: neither the cancelled pick nor the oversized file reached the
    // reader.
    EXPECT_EQ(reader->reads, 0);
}

// A refused save far down a long form brings the row at fault into view with the focus in it;
// a required field left empty further up comes first.
TEST_F(SchoolEditorTest, ARefusedSaveShowsTheFirstFieldAtFault) {
    SchoolProgressScreen* s = open(true);
    SchoolRecordEditor* e = add(s);
    type(QStringLiteral("school-field-title"), QStringLiteral("Term 1"));
    type(QStringLiteral("school-field-date"), QStringLiteral("2024-03-27"));
    auto* addRow = e->findChild<QPushButton*>(QStringLiteral("school-editor-add-row"));
    // Eight rows make the form long enough to scroll, without which the checks on the view would
    // prove little.
    while (e->rows().size() < 8)
        addRow->click();
    for (int i = 0; i < 8; ++i) {
        type(QStringLiteral("school-row-%1-subject").arg(i), QStringLiteral("Subject %1").arg(i));
        // Row 6 alone gets 101, one more than a percentage can be. The other rows are valid, so it
        // is the one row at fault.
        type(QStringLiteral("school-row-%1-value").arg(i),
             i == 6 ? QStringLiteral("101") : QStringLiteral("70"));
    }
    auto* scroll = e->findChild<QScrollArea*>(QStringLiteral("school-editor-scroll"));
    auto* save = e->findChild<QPushButton*>(QStringLiteral("school-editor-save"));
    // In the first step both the period and row 6 are wrong, and the period wins because it stands
    // higher up. The second step fills the period, which leaves row 6 as the first fault.
    const struct {
        const char* period;
        const char* focused;
        const char* message;
    } steps[] = {{"", "school-field-period",
                  "Some fields need attention. Fill in the ones marked Required."},
                 {"Term 1", "school-row-6-value",
                  "Check the date, subject names, marks, symbols and scales. Add at least one "
                  "entry or a report."}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focused);
        type(QStringLiteral("school-field-period"), QString::fromUtf8(step.period));
        // Starts each step from the bottom of the form, so that the period field comes into view
        // only if the refused save scrolls to it.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save->click();
        test::pump();
        QWidget* at = e->findChild<QWidget*>(QString::fromLatin1(step.focused));
        ASSERT_TRUE(at);
        EXPECT_EQ(e->window()->focusWidget(), at);
        // Translates the field's top left corner into the coordinates of the visible area. A
        // corner scrolled out above has a negative y and lies outside the rectangle.
        const QPoint top = at->mapTo(scroll->viewport(), QPoint(0, 0));
        EXPECT_TRUE(scroll->viewport()->rect().contains(top)) << top.y();
        EXPECT_EQ(e->message(), QString::fromUtf8(step.message));
    }
    EXPECT_TRUE(posts().isEmpty());
}

// The right to manage records goes while the parent types: the form stays with what was typed
// and says why it cannot be saved.
TEST_F(SchoolEditorTest, ALostRightKeepsTheFormAndSaysWhy) {
    SchoolProgressScreen* s = open(true);
    SchoolRecordEditor* e = add(s);
    type(QStringLiteral("school-field-title"), QStringLiteral("Term 2 report"));
    type(QStringLiteral("school-field-period"), QStringLiteral("Term 2"));
    type(QStringLiteral("school-row-0-subject"), QStringLiteral("Mathematics"));
    type(QStringLiteral("school-row-0-value"), QStringLiteral("79"));
    // The same record comes back, but this time the server says that the parent may not manage
    // records.
    server.on(QStringLiteral("GET"), kFamilyRoute,
              FakeResponse::json(
                  200, listJson(Json::array({recordJson(1, "2024-03-27")}), nullptr, false)));
    // Runs the load to its end, so the message checked next comes from the changed right alone,
    // before anyone has clicked save.
    test::runTask(s->controller()->load());
    const QString why = QStringLiteral("You can no longer change this child’s school records, so "
                                       "this record cannot be saved. Your entries stay on this "
                                       "page.");
    EXPECT_EQ(e->message(), why);
    e->findChild<QPushButton*>(QStringLiteral("school-editor-save"))->click();
    test::pump();
    // Compares the pointer, so an editor closed and built again would not pass, even with the same
    // text in it.
    ASSERT_EQ(editor(), e) << "the editor stays open";
    EXPECT_EQ(e->message(), why);
    EXPECT_EQ(e->fieldText(QStringLiteral("title")), QStringLiteral("Term 2 report"));
    EXPECT_EQ(e->rows()[0].value, QStringLiteral("79"));
    EXPECT_TRUE(posts().isEmpty());
}

// The file dialog takes the focus and gives it back: the report is read all the same, and the
// screen reloads once it shows again.
TEST_F(SchoolEditorTest, AFileDialogTakingTheFocusDoesNotStopTheRead) {
    reader->answer = schoolDraft({QStringLiteral("Mathematics 72")});
    SchoolProgressScreen* s = open(true);
    SchoolRecordEditor* e = add(s);
    // Counts the GET requests so far. In this test the one thing fetched that way is the list, so
    // the count tells how often the screen has loaded.
    const auto lists = [&] {
        qsizetype n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.method == u"GET" ? 1 : 0;
        return n;
    };
    const qsizetype before = lists();
    // Sends by hand the two signals Qt gives when the application loses the focus to a dialog and
    // gets it back. They arrive in the middle of the pick, before the editor knows the chosen
    // file.
    duringPick = [] {
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    };
    picks.append(SchoolPickedFile{file(QStringLiteral("t.pdf"), pdf), QStringLiteral("t.pdf"),
                                  std::nullopt, std::nullopt});
    e->findChild<QPushButton*>(QStringLiteral("school-editor-pick"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return onTop<SchoolReportReview>("SchoolReportReview"); }));
    EXPECT_EQ(reader->reads, 1);
    // The return to the active state asks for a fresh list, but the screen lies under two other
    // pages at this point and puts it off.
    EXPECT_EQ(lists(), before) << "no reload under the editor";
    duringPick = nullptr;
    // Leaves the review without taking any marks, which ends the reading in the editor as well.
    nav->pop();
    ASSERT_TRUE(test::waitUntil([&] { return editor() && !e->reading(); }));
    nav->pop();
    // With the editor gone the screen shows again and makes up for the reload, once for the whole
    // trip to the dialog.
    EXPECT_TRUE(test::waitUntil([&] { return lists() == before + 1; }));
}

TEST_F(SchoolEditorTest, ReadingLocksTheFileAndAFailedReadLeavesTheFormAsItWas) {
    // The closed gate holds the read for as long as the test needs to look at the form. No answer
    // is set, so the read fails once the gate opens.
    reader->gate = std::make_shared<async::Gate>();
    SchoolProgressScreen* s = open(true);
    SchoolRecordEditor* e = add(s);
    picks.append(SchoolPickedFile{file(QStringLiteral("t.pdf"), pdf), QStringLiteral("t.pdf"),
                                  std::nullopt, std::nullopt});
    e->findChild<QPushButton*>(QStringLiteral("school-editor-pick"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return e->reading(); }));
    // Saving is locked along with the file buttons, so a record cannot leave while its report is
    // still being read.
    for (const char* locked : {"school-editor-pick", "school-editor-read",
                               "school-editor-remove-file", "school-editor-save"})
        EXPECT_FALSE(e->findChild<QPushButton*>(QString::fromLatin1(locked))->isEnabled())
            << locked;
    EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("school-editor-read"))->text(),
              QStringLiteral("Reading on this device…"));
    reader->gate->open();
    ASSERT_TRUE(test::waitUntil([&] { return !e->reading(); }));
    EXPECT_EQ(e->message(), QStringLiteral("Could not read this report. Try an unlocked PDF of up "
                                           "to 12 pages or a clearer photo. You can still enter "
                                           "marks yourself."));
    // The failed read costs the parent nothing: the file stays attached and can be saved with
    // marks typed by hand, and the single row of the new form is still there.
    EXPECT_TRUE(e->attached());
    EXPECT_EQ(e->rows().size(), 1);
    EXPECT_EQ(nav->depth(), 2) << "no review for a failed read";
}

} // namespace
} // namespace tessaly::family::screen_test
