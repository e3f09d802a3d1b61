/*
 * Runs the student's weekly schedule view against a fake server and a saved copy, from the first
 * load through refresh, failure, account change and change of learner, and then inside its dialog
 * and the navigator. A test normally sets up the saved copy and the server's answer first, opens
 * the view, waits for loading to end and reads the visible labels. Delayed answers hold a load
 * open long enough to look at the state in between. The view tests use a fixed centre time, while
 * the dialog and navigator tests use the real clock and so derive their dates from it.
 */
#include "app/core/detach.h"
#include "app/features/centre_schedule/centre_student_schedule_copy.h"
#include "app/main/app_screens.h"
#include "app/screens/centre_schedule/centre_student_schedule.h"
#include "app/screens/not_built_page.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "tests/centre_schedule/schedule_fixture.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;
using namespace tessaly::test;

namespace {

const QString kMirror = QStringLiteral("/v1/app/students/kiran/schedule-mirror");
// 23:30 UTC on Monday is already Tuesday 01:30 at the centre.
const QDateTime kCentreNow =
    centreScheduleNow(QDateTime(QDate(2025, 3, 3), QTime(23, 30), Qt::UTC));

// Adds a second repository with centre access to the fixture, plus helpers that open the view and
// read it. The helpers work on the view from the latest open() call.
struct Sheet : RepoFixture {
    std::shared_ptr<Repo> mirror;

    Sheet() {
        Repo::Options o = options();
        o.centreAccess = true;
        mirror = std::make_shared<Repo>(std::move(o));
    }

    // The clock is fixed at kCentreNow, so the week runs from 4 to 10 March whenever the tests
    // run.
    CentreStudentScheduleOptions sheetOptions() {
        CentreStudentScheduleOptions o;
        o.repository = mirror;
        o.now = [] { return kCentreNow; };
        return o;
    }

    // A copy of the week saved on this device by an earlier load.
    void saveCopy(Json items) {
        // The range has to describe the same seven days as the view's week: 4 March plus six days
        // is 10 March.
        const Json entry{{"fromDay", "2025-03-04"}, {"toDay", "2025-03-10"}, {"items", items}};
        // The key joins the session scope and the learner's slug, so the copy belongs to "kiran"
        // only, the slug that open() uses.
        test::runTask(store->setString(Repo::cacheKey(*scope, QStringLiteral("kiran")),
                                       QString::fromUtf8(json::dump(entry))));
    }

    // The view in a frame that opens in the given language.
    std::unique_ptr<WidgetHarness> open(const QString& language = QStringLiteral("en")) {
        auto* frame = new QWidget;
        // The frame gets its language before the view is built inside it, so the view's first
        // texts are already in that language.
        ui::opensInLanguage(frame, language);
        auto* column = new QVBoxLayout(frame);
        view = new CentreStudentSchedule(QStringLiteral("kiran"), QStringLiteral("Kiran Naidoo"),
                                         sheetOptions(), frame);
        column->addWidget(view);
        // The stretch takes the spare height, so the view is not pulled to the full height of the
        // frame.
        column->addStretch(1);
        return std::make_unique<WidgetHarness>(frame, QSize(700, 600));
    }

    // Watches the loading flag, so the load must already have begun. Callers use it after open(),
    // a refresh click or setStudent().
    bool settled() {
        return waitUntil([this] { return !view->state().loading(); });
    }
    // Gives an empty string for a missing, hidden or empty label alike, so comparing with "" means
    // "nothing shown". isVisibleTo(view) looks only at the widgets between label and view,
    // whatever the state of the window around them.
    QString shown(const char* name) {
        auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(view) ? label->text() : QString();
    }
    // One entry for each visible lesson, so the size of the list also serves as the lesson count.
    QStringList rows() {
        QStringList out;
        for (QLabel* when :
             view->findChildren<QLabel*>(QStringLiteral("centre-student-schedule-when")))
            if (when->isVisibleTo(view))
                out << when->text();
        return out;
    }

    CentreStudentSchedule* view = nullptr;
};

} // namespace

TEST(CentreStudentSchedule, ShowsTheSavedCopyAtOnceThenTheCentresWeek) {
    Sheet f;
    f.saveCopy(Json::array({lessonJson("2025-03-04", "15:00", {{"classSessionName", "Saved"}})}));
    FakeResponse slow = FakeResponse::json(
        200, answer(Json::array({lessonJson("2025-03-06", "16:00", {{"endTime", "16:45"}}),
                                 lessonJson("2025-03-11", "09:00")})));
    // The delay leaves a gap in which only the saved copy can be on screen. Without it the
    // server's week could replace the copy before the first checks.
    slow.delayMs = 300;
    f.server.on("GET", kMirror, slow);
    auto h = f.open();

    ASSERT_TRUE(waitUntil([&] { return !f.shown("centre-student-schedule-saved").isEmpty(); }));
    EXPECT_EQ(f.shown("centre-student-schedule-saved"),
              "Saved schedule \u00b7 last available on this device");
    // The saved lesson has no end time, so its row shows the start alone.
    EXPECT_EQ(f.rows(), QStringList({"Tuesday \u00b7 15:00"}));
    EXPECT_TRUE(h->find<QProgressBar>("centre-student-schedule-progress")->isVisible());
    EXPECT_FALSE(h->find<QPushButton>("centre-student-schedule-refresh")->isEnabled());

    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.shown("centre-student-schedule-saved"), "");
    EXPECT_EQ(f.shown("centre-student-schedule-message"), "");
    EXPECT_EQ(f.rows(), QStringList({"Thursday \u00b7 16:00 \u2013 16:45"}))
        << "the 11th is past the week";
    EXPECT_FALSE(h->find<QProgressBar>("centre-student-schedule-progress")->isVisible());
    EXPECT_TRUE(h->find<QPushButton>("centre-student-schedule-refresh")->isEnabled());
    // The week starts on the centre's day, and the staff read the mirror.
    const auto request = f.server.requestsTo(kMirror);
    ASSERT_EQ(request.size(), 1);
    EXPECT_EQ(request.first().query.queryItemValue("fromDay"), "2025-03-04");
    EXPECT_EQ(request.first().query.queryItemValue("toDay"), "2025-03-10");
    EXPECT_EQ(f.server.count("GET", kPath), 0);
}

// The message, the saved line, the empty text and the rows are checked together, because each
// outcome is a combination of them.
TEST(CentreStudentSchedule, RefreshOutcomesWithAndWithoutASavedCopy) {
    struct Case {
        const char* name;
        bool savedCopy;
        FakeResponse response;
        QString message;
        bool savedLine;
        QString empty;
        int rows;
    };
    const Json saved = Json::array({lessonJson("2025-03-05", "10:00")});
    // A failed load falls back on the saved copy if there is one. An empty but successful answer
    // does not: in the last row the saved lesson must give way to "No classes scheduled."
    const Case cases[] = {
        {"offline with a copy", true, FakeResponse::drop(),
         "Showing the saved schedule. Connect to refresh.", true, "", 1},
        {"offline without a copy", false, FakeResponse::drop(),
         "Your centre\u2019s schedule could not refresh.", false, "", 0},
        {"server error without a copy", false, FakeResponse::json(500, Json{{"error", "down"}}),
         "Your centre\u2019s schedule could not refresh.", false, "", 0},
        {"no lessons this week", true, FakeResponse::json(200, answer(Json::array())), "", false,
         "No classes scheduled.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Sheet for each row keeps one row's saved copy and server answer out of the next.
        Sheet f;
        if (c.savedCopy)
            f.saveCopy(saved);
        f.server.on("GET", kMirror, c.response);
        auto h = f.open();
        ASSERT_TRUE(f.settled());
        EXPECT_EQ(f.shown("centre-student-schedule-message"), c.message);
        EXPECT_EQ(!f.shown("centre-student-schedule-saved").isEmpty(), c.savedLine);
        EXPECT_EQ(f.shown("centre-student-schedule-empty"), c.empty);
        EXPECT_EQ(f.rows().size(), c.rows);
        EXPECT_TRUE(h->find<QPushButton>("centre-student-schedule-refresh")->isEnabled());
    }

    // After a failed refresh the button loads again.
    Sheet f;
    f.saveCopy(saved);
    f.server.on("GET", kMirror, FakeResponse::drop());
    auto h = f.open();
    ASSERT_TRUE(f.settled());
    ASSERT_EQ(f.shown("centre-student-schedule-message"),
              "Showing the saved schedule. Connect to refresh.");
    // Registering the route again changes what the next request gets, so the same view goes from a
    // dropped connection to a good answer.
    f.server.on("GET", kMirror,
                FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-07", "11:00")}))));
    ASSERT_TRUE(h->click("centre-student-schedule-refresh"));
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.shown("centre-student-schedule-message"), "");
    EXPECT_EQ(f.shown("centre-student-schedule-saved"), "");
    EXPECT_EQ(f.rows(), QStringList({"Friday \u00b7 11:00"}));
}

TEST(CentreStudentSchedule, AnAccountChangeLeavesOnlyItsNoticeAndDropsLateAnswers) {
    Sheet f;
    f.saveCopy(Json::array({lessonJson("2025-03-05", "10:00")}));
    FakeResponse slow =
        FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-06", "16:00")})));
    slow.delayMs = 300;
    f.server.on("GET", kMirror, slow);
    auto h = f.open();
    // Waits for the saved row, so the account changes while lessons are on screen and the slow
    // answer is still due.
    ASSERT_TRUE(waitUntil([&] { return f.rows().size() == 1; }));

    SessionScopeChanges::sessionChanged(false); // signed out while the refresh runs
    // Longer than the 300 ms delay, so the late answer has had its chance to arrive before the
    // checks.
    test::pump(500);
    // Compares the whole visible text rather than one label, so a leftover name, row or button
    // text would fail here.
    EXPECT_EQ(h->visibleText().trimmed(), "The active account changed.");
    EXPECT_TRUE(f.rows().isEmpty());
    EXPECT_FALSE(f.view->state().loading());
    EXPECT_FALSE(f.view->state().schedule());

    // Signed in again: the sheet stays on its notice and loads nothing more.
    SessionScopeChanges::sessionChanged(true);
    // Calls load() on the state directly, which tests the state's own refusal and not just the
    // absence of a button.
    async::detach(QStringLiteral("test"), f.view->state().load());
    test::pump(400);
    EXPECT_EQ(h->visibleText().trimmed(), "The active account changed.");
    // The one request is the load from before the sign-out; a second would mean that load() had
    // reached the server again.
    EXPECT_EQ(f.server.count("GET", kMirror), 1);
}

TEST(CentreStudentSchedule, LessonRowsInBothLanguagesWithServerTextsPlain) {
    Sheet f;
    // The first lesson fills every optional field and the second leaves out name, room and colour,
    // which brings out the fallbacks. The second slot is already a range, so its end time must not
    // be added again: "9:00 - 10:00" stays as it is.
    f.server.on("GET", kMirror,
                FakeResponse::json(
                    200, answer(Json::array(
                             {lessonJson("2025-03-04", "15:00",
                                         {{"endTime", "15:45"},
                                          {"classSessionName", "<b>Readers</b>"},
                                          {"teachingSpaceName", "Blue"},
                                          {"classSessionColour", "#3B82F6"}}),
                              lessonJson("2025-03-06", "9:00 - 10:00", {{"endTime", "10:00"}})}))));
    for (const char* language : {"en", "af"}) {
        SCOPED_TRACE(language);
        auto h = f.open(QString::fromLatin1(language));
        ASSERT_TRUE(f.settled());
        // Wrapped in QByteArray to compare the characters; == on two plain char pointers would
        // compare addresses.
        const bool af = QByteArray(language) == "af";
        EXPECT_EQ(f.rows(), af ? QStringList({"Dinsdag \u00b7 15:00 \u2013 15:45",
                                              "Donderdag \u00b7 9:00 - 10:00"})
                               : QStringList({"Tuesday \u00b7 15:00 \u2013 15:45",
                                              "Thursday \u00b7 9:00 - 10:00"}));
        const auto classes =
            f.view->findChildren<QLabel*>(QStringLiteral("centre-student-schedule-class"));
        // The sizes are asserted before indexing, since reading past the end of these lists is not
        // allowed.
        ASSERT_EQ(classes.size(), 2);
        EXPECT_EQ(classes[0]->text(), "<b>Readers</b>");
        EXPECT_EQ(classes[0]->textFormat(), Qt::PlainText);
        EXPECT_EQ(classes[1]->text(), af ? "Geskeduleerde sessie" : "Scheduled session");
        const auto rooms =
            f.view->findChildren<QLabel*>(QStringLiteral("centre-student-schedule-room"));
        ASSERT_EQ(rooms.size(), 1) << "no room line without a room";
        EXPECT_EQ(rooms[0]->text(), "Blue");
        const auto clocks =
            f.view->findChildren<QLabel*>(QStringLiteral("centre-student-schedule-clock"));
        ASSERT_EQ(clocks.size(), 2);
        // The colour arrives as "#3B82F6" and is expected in lower case, the form QColor::name()
        // gives.
        EXPECT_EQ(clocks[0]->property("clockColour").toString(), "#3b82f6");
        EXPECT_EQ(clocks[1]->property("clockColour").toString(), "#0f766e") << "the primary colour";
        EXPECT_EQ(f.shown("centre-student-schedule-name"), "Kiran Naidoo");
        // The expected text goes through the same lookup as the app's copy, so this checks that
        // the right sentence and language are used, not the wording of the translation.
        EXPECT_EQ(
            f.shown("centre-student-schedule-intro"),
            centreStudentScheduleText(
                QStringLiteral("Your centre\u2019s class times. Times are local to your centre."),
                af));
        EXPECT_EQ(h->find<QPushButton>("centre-student-schedule-refresh")->text(),
                  af ? "Verfris die rooster" : "Refresh schedule");
    }
}

TEST(CentreStudentSchedule, ANewLearnerDropsTheOlderLoad) {
    Sheet f;
    FakeResponse slow =
        FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00")})));
    slow.delayMs = 300;
    f.server.on("GET", kMirror, slow);
    Json maya = lessonJson("2025-03-05", "14:30");
    // The lesson inside the answer has to name the same learner as the route it is served from.
    maya["studentSlug"] = "maya";
    f.server.on("GET", QStringLiteral("/v1/app/students/maya/schedule-mirror"),
                FakeResponse::json(200, answer(Json::array({maya}))));
    auto h = f.open();
    // Switches learner while the first answer is still 300 ms away. Maya's answer has no delay, so
    // it comes first and the older one arrives last, when it could overwrite hers.
    f.view->setStudent(QStringLiteral("maya"), QStringLiteral("Maya"));
    ASSERT_TRUE(f.settled());
    test::pump(500); // the older answer arrives
    EXPECT_EQ(f.rows(), QStringList({"Wednesday \u00b7 14:30"}));
    EXPECT_EQ(f.shown("centre-student-schedule-name"), "Maya");
}

TEST(CentreStudentSchedule, TheDialogIsAtMost700WideAnd85PercentHighAndCloses) {
    Sheet f;
    // The dialog reads the centre's own clock.
    const QDate today = centreScheduleNow().date();
    // Seven days with slots 8 to 11 make 28 lessons, enough to push the dialog to its height
    // limit. The hour is padded to two digits, so 8 becomes "08:00".
    std::vector<Json> items;
    for (int i = 0; i < 7; ++i)
        for (int slot = 8; slot < 12; ++slot)
            items.push_back(lessonJson(
                ParentCentreLesson::dayIso(today.addDays(i)).toUtf8().constData(),
                QString::number(slot).rightJustified(2, u'0').append(":00").toUtf8().constData()));
    f.server.on("GET", kMirror, FakeResponse::json(200, answer(Json(items))));
    WidgetHarness host(new QWidget, QSize(1280, 720));
    bool closed = false;
    // The coroutine reaches its captures through this lambda object, so run must stay alive until
    // each dialog has closed. The waits on closed further down see to that.
    auto run = [&]() -> QCoro::Task<void> {
        co_await showCentreStudentSchedule(host.widget(), QStringLiteral("Kiran"), f.mirror,
                                           QStringLiteral("kiran"));
        closed = true;
    };
    // A QCoro task starts running when it is called, so the sheet can be looked up right away,
    // before any event loop turn.
    auto dialog = run();
    auto* sheet = host.widget()->window()->findChild<QWidget*>("centre-student-schedule-sheet");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return sheet->findChildren<QLabel*>("centre-student-schedule-when").size() == 28; }));
    test::pump(50);
    EXPECT_EQ(sheet->width(), 700);
    // 85 percent of the 720 high window is 612.
    EXPECT_LE(sheet->height(), 612);
    EXPECT_GE(sheet->height(), 500) << "a long week takes the room it may";
    EXPECT_EQ(sheet->findChild<QLabel*>("centre-student-schedule-heading")->text(),
              "Weekly schedule");
    auto* close = sheet->findChild<QToolButton*>("centre-student-schedule-close");
    EXPECT_EQ(close->toolTip(), "Close schedule");
    close->click();
    ASSERT_TRUE(waitUntil([&] { return closed; }));

    host.resize(QSize(600, 400));
    auto narrow = run();
    sheet = nullptr;
    // The first sheet may still be among the window's children after closing, so the search takes
    // only one that is visible.
    ASSERT_TRUE(waitUntil([&] {
        for (auto* s :
             host.widget()->window()->findChildren<QWidget*>("centre-student-schedule-sheet"))
            if (s->isVisible())
                sheet = s;
        return sheet != nullptr;
    }));
    test::pump(50);
    EXPECT_EQ(sheet->width(), 600 - 32) << "16 from each edge";
    // 85 percent of 400 is 340. The width limit of 700 does not come into play here, as the window
    // is narrower than that.
    EXPECT_LE(sheet->height(), 340);
    // Still true from the first dialog, so it is reset before the click; otherwise the last wait
    // would pass without the second dialog closing.
    closed = false;
    sheet->findChild<QToolButton*>("centre-student-schedule-close")->click();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

TEST(CentreStudentSchedule, TheDashboardsPushOpensTheSheetAndItsCloseLeavesIt) {
    Sheet f;
    // No clock is passed in on this route, so the lesson is placed on the centre's real date to
    // fall within the week shown.
    const QDate today = centreScheduleNow().date();
    f.server.on("GET", kMirror,
                FakeResponse::json(
                    200, answer(Json::array({lessonJson(
                             ParentCentreLesson::dayIso(today).toUtf8().constData(), "15:00")}))));
    // The screen must have left the list of unbuilt pages and be registered as one that is only
    // reached by a push.
    EXPECT_FALSE(app::notBuiltPushedScreens().contains(QStringLiteral("CentreStudentSchedule")));
    const ui::ScreenRegistry registry = app::appScreens();
    ASSERT_TRUE(registry.pushedOnlyNames().contains(QStringLiteral("CentreStudentSchedule")));
    ui::ScreenServices services;
    auto given = std::make_shared<CentreStudentScheduleServices>();
    const std::shared_ptr<Repo> mirror = f.mirror;
    // Hands the screen the fixture's repository, so its requests go to the fake server.
    given->repository = [mirror] { return mirror; };
    services.put(kCentreStudentScheduleServices, given);
    // The context keeps a pointer to services, and the navigator's builder captures registry and
    // context by reference. All three must therefore outlive every push below.
    const ui::ScreenContext context{nullptr, nullptr, &services};
    auto* nav = new app::Navigator([](const app::RouteSettings&) { return new QWidget; },
                                   [&](const QString& screen, const QVariantMap& o) {
                                       return app::buildScreen(registry, context, screen, o);
                                   });
    WidgetHarness h(nav);
    nav->push([] { return new QWidget; }, QStringLiteral("dashboard"));
    // As the student dashboard's mission control pushes it.
    nav->pushScreen(QStringLiteral("CentreStudentSchedule"),
                    {{QStringLiteral("studentName"), QStringLiteral("Kiran Naidoo")},
                     {QStringLiteral("studentSlug"), QStringLiteral("kiran")}});
    ASSERT_EQ(nav->depth(), 2);
    auto* view = nav->currentPage()->findChild<CentreStudentSchedule*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->state().loading(); }));
    EXPECT_TRUE(h.visibleText().contains("Kiran Naidoo"));
    // The weekday is worked out from today's date, because it changes with the day the test runs.
    EXPECT_TRUE(h.visibleText().contains(QLocale(QLocale::English).toString(today, "dddd") +
                                         QStringLiteral(" \u00b7 15:00")));
    EXPECT_EQ(f.server.count("GET", kMirror), 1);
    // Closing takes away the schedule page alone: the depth goes from 2 to 1 and the dashboard
    // stays.
    ASSERT_TRUE(h.click("centre-student-schedule-close"));
    EXPECT_EQ(nav->depth(), 1);
}
