/*
 * Checks the parent dashboard's actions at two levels. Pure rules run over tables of JSON rows and
 * expected answers, while actions that open pages run as coroutines against a real navigator whose
 * pages are plain labels. In the fixture tests `openScreen` comes first, because it creates the
 * dashboard that the other helpers dereference and swaps in a lookup served from memory. A test
 * then starts an action, pumps the event loop and reads back the recorded screen names, options,
 * posts and the current notice. Popping a page with a value plays the user's answer, and the test
 * looks at what the waiting action does with it.
 */
#include "app/features/family_home/family_card_targets.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/features/notifications/problem_report.h"
#include "app/features/parent_dashboard/parent_activity_rules.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/main/app_screens.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/parent_dashboard/parent_settings_sheet.h"
#include "app/screens/support/parent_bug_report_screen.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/components/components_fixture.h"
#include "tests/parent_dashboard/dashboard_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tessaly::parent {
namespace {

using test_support::DashboardTest;
using test_support::learner;

// ---- rules -------------------------------------------------------------------------------

TEST(ParentActivityRules, ActionByDestination) {
    struct Case {
        Json notice;
        ActivityAction action;
    };
    // Destinations are compared as whole words without regard to case: "Report" still gives the
    // report action, while "lesson_result" gives nothing although it starts with "lesson".
    const std::vector<Case> cases{
        {Json{{"destination", "calendar"}, {"familyId", "fam-1"}}, ActivityAction::familyCalendar},
        // A calendar notice without a text family id is no family calendar notice.
        {Json{{"destination", "calendar"}, {"familyId", 12}}, ActivityAction::nothing},
        {Json{{"destination", "calendar"}}, ActivityAction::nothing},
        {Json{{"destination", "game"}}, ActivityAction::gameBreak},
        {Json{{"destination", "schedule"}}, ActivityAction::schedule},
        {Json{{"destination", "Report"}}, ActivityAction::report},
        {Json{{"destination", "invoice"}}, ActivityAction::invoice},
        {Json{{"destination", "lesson"}}, ActivityAction::lesson},
        {Json{{"destination", "lesson_result"}}, ActivityAction::nothing},
        {Json::object(), ActivityAction::nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(activityAction(c.notice), c.action) << c.notice.dump();
    // The game break and the family calendar can be handled without finding a child first. A
    // report needs one, which is why a report for an unknown slug ends in a notice further down.
    EXPECT_FALSE(activityNeedsStudent(ActivityAction::gameBreak));
    EXPECT_FALSE(activityNeedsStudent(ActivityAction::familyCalendar));
    EXPECT_TRUE(activityNeedsStudent(ActivityAction::report));
}

TEST(ParentActivityRules, WhichUpdatesTheHomeMarksReadAndOpensOverTheChild) {
    struct Case {
        const char* destination;
        bool marksRead;
        bool overChild;
    };
    // Report and invoice stay unread when opened from the home, and schedule is the one
    // destination here that is both marked read and opened over the child.
    for (const Case& c :
         {Case{"report", false, true}, Case{"invoice", false, true}, Case{"schedule", true, true},
          Case{"lesson", true, false}, Case{"calendar", true, false}, Case{"game", true, false}}) {
        const Json notice{{"destination", c.destination}};
        EXPECT_EQ(attentionMarksRead(notice), c.marksRead) << c.destination;
        EXPECT_EQ(attentionOpensChildFirst(notice), c.overChild) << c.destination;
    }
}

TEST(ParentActivityRules, LessonTasksAndNoticeFields) {
    // Both spellings of cancelled close a task, and so does upper case. A comparison with one
    // exact spelling would leave a cancelled lesson startable.
    for (const char* closed : {"completed", "removed", "cancelled", "canceled", "CANCELED"})
        EXPECT_FALSE(lessonTaskOpen(Json{{"status", closed}})) << closed;
    // An empty status counts as open, just like a missing one below, so a row without a usable
    // status can still be started.
    for (const char* open : {"assigned", "viewed", ""})
        EXPECT_TRUE(lessonTaskOpen(Json{{"status", open}})) << open;
    EXPECT_TRUE(lessonTaskOpen(Json::object()));

    // `assignmentId` beats `refId` when both are present. A numeric reference is turned into text,
    // so 44 compares equal to a task id "44".
    EXPECT_EQ(noticeAssignmentId(Json{{"assignmentId", "a1"}, {"refId", "r1"}}), "a1");
    EXPECT_EQ(noticeAssignmentId(Json{{"refId", 44}}), "44");
    // The second row carries both keys with different values, which shows which of them identifies
    // a task.
    const QList<Json> tasks{Json{{"assignmentId", "a2"}},
                            Json{{"id", "a1"}, {"assignmentId", "x"}}};
    EXPECT_EQ(lessonTaskId(tasks[1]), "a1");
    EXPECT_TRUE(hasLessonTask(tasks, "a2"));
    EXPECT_FALSE(hasLessonTask(tasks, "x")); // `id` wins over `assignmentId`
    // An empty id finds no task, so a notice that names no lesson cannot be taken for one that is
    // assigned.
    EXPECT_FALSE(hasLessonTask(tasks, ""));

    // A plain date and a full timestamp give the same day. Text that is no date gives no value, so
    // callers can tell "no day" from a real one.
    EXPECT_EQ(noticeDay(Json{{"day", "2026-12-21"}}), QDate(2026, 12, 21));
    EXPECT_EQ(noticeDay(Json{{"day", "2026-12-21T08:00:00Z"}}), QDate(2026, 12, 21));
    EXPECT_EQ(noticeDay(Json{{"day", "next week"}}), std::nullopt);
    EXPECT_EQ(noticeDay(Json::object()), std::nullopt);
}

TEST(ParentActivityRules, AffiliationCentreFallsBackInOrder) {
    struct Case {
        // The three fields are the sources in the order they are tried: the dashboard's own id,
        // its centre row, then the id the screen was opened with.
        std::optional<QString> franchiseId;
        std::optional<Json> franchise;
        std::optional<QString> screen;
        QString expected;
    };
    // The first usable value wins. In the third row the id is two blanks and counts as missing,
    // the centre row has no slug, and its `franchise_id` "f-9" is taken before its `id` 3. In the
    // fourth row the number 3 comes back as the text "3", and with no source at all the answer is
    // empty text.
    const std::vector<Case> cases{
        {QStringLiteral("riverside"), Json{{"slug", "other"}}, QStringLiteral("s"), "riverside"},
        {std::nullopt, Json{{"slug", "rv"}, {"id", 3}}, QStringLiteral("s"), "rv"},
        {QStringLiteral("  "), Json{{"franchise_id", "f-9"}, {"id", 3}}, std::nullopt, "f-9"},
        {std::nullopt, Json{{"id", 3}}, std::nullopt, "3"},
        // Neither the dashboard's centre id nor its centre row: the screen's own.
        {std::nullopt, std::nullopt, QStringLiteral("opened-with"), "opened-with"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(affiliationCentreId(c.franchiseId, c.franchise, c.screen), c.expected);
}

TEST(ParentActivityRules, BookingNeedsAPositiveWholeParentId) {
    struct Case {
        std::optional<Json> parent;
        std::optional<qint64> expected;
    };
    // A number and its text form are both accepted, so "12" gives 12. Zero and negative ids are
    // refused in either form they appear in here, and 7.5 is refused rather than cut down to 7.
    const std::vector<Case> cases{
        {Json{{"id", 7}}, 7},
        {Json{{"id", "12"}}, 12},
        {Json{{"id", "0"}}, std::nullopt},
        {Json{{"id", 0}}, std::nullopt},
        {Json{{"id", -3}}, std::nullopt},
        {Json{{"id", "abc"}}, std::nullopt},
        {Json{{"id", 7.5}}, std::nullopt},
        {Json::object(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // The parent row is dumped into the failure message just when there is one, since
    // dereferencing an empty optional is undefined behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(bookingParentId(c.parent), c.expected)
            << (c.parent ? c.parent->dump() : std::string("none"));
}

TEST(ParentActivityRules, GuardianAvatarKey) {
    // The id decides the key when it is known, so a renamed guardian keeps the same avatar.
    EXPECT_EQ(guardianAvatarKey(7, Json{{"name", "Asha"}}), "guardian_avatar_7");
    // Without an id the name is trimmed and put in lower case, while the blank inside it stays.
    // Differences in case or outer blanks therefore lead to the same key.
    EXPECT_EQ(guardianAvatarKey(std::nullopt, Json{{"name", "  Asha Naidoo "}}),
              "guardian_avatar_asha naidoo");
    // An empty name and a missing row share one default key, which keeps the key from ending in
    // nothing.
    EXPECT_EQ(guardianAvatarKey(std::nullopt, Json{{"name", ""}}), "guardian_avatar_default");
    EXPECT_EQ(guardianAvatarKey(std::nullopt, std::nullopt), "guardian_avatar_default");
}

// ---- the account sheet and logging out -----------------------------------------------------

// A navigator whose named routes and screens are plain labels, recording what was pushed.
struct RecordingStack {
    // `screens` and `options` grow together, one entry each time a screen is built by name, so
    // `options.last()` belongs to `screens.last()`. Pages pushed with their own builder add to
    // neither.
    QStringList screens;
    QList<QVariantMap> options;
    std::unique_ptr<app::Navigator> navigator;

    // Holds the arguments of routes pushed by path, such as "/arcade", which do not show up in
    // `screens`.
    QList<QVariant> routeArguments;

    RecordingStack() {
        // Both builders capture `this`, so the object has to stay where it was constructed for as
        // long as its navigator may build pages. Moving it would leave them writing to the old
        // address.
        navigator = std::make_unique<app::Navigator>(
            [this](const app::RouteSettings& s) -> QWidget* {
                routeArguments.append(s.arguments);
                return new QLabel(s.name);
            },
            [this](const QString& screen, const QVariantMap& o) -> QWidget* {
                screens.append(screen);
                options.append(o);
                auto* page = new QLabel(screen);
                // The object name lets a test find the label by its screen name or compare it with
                // the page on top.
                page->setObjectName(screen);
                return page;
            });
        navigator->resize(1280, 720);
    }
};

TEST(ParentLogOut, LeavesTheSignInFormAloneAndKeepsThePageWhenSignOutFails) {
    RecordingStack stack;
    stack.navigator->pushNamed(QStringLiteral("/parentDashboard"));
    auto* page = new QWidget;
    // The builder hands over the page made above, so the test keeps the pointer that
    // `logOutParent` needs in order to find the stack it belongs to.
    stack.navigator->push([page] { return page; }, QStringLiteral("/dashboard"));
    ASSERT_EQ(stack.navigator->depth(), 2);

    int failedRuns = 0;
    // `logOutParent` runs the sign-out task it is given and answers whether the parent was signed
    // out. A sign-out that throws becomes the answer false instead of reaching the caller.
    const bool failed = test::runTask(logOutParent(page, [&failedRuns]() -> QCoro::Task<void> {
        ++failedRuns;
        throw SignOutNotRecordedException();
        // The throw comes first, yet this statement matters: it makes the lambda a coroutine.
        // Without it the exception would leave the call itself instead of being kept in the task
        // until it is awaited.
        co_return;
    }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failedRuns, 1);
    // Still signed in: nothing left the stack.
    EXPECT_EQ(stack.navigator->depth(), 2);

    int runs = 0;
    // The same page is used again, which works because the failed attempt left it on the stack.
    const bool done = test::runTask(logOutParent(page, [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    }));
    EXPECT_TRUE(done);
    EXPECT_EQ(runs, 1);
    // Both earlier routes are gone and the sign-in form stands alone, so there is no signed-in
    // page left to go back to.
    EXPECT_EQ(stack.navigator->routeNames(), QStringList{QStringLiteral("/apiLogin")});
}

TEST(ParentSettingsSheetTest, OpensAtThirtyFivePercentAndDragsBetweenThirtyAndSixty) {
    QWidget host;
    host.resize(1000, 800);
    host.show();
    int legal = 0;
    int logOut = 0;
    ParentSettingsSheet* sheet =
        ParentSettingsSheet::open(&host, {[&legal] { ++legal; }, [&logOut] { ++logOut; }});
    // The sheet opens at 0.35 of the host's height, which for 800 pixels is 280.
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.35);
    EXPECT_EQ(sheet->panelHeight(), 280);
    // QRect::bottom() is top plus height minus one. With the top at 520 and 280 pixels of height
    // that is 799, the last row of the host, so the panel touches the lower edge.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 799);
    auto* title = sheet->findChild<QLabel*>(QStringLiteral("settings-sheet-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Account & Settings"));

    // The handle drags it: up 200 px of 800 is +25 %, capped at 60 %; down far, 30 %.
    QWidget* handle = sheet->findChild<QWidget*>(QStringLiteral("settings-sheet-handle"));
    ASSERT_TRUE(handle);
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    // The move events are built by hand so that they carry the left button as held and a matching
    // global position. The button argument itself is empty because a move is not caused by a
    // button.
    QMouseEvent up(QEvent::MouseMove, QPointF(at - QPoint(0, 80)),
                   QPointF(handle->mapToGlobal(at - QPoint(0, 80))), Qt::NoButton, Qt::LeftButton,
                   {});
    QApplication::sendEvent(handle, &up);
    // Moving up 80 of 800 pixels adds a tenth, so 0.35 becomes 0.45. The tolerance of 0.002 is
    // under two pixels and leaves room for rounding.
    EXPECT_NEAR(sheet->heightFraction(), 0.45, 0.002);
    // From the press point, 400 pixels up would add 0.5 and give 0.85, which the upper limit turns
    // into 0.60.
    QMouseEvent far(QEvent::MouseMove, QPointF(at - QPoint(0, 400)),
                    QPointF(handle->mapToGlobal(at - QPoint(0, 400))), Qt::NoButton, Qt::LeftButton,
                    {});
    QApplication::sendEvent(handle, &far);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.60);
    // Well below the press point the fraction would fall under zero, and the lower limit holds it
    // at 0.30.
    QMouseEvent down(QEvent::MouseMove, QPointF(at + QPoint(0, 400)),
                     QPointF(handle->mapToGlobal(at + QPoint(0, 400))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(handle, &down);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.30);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    // The sheet keeps its fraction and not its pixel height: 0.30 of the new 600 pixels is 180.
    // The pump lets the resize reach the sheet before the height is read.
    host.resize(1000, 600);
    test::pump(0);
    EXPECT_EQ(sheet->panel()->height(), 180); // follows the window

    // A row closes the sheet, then runs.
    QPointer<ParentSettingsSheet> alive(sheet);
    sheet->findChild<QPushButton*>(QStringLiteral("settings-logout"))->click();
    // The QPointer turns null once the sheet is destroyed, so the wait ends when the sheet is gone
    // and the callback has run. Deletion may come in a later turn of the event loop, hence a wait
    // instead of a direct check.
    EXPECT_TRUE(test::waitUntil([&] { return !alive && logOut == 1; }));
    EXPECT_EQ(legal, 0);

    // The log-out callback is left empty here because just the legal row is pressed.
    QPointer<ParentSettingsSheet> second(
        ParentSettingsSheet::open(&host, {[&legal] { ++legal; }, {}}));
    second->findChild<QPushButton*>(QStringLiteral("settings-legal"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return !second && legal == 1; }));
}

// ---- the dashboard's actions --------------------------------------------------------------

class ParentActionsTest : public DashboardTest {
protected:
    // Members are destroyed in reverse order, so `stack` and its pages go before `components`,
    // whose services those pages were given. Keep this one declared above `stack`.
    test::Components components;
    RecordingStack stack;
    // Filled by the page builder in `openScreen` and null before that. As a QPointer it also turns
    // null if the navigator destroys the screen.
    QPointer<ParentDashboardScreen> screen;
    // Each slug the replaced lookup was asked for, in order. An empty list proves that an action
    // managed without a request.
    QStringList fetchedFor;
    // The rows the replaced lookup answers with. They are read when the lookup runs, so a test can
    // change them between two actions.
    QList<Json> fetched;
    QStringList messages;

    // Puts a dashboard at the bottom of the stack and returns once its first load has settled.
    // Data the dashboard reads while loading, such as `homeTasks` or the session role, has to be
    // set before this call.
    ParentDashboardScreen& openScreen(ParentDashboardArgs args = {}) {
        // The notice host hangs on the navigator and not on the dashboard, and
        // `SnackBarHost::of(screen)` finds it from there when `lastNotice` reads the current text.
        auto* covered = new ui::SnackBarHost(stack.navigator.get());
        (void)covered;
        ParentDashboardDeps d = deps();
        const widgets::LearnerComponentServices services = components.services();
        stack.navigator->push(
            [this, d, services, args]() -> QWidget* {
                auto* s = new ParentDashboardScreen(d, args, services);
                screen = s;
                return s;
            },
            QStringLiteral("/parentDashboard"));
        // The action state belongs to one screen, so its lookup can be replaced only now that the
        // screen exists. The push above must already have run the builder, since `screen` is
        // dereferenced here.
        ParentActionState& state = ParentActionState::of(*screen);
        // The slug is taken by value so that it lives in the coroutine's own frame for as long as
        // the task does.
        state.services.fetchAssignments = [this](QString slug) -> QCoro::Task<QList<HomeTask>> {
            fetchedFor.append(slug);
            QList<HomeTask> copy = homeTasksFromJson(fetched);
            co_return copy;
        };
        EXPECT_TRUE(test::waitUntil([this] { return screen->dashboard().adultContextReady(); }));
        // A refresh that failed also ends this wait, as long as nothing is loading any more. Tests
        // that do not need the refresh can then go on without running into the time limit.
        EXPECT_TRUE(test::waitUntil([this] {
            const ParentDashboardRefresh& r = screen->dashboard().refresh();
            return (r.ready() || r.lastError()) && !r.loading();
        }));
        return *screen;
    }

    // A family player standing for Kiran, of the family "fam-1" when `selected`.
    void familyKnowsKiran(bool selected) {
        // A failed assertion leaves this helper and not the calling test, which then goes on
        // without the player.
        ASSERT_TRUE(screen->dashboard().familyPlayers());
        family::FamilyPlayer kiran;
        kiran.playerId = QStringLiteral("p-kiran");
        kiran.displayName = QStringLiteral("Kiran");
        kiran.sourceKind = QStringLiteral("student");
        // The player gets the dashboard's own centre, because a slug alone would not tie him to
        // the learner of that centre.
        kiran.centreId = screen->dashboard().franchiseId();
        kiran.studentSlug = QStringLiteral("kiran");
        kiran.zovuStars = 4;
        // The wallet tests rely on these figures: a total of 120 is shown as "120 XP", and 12500
        // units become "12.5", a thousand units to one.
        kiran.progress = Json{
            {"source", "rewards_account"}, {"xp", {{"total", 120}}}, {"balanceRazurUnits", 12500}};
        family->list = {kiran};
        // False leaves an earlier selection in place; it does not clear one. A test that needs no
        // selected family resets it beforehand.
        if (selected)
            family->selected =
                family::FamilySummary{QStringLiteral("fam-1"), QStringLiteral("Naidoo"), true};
        // Tells the listeners that the players changed. Without it an open overview would keep
        // showing the wallet it had.
        family->announce();
    }

    // The page on top of the stack (the overview is pushed as a page, not by name).
    QWidget* top() const { return stack.navigator->currentPage(); }

    // Gives the notice on show at this moment, or empty text without a host. An older notice stays
    // readable here until it is replaced or cleared, so tests that expect the same words twice
    // clear it in between.
    QString lastNotice() const {
        auto* host = ui::SnackBarHost::of(screen);
        return host ? host->currentText() : QString();
    }

    // Sends the notice through its route value form, so the conversion from a variant map is
    // covered as well as the action.
    void openActivity(const Json& notice) {
        detach(
            openParentActivity(screen, ParentNotice::fromRouteValue(json::toVariantMap(notice))));
        test::pump(20);
    }
    // Starts the task without waiting for it. An action may stay suspended until its page is
    // popped, and the test does that popping itself, so waiting here would not end.
    template <class T> void detach(QCoro::Task<T> task) {
        async::detach(QStringLiteral("test"), std::move(task));
    }
};

TEST_F(ParentActionsTest, ActivityByDestination) {
    // Set before the screen opens, so that the first refresh finds the lesson that the assertion
    // below relies on.
    homeTasks = {Json{{"id", "a-1"},
                      {"studentSlug", "kiran"},
                      {"status", "assigned"},
                      {"assigned_at", "2026-12-17T08:00:00Z"}}};
    openScreen();
    ASSERT_EQ(screen->dashboard().activeLessonsForStudent("kiran").size(), 1);

    // A game notice is answered with a message and opens no page, although the child is known.
    openActivity(Json{{"id", "n0"}, {"destination", "game"}, {"studentSlug", "kiran"}});
    EXPECT_EQ(lastNotice(), "Arcade invitations are taking a short break.");

    // The slug matches no child on the dashboard, so the action stops with advice to refresh
    // before it pushes a page.
    openActivity(Json{{"id", "n1"}, {"destination", "report"}, {"studentSlug", "nobody"}});
    EXPECT_EQ(lastNotice(), "Refresh your players to open this update.");
    EXPECT_TRUE(stack.screens.isEmpty());

    // The notice's `refId` travels as `focusReportId`, so the reports page can go straight to that
    // report. The invoice case below does the same with `focusInvoiceId`.
    openActivity(Json{
        {"id", "n2"}, {"destination", "report"}, {"studentSlug", "kiran"}, {"refId", "rep-9"}});
    ASSERT_EQ(stack.screens, QStringList{"ParentReportsScreen"});
    EXPECT_EQ(stack.options.last().value("studentId"), "kiran");
    EXPECT_EQ(stack.options.last().value("studentName"), "Kiran");
    EXPECT_EQ(stack.options.last().value("focusReportId"), "rep-9");
    // Each page is popped before the next notice, because an action that is still waiting for its
    // page makes further taps do nothing.
    stack.navigator->pop();
    test::pump(20);

    openActivity(Json{
        {"id", "n3"}, {"destination", "invoice"}, {"studentSlug", "kiran"}, {"refId", "inv-2"}});
    ASSERT_EQ(stack.screens.last(), "ParentInvoicesScreen");
    EXPECT_EQ(stack.options.last().value("focusInvoiceId"), "inv-2");
    EXPECT_EQ(stack.options.last().value("students").toList().size(), 1);
    stack.navigator->pop();
    test::pump(20);

    // This notice names no student. The family id alone is enough for the calendar, and the day is
    // handed on as text.
    openActivity(Json{
        {"id", "n4"}, {"destination", "calendar"}, {"familyId", "fam"}, {"day", "2026-12-21"}});
    ASSERT_EQ(stack.screens.last(), "ParentCentreScheduleScreen");
    EXPECT_EQ(stack.options.last().value("initialDay"), "2026-12-21");
    stack.navigator->pop();
    test::pump(20);
}

TEST_F(ParentActionsTest, LessonNoticeStartsAnActiveLessonWithoutAskingAndLooksUpAnother) {
    homeTasks = {Json{{"id", "a-1"},
                      {"studentSlug", "kiran"},
                      {"status", "assigned"},
                      {"assigned_at", "2026-12-17T08:00:00Z"}}};
    openScreen();

    // Among the active lessons: Kid Mode with that lesson, and no request.
    openActivity(Json{{"id", "n1"},
                      {"destination", "lesson"},
                      {"studentSlug", "kiran"},
                      {"assignmentId", "a-1"}});
    ASSERT_EQ(stack.screens, QStringList{"FamilyCardActionScreen"});
    EXPECT_TRUE(fetchedFor.isEmpty());
    EXPECT_EQ(stack.options.last().value("action"), "lesson");
    EXPECT_EQ(stack.options.last().value("assignmentId"), "a-1");
    EXPECT_EQ(stack.options.last().value("source").toMap().value("studentSlug"), "kiran");
    // A second tap while Kid Mode is open does nothing.
    openActivity(Json{{"id", "n1"},
                      {"destination", "lesson"},
                      {"studentSlug", "kiran"},
                      {"assignmentId", "a-1"}});
    // The size is still one, so the second tap neither opened a second page nor queued one.
    EXPECT_EQ(stack.screens.size(), 1);
    // Closing Kid Mode ends the first launch. Until then the next notice would be ignored just as
    // the second tap was.
    stack.navigator->pop();
    test::pump(20);

    // Not among them: looked up first, then started.
    fetched = {Json{{"id", "b-7"}, {"status", "viewed"}}};
    openActivity(
        Json{{"id", "n2"}, {"destination", "lesson"}, {"studentSlug", "kiran"}, {"refId", "b-7"}});
    // One entry means that this notice caused the single request; the lesson among the active ones
    // had caused none.
    EXPECT_EQ(fetchedFor, QStringList{"kiran"});
    ASSERT_EQ(stack.screens.size(), 2);
    // The notice names the lesson by `refId` and the row by `id`, and the screen receives it as
    // `assignmentId`.
    EXPECT_EQ(stack.options.last().value("assignmentId"), "b-7");
    stack.navigator->pop();
    test::pump(20);

    // Cancelled either way, or missing: refused.
    for (const char* status : {"canceled", "cancelled", "completed"}) {
        // The row is found this time, so the refusal comes from its status and not from a missing
        // lesson.
        fetched = {Json{{"id", "c-1"}, {"status", status}}};
        openActivity(Json{{"id", "n3"},
                          {"destination", "lesson"},
                          {"studentSlug", "kiran"},
                          {"assignmentId", "c-1"}});
        EXPECT_EQ(lastNotice(), "This lesson has already been completed or is no longer assigned.")
            << status;
    }
    // With no rows at all the id cannot be found, and the parent reads the same words as for a
    // closed lesson.
    fetched = {};
    openActivity(Json{{"id", "n4"},
                      {"destination", "lesson"},
                      {"studentSlug", "kiran"},
                      {"assignmentId", "gone"}});
    EXPECT_EQ(lastNotice(), "This lesson has already been completed or is no longer assigned.");
    // Still the two screens from before: none of the refused notices opened Kid Mode.
    EXPECT_EQ(stack.screens.size(), 2);
}

TEST_F(ParentActionsTest, FailedLookUpSaysTheUpdateCouldNotOpen) {
    openScreen();
    // Replaced after `openScreen`, which installs its own lookup and would overwrite an earlier
    // one.
    ParentActionState::of(*screen).services.fetchAssignments =
        [](QString) -> QCoro::Task<QList<HomeTask>> {
        throw TessalyException(QStringLiteral("offline"));
        // Not reached after the throw, but it makes the lambda a coroutine, so the error arrives
        // when the task is awaited, as a failed request would.
        co_return {};
    };
    openActivity(Json{{"id", "n1"},
                      {"destination", "lesson"},
                      {"studentSlug", "kiran"},
                      {"assignmentId", "x-1"}});
    EXPECT_EQ(lastNotice(), "Couldn’t open this update. Please try again.");
}

TEST_F(ParentActionsTest, HomeMarksReadExceptReportsAndInvoicesAndOpensReportsOverTheChild) {
    openScreen();
    // `openParentAttention` is the way in from the home, as opposed to `openParentActivity`, which
    // the inbox uses. The end of this test sends the same report through both paths and compares
    // the routes.
    detach(openParentAttention(
        screen,
        noticeFromJson(Json{{"id", "r1"}, {"destination", "report"}, {"studentSlug", "kiran"}})));
    test::pump(50);
    // Over the child's overview and learning world, the reports page.
    EXPECT_EQ(stack.navigator->routeNames(),
              (QStringList{"/parentDashboard", "/family/child", "LearningWorldScreen",
                           "ParentReportsScreen"}));
    // No post means that the report was not marked as read on opening.
    EXPECT_TRUE(posts.isEmpty());
    // A second tap while it is open does nothing.
    detach(openParentAttention(
        screen,
        noticeFromJson(Json{{"id", "s1"}, {"destination", "schedule"}, {"studentSlug", "kiran"}})));
    test::pump(20);
    // The depth is unchanged because the report's action is still waiting for its page, so the
    // schedule tap is dropped.
    EXPECT_EQ(stack.navigator->depth(), 4);
    // Pages are popped one at a time with a pump after each, so the waiting action can resume and
    // finish. Otherwise the next tap would still count as a second one.
    while (stack.navigator->canPop()) {
        stack.navigator->pop();
        test::pump(10);
    }
    test::pump(50);

    // The same schedule notice that was dropped above is now accepted, and the post that follows
    // is the one marking it as read.
    detach(openParentAttention(
        screen,
        noticeFromJson(Json{{"id", "s1"}, {"destination", "schedule"}, {"studentSlug", "kiran"}})));
    EXPECT_TRUE(test::waitUntil([this] { return !posts.isEmpty(); }));
    EXPECT_TRUE(posts.first().contains("s1")) << posts.first().toStdString();

    // The same report from the inbox opens the reports page straight over the home.
    while (stack.navigator->canPop()) {
        stack.navigator->pop();
        test::pump(10);
    }
    test::pump(50);
    openActivity(Json{{"id", "r1"}, {"destination", "report"}, {"studentSlug", "kiran"}});
    EXPECT_EQ(stack.navigator->routeNames(),
              (QStringList{"/parentDashboard", "ParentReportsScreen"}));
}

TEST_F(ParentActionsTest, NoLessonDialogAndASecondTapWhileItIsOpen) {
    openScreen();
    // Maya has no open lesson, neither on the dashboard nor in the empty `fetched` list, so the
    // launch ends in the dialog.
    detach(launchStudentLesson(screen, learnerFromJson(learner("maya", "Maya"))));
    QMessageBox* box = nullptr;
    // The dialog appears only after the lookup has answered, so the test waits for it and does not
    // look just once.
    ASSERT_TRUE(test::waitUntil([&] {
        box = screen->findChild<QMessageBox*>(QStringLiteral("no-lesson-dialog"));
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowTitle(), "No Lesson");
    EXPECT_EQ(box->text(), "No new lesson for this student.");
    // The flag stays set for as long as the dialog is open, not just during the lookup. It is what
    // turns the second launch away.
    EXPECT_TRUE(ParentActionState::of(*screen).launchingLesson);
    detach(launchStudentLesson(screen, learnerFromJson(learner("maya", "Maya"))));
    test::pump(20);
    // Counts message boxes of any name under the screen, so a second dialog would be noticed
    // whatever it was called.
    EXPECT_EQ(screen->findChildren<QMessageBox*>().size(), 1);
    box->findChild<QPushButton*>(QStringLiteral("no-lesson-ok"))->click();
    // The flag clears after the dialog closes. If it stayed set, no lesson could be launched from
    // this screen again.
    EXPECT_TRUE(
        test::waitUntil([this] { return !ParentActionState::of(*screen).launchingLesson; }));
    EXPECT_TRUE(stack.screens.isEmpty()); // no Kid Mode
}

TEST_F(ParentActionsTest, AssessmentBooksWithTheCentreOrSendsToTheDirectory) {
    openScreen();
    // A learner of another centre: the parent chooses the provider in the directory.
    Json elsewhere = learner("kiran", "Kiran");
    // The dashboard is connected to "riverside". A learner of "hilltop" must not be booked there,
    // so the directory opens with a notice explaining the choice.
    elsewhere["centreId"] = "hilltop";
    // The session revision is read as the action starts and handed in, so the action can tell
    // whether the account or centre has changed since the tap.
    detach(requestProfessionalAssessment(screen, learnerFromJson(elsewhere),
                                         SessionScopeChanges::revision()));
    test::pump(30);
    ASSERT_FALSE(stack.screens.isEmpty());
    EXPECT_EQ(stack.screens.last(), "ParentTenantDirectoryScreen");
    EXPECT_EQ(lastNotice(),
              "Open this player’s connected Vadevera Varuv to choose the correct centre.");
    // False stands for closing the directory without connecting to a centre.
    stack.navigator->pop(false);
    test::pump(30);

    // A learner of the connected centre with the parent's row: the booking.
    Json here = learner("kiran", "Kiran");
    here["centreId"] = "riverside";
    detach(requestProfessionalAssessment(screen, learnerFromJson(here),
                                         SessionScopeChanges::revision()));
    test::pump(30);
    const std::optional<DashboardParent>& parent = screen->dashboard().parentRow();
    // The branch applies the same rule as the booking itself, so the test follows whichever parent
    // row the fixture supplies.
    if (!bookingParentId(parent ? std::optional<Json>(parentMap(*parent)) : std::nullopt)) {
        // Without a positive parent id the directory stands in (guardian id "0").
        EXPECT_EQ(stack.screens.last(), "ParentTenantDirectoryScreen");
        return;
    }
    ASSERT_EQ(stack.screens.last(), "EvaluationBookingScreen");
    EXPECT_EQ(stack.options.last().value("franchiseId"), "riverside");
    EXPECT_EQ(stack.options.last().value("playerSlug"), "kiran");
    // A missing option would read as zero, so this also proves that the id was passed at all.
    EXPECT_GT(stack.options.last().value("parentId").toLongLong(), 0);

    // A stale revision does nothing.
    const int before = int(stack.screens.size());
    // One below the current revision stands for a tap made before the last change of session. The
    // learner is the valid one from above, so the revision alone decides the outcome.
    detach(requestProfessionalAssessment(screen, learnerFromJson(here),
                                         SessionScopeChanges::revision() - 1));
    test::pump(30);
    EXPECT_EQ(stack.screens.size(), before);
}

TEST_F(ParentActionsTest, ClosedDirectoryRestoresTheTenantAndConnectedOneRoutesAgain) {
    openScreen();
    int routed = 0;
    // Routing is replaced by a counter, which keeps the navigator's stack untouched and shows how
    // often the action asked for it.
    ParentActionState::of(*screen).services.bootstrapAndRoute =
        [&routed](QWidget*) -> QCoro::Task<void> {
        ++routed;
        co_return;
    };
    detach(openTenantDirectory(screen));
    test::pump(20);
    ASSERT_EQ(stack.screens.last(), "ParentTenantDirectoryScreen");
    stack.navigator->pop(false);
    test::pump(50);
    // Closing without a connection must not route again, so the parent stays on the dashboard that
    // is already open.
    EXPECT_EQ(routed, 0);

    detach(openTenantDirectory(screen));
    test::pump(20);
    // True says that a centre was connected, and then the app is routed afresh, exactly once.
    stack.navigator->pop(true);
    EXPECT_TRUE(test::waitUntil([&] { return routed == 1; }));
}

TEST_F(ParentActionsTest, AffiliationWithoutCentreUsesTheScreensFranchiseOrSaysSo) {
    openScreen();
    // No parent row id in this fixture's guardian path means the message first.
    const Json player{{"id", 5}, {"screen_name", "Zee"}, {"language", "af"}};
    detach(applyPlayerForAffiliation(screen, playerFromJson(player)));
    test::pump(30);
    // The expected result depends on whether the dashboard can name a parent. Without one the
    // action stops at the notice, and there is no screen to inspect.
    if (!screen->dashboard().resolveParentId()) {
        EXPECT_EQ(lastNotice(), "Missing parent ID. Please log in again.");
        return;
    }
    ASSERT_FALSE(stack.screens.isEmpty());
    EXPECT_EQ(stack.screens.last(), "CreateStudentScreen");
    EXPECT_EQ(stack.options.last().value("name"), "Zee");
    EXPECT_EQ(stack.options.last().value("language"), "af");
    // The player row carries no centre, so this value has to come from the fallback order tested
    // at the top.
    EXPECT_FALSE(stack.options.last().value("franchiseId").toString().isEmpty());
}

// ---- the parent's own players, the child's overview and the problem report -----------------

// A name is shown isolated; the texts read without the marks.
QStringList labelTexts(const QWidget* root) {
    // Collects hidden labels too, since findChildren does not look at visibility. U+2068 and
    // U+2069 are the Unicode isolate marks put around a name; left in, "Zee’s Tessaly" would not
    // match the plain text.
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            out << QString(label->text()).remove(QChar(0x2068)).remove(QChar(0x2069));
    return out;
}

// Presses a card by its object name and lets the action behind it start. A missing card ends this
// helper and not the test, and a disabled button ignores the click.
void clickCard(QWidget* root, const char* name) {
    auto* card = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(card) << name;
    card->click();
    test::pump(20);
}

TEST_F(ParentActionsTest, CreateEditAndAffiliateNeedTheParentsId) {
    // Not a guardian, no parent row and no parent id on the screen: nobody to act for.
    session.role = QStringLiteral("centre_admin");
    openScreen();
    // Confirms the starting point: with a parent row present the actions would go on to open their
    // screens.
    ASSERT_FALSE(screen->dashboard().parentRow());
    const Json player{{"id", 5}, {"screen_name", "Zee"}};
    // The table holds functions and not tasks, because a QCoro task starts running as soon as it
    // is created. Each action therefore starts in its own turn of the loop, after the notices are
    // cleared.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> actions{
        {"create", [this] { return openArcadePlayerCreate(screen); }},
        {"edit", [this, player] { return openArcadePlayerCreate(screen, playerFromJson(player)); }},
        {"affiliate",
         [this, player] { return applyPlayerForAffiliation(screen, playerFromJson(player)); }},
    };
    for (const auto& [name, run] : actions) {
        // All three actions give the same message. Without clearing, the second and third would
        // pass on the notice left by the first.
        ui::SnackBarHost::of(screen)->clearNotices();
        detach(run());
        test::pump(20);
        EXPECT_EQ(lastNotice(), "Missing parent ID. Please log in again.") << name;
    }
    EXPECT_TRUE(stack.screens.isEmpty());
}

TEST_F(ParentActionsTest, CreatedOrEditedPlayerReloadsTheDashboardOnlyWhenTheScreenSaysTrue) {
    openScreen();
    ASSERT_TRUE(screen->dashboard().parentRow());
    // A missing id becomes -1 and fails the next assertion, so the later comparisons never run
    // with an invented parent.
    const qint64 parentId =
        json::readInt(parentMap(*screen->dashboard().parentRow()), {"id"}).value_or(-1);
    ASSERT_GT(parentId, 0);
    const Json player{{"id", 5}, {"screen_name", "Zee"}, {"language", "af"}};
    struct Case {
        const char* name;
        std::optional<FamilyChild> player;
        // The value the screen is popped with. An empty QVariant is a page closed without an
        // answer, and it has to behave like false.
        QVariant answer;
        bool reloads;
    };
    const std::vector<Case> cases{
        {"created", std::nullopt, true, true},
        {"closed", std::nullopt, QVariant(), false},
        {"edited", playerFromJson(player), true, true},
        {"edit closed", playerFromJson(player), false, false},
    };
    for (const Case& c : cases) {
        // Loads are counted relative to this value, as opening the screen and the earlier cases
        // have already caused some.
        const int runs = screen->dashboard().dashboardRuns();
        detach(openArcadePlayerCreate(screen, c.player));
        test::pump(20);
        ASSERT_EQ(stack.screens.last(), "ArcadePlayerCreateScreen") << c.name;
        EXPECT_EQ(stack.options.last().value("parentId").toLongLong(), parentId) << c.name;
        // When a player is created there is no `player` option. The missing value reads as an
        // empty map and then as empty text.
        EXPECT_EQ(stack.options.last().value("player").toMap().value("screen_name").toString(),
                  c.player ? QStringLiteral("Zee") : QString())
            << c.name;
        stack.navigator->pop(c.answer);
        test::pump(50);
        // The exact count also catches a double reload, which a mere "greater than" would let
        // through.
        EXPECT_EQ(screen->dashboard().dashboardRuns(), runs + (c.reloads ? 1 : 0)) << c.name;
    }
}

TEST_F(ParentActionsTest, CardTargetIsRememberedOnlyForTheFoundPlayerOfALoadedFamily) {
    openScreen();
    struct Case {
        const char* name;
        // The first four flags set up the case. The last two are separate results: whether the
        // card target was stored, and whether a source for the child came back.
        bool selected;
        bool knowsKiran;
        bool failed;
        bool scopeMoved;
        bool remembered;
        bool sourceGiven;
    };
    // Just the first case stores a target. The next three still give a source, so the child can be
    // opened even though nothing is remembered, while a changed account gives neither.
    const std::vector<Case> cases{
        {"found", true, true, false, false, true, true},
        {"no selected family", false, true, false, false, false, true},
        {"player not among the family's", true, false, false, false, false, true},
        {"players failed to load", true, true, true, false, false, true},
        {"account scope moved on", true, true, false, true, false, false},
    };
    const Json kiran = learner("kiran", "Kiran");
    for (const Case& c : cases) {
        // The targets outlive a single case, so they are emptied here together with the family's
        // state; a key left from "found" would spoil the cases after it.
        family::FamilyCardTargets::resetForTests();
        family->list.clear();
        family->selected.reset();
        family->failed_ = c.failed;
        if (c.knowsKiran)
            familyKnowsKiran(c.selected);
        else if (c.selected)
            family->selected =
                family::FamilySummary{QStringLiteral("fam-1"), QStringLiteral("N"), true};
        // The scope is taken as it is now and then altered for one case, as if the account had
        // changed between the start of the action and this step.
        ParentActionScope began = ParentActionScope::of(screen->dashboard());
        if (c.scopeMoved)
            began.syncScope = QStringLiteral("an earlier account");
        const std::optional<QVariantMap> source =
            test::runTask(childSource(screen, learnerFromJson(kiran), began));
        EXPECT_EQ(source.has_value(), c.sourceGiven) << c.name;
        const QStringList keys = family::FamilyCardTargets::keysForTests();
        EXPECT_EQ(keys.size(), c.remembered ? 1 : 0) << c.name;
        if (c.remembered) {
            // The stored target is found again by kind and student slug, without the player id,
            // which is then read from the target.
            const std::optional<family::FamilyCardTarget> target =
                family::FamilyCardTargets::get(Json{{"kind", "student"}, {"studentSlug", "kiran"}});
            ASSERT_TRUE(target) << c.name;
            EXPECT_EQ(target->playerId(), "p-kiran");
            EXPECT_EQ(target->family().id, "fam-1");
        }
    }
    // A personal player that never synced has no source at all.
    EXPECT_FALSE(test::runTask(childSource(screen, playerFromJson(Json{{"id", 5}}))));
}

TEST_F(ParentActionsTest, WalletShowsTheFamilyPlayersBalancesAndIsStaleWhileTheyLoadOrFailed) {
    openScreen();
    const Json kiran = learner("kiran", "Kiran");
    // Before the family has players the values are absent and not zero, and the wallet is not
    // stale, because nothing is loading and nothing has failed.
    family::KidWalletInput w = childWalletInput(screen->dashboard(), learnerFromJson(kiran));
    EXPECT_FALSE(w.xp);
    EXPECT_FALSE(w.razurText);
    EXPECT_FALSE(w.zovu);
    EXPECT_FALSE(w.stale);

    familyKnowsKiran(true);
    w = childWalletInput(screen->dashboard(), learnerFromJson(kiran));
    EXPECT_EQ(w.xp, 120);
    EXPECT_EQ(w.razurText, "12.5");
    EXPECT_EQ(w.zovu, 4);
    EXPECT_FALSE(w.stale);
    // Loading and failure are tried one at a time, so each has to mark the wallet as stale by
    // itself.
    for (const auto& [loading, failed] : {std::pair{true, false}, std::pair{false, true}}) {
        family->loading_ = loading;
        family->failed_ = failed;
        w = childWalletInput(screen->dashboard(), learnerFromJson(kiran));
        EXPECT_TRUE(w.stale) << loading << failed;
        EXPECT_EQ(w.xp, 120); // the last values stay
    }
    // Both flags are cleared so that the overview below starts from a settled family.
    family->loading_ = family->failed_ = false;

    // On the overview the wallet follows the players without the page being rebuilt.
    family->list.clear();
    family->announce();
    detach(openUnifiedChild(screen, learnerFromJson(kiran), QString()));
    test::pump(30);
    QWidget* overview = top();
    ASSERT_EQ(overview->objectName(), "parent-child-overview");
    // Kept to compare with the widget found after the update. The same pointer means that the
    // wallet changed in place, so the page keeps its state.
    QWidget* body = overview->findChild<QWidget*>(QStringLiteral("parent-child-columns"));
    EXPECT_FALSE(labelTexts(overview).contains("120 XP"));
    familyKnowsKiran(true);
    test::pump(20);
    EXPECT_TRUE(labelTexts(overview).contains("120 XP"));
    EXPECT_EQ(overview->findChild<QWidget*>(QStringLiteral("parent-child-columns")), body);
}

TEST_F(ParentActionsTest, OverviewOfALearnerAndOfAPersonalPlayer) {
    homeTasks = {Json{{"id", "a-1"},
                      {"studentSlug", "kiran"},
                      {"status", "assigned"},
                      {"assigned_at", "2026-12-17T08:00:00Z"}}};
    openScreen();
    struct Case {
        const char* name;
        Json row;
        bool isStudent;
        QStringList texts;
        QStringList cards;
        QStringList absent;
    };
    const std::vector<Case> cases{
        {"learner",
         learner("kiran", "Kiran"),
         true,
         {"Kiran’s Tessaly", "Choose practice, explore skills and see progress", "Tessaly Shop",
          "Use confirmed Razur in Tessaly", "Edit student",
          "School grade and language · name managed in Corvanta", "Connect more Learning Worlds"},
         {"child-play-workspace", "child-play-shop", "child-edit-student", "child-connect-worlds",
          "child-home-lesson"},
         {"child-edit-player", "child-connect-player"}},
        {"personal player",
         Json{{"id", 5}, {"screen_name", "Zee"}},
         false,
         {"Zee’s Tessaly", "Your Tessaly player", "Edit player",
          "Name, avatar and learning language", "Connect a Vadevera Varuv",
          "Find a centre to support their learning"},
         {"child-play-workspace", "child-play-shop", "child-edit-player", "child-connect-player"},
         {"child-edit-student", "child-connect-worlds", "child-home-lesson"}},
    };
    // The overview is built from the kind of child: a learner gets the student and worlds cards
    // and the home lesson, a personal player gets the edit and connect cards, and both can play
    // and shop.
    for (const Case& c : cases) {
        detach(openUnifiedChild(
            screen, c.isStudent ? learnerFromJson(c.row) : playerFromJson(c.row), QString()));
        test::pump(30);
        QWidget* overview = top();
        ASSERT_EQ(overview->objectName(), "parent-child-overview") << c.name;
        const QStringList texts = labelTexts(overview);
        for (const QString& t : c.texts)
            EXPECT_TRUE(texts.contains(t)) << c.name << ": " << t.toStdString();
        for (const QString& card : c.cards)
            EXPECT_TRUE(overview->findChild<QWidget*>(card))
                << c.name << ": " << card.toStdString();
        // Hidden widgets would be found as well, so this shows that the card was not created at
        // all for this kind of child.
        for (const QString& card : c.absent)
            EXPECT_FALSE(overview->findChild<QWidget*>(card))
                << c.name << ": " << card.toStdString();
        // Returns to the dashboard, so that `top()` gives the next case its own overview.
        stack.navigator->pop();
        test::pump(30);
    }
}

// A learner's world page, once open, keeps its home lesson card current by itself: the card
// goes when the lesson is done and comes back with the next one.
TEST_F(ParentActionsTest, AnOpenWorldPageFollowsTheHomeTasks) {
    const Json assigned{{"id", "a-1"},
                        {"studentSlug", "kiran"},
                        {"status", "assigned"},
                        {"assigned_at", "2026-12-17T08:00:00Z"}};
    homeTasks = {assigned};
    openScreen();
    // The page is built directly and shown outside the navigator, so an update can reach it just
    // through the data it follows. It is a local object and goes before the dashboard it watches.
    family::LearningWorldScreen page(
        screen->view().childWorld(learnerFromJson(learner("kiran", "Kiran"))),
        components.services());
    page.resize(900, 700);
    page.show();
    test::pump(20);
    // Looks the card up afresh each time, so the check holds whether the page hides the card or
    // removes it. Visibility needs the page itself to be shown, as done above.
    const auto cardShown = [&page] {
        auto* card = page.findChild<QWidget*>(QStringLiteral("child-home-lesson"));
        return card && card->isVisible();
    };
    ASSERT_TRUE(cardShown());

    ParentDashboardController& dashboard = screen->dashboard();
    // Notes the revision before asking for the refresh and waits until it has moved on. Reading it
    // afterwards could miss a quick update and wait in vain.
    const auto reload = [&dashboard] {
        const int revision = dashboard.homeTasksRevision();
        dashboard.refreshLiveLessonState(true);
        return test::waitUntil([&] { return dashboard.homeTasksRevision() > revision; });
    };
    homeTasks = {};
    ASSERT_TRUE(reload());
    test::pump(20);
    EXPECT_FALSE(cardShown());

    homeTasks = {assigned};
    ASSERT_TRUE(reload());
    test::pump(20);
    EXPECT_TRUE(cardShown());
}

TEST_F(ParentActionsTest, EditStudentReloadsOnlyWhenSavedInTheSameAdultScope) {
    openScreen();
    detach(openUnifiedChild(screen, learnerFromJson(learner("kiran", "Kiran")), QString()));
    test::pump(30);
    QWidget* overview = top();
    struct Case {
        const char* name;
        QVariant answer;
        bool moveScope;
        bool reloads;
    };
    // The first and last case give the same answer, true. The difference is the account, which
    // changes while the editor is open.
    for (const Case& c :
         {Case{"saved", true, false, true}, Case{"closed", QVariant(), false, false},
          Case{"saved after the account changed", true, true, false}}) {
        // `scope` belongs to the fixture and is read by the dashboard. It is put back at the end
        // of the round, so a changed account does not carry over into the next case.
        const std::optional<QString> before = scope;
        const int runs = screen->dashboard().dashboardRuns();
        // The same overview serves all three cases, so it also has to keep working after a reload.
        clickCard(overview, "child-edit-student");
        ASSERT_EQ(stack.screens.last(), "StudentProfileEditScreen") << c.name;
        EXPECT_EQ(stack.options.last().value("student").toMap().value("slug"), "kiran");
        // Changed between opening and closing the editor: the action began under the old account
        // and must not reload the dashboard for the new one.
        if (c.moveScope)
            scope = QStringLiteral("[\"u-other\"]");
        stack.navigator->pop(c.answer);
        test::pump(50);
        EXPECT_EQ(screen->dashboard().dashboardRuns(), runs + (c.reloads ? 1 : 0)) << c.name;
        scope = before;
    }
}

// The editor saves the row itself; the overview hands a second edit the row as saved, never the
// one it was first built with, and shows the new name.
TEST_F(ParentActionsTest, ASecondEditPlayerStartsFromTheFirstEditsSave) {
    openScreen();
    const qint64 parentId =
        json::readInt(parentMap(*screen->dashboard().parentRow()), {"id"}).value_or(-1);
    ASSERT_GT(parentId, 0);
    // The player goes straight into the local table, and the load that follows brings it to the
    // dashboard. The overview is then built from a row with a real key.
    files.exec(QStringLiteral("INSERT INTO arcade_players (parent_id, screen_name, avatar, "
                              "school_grade, created_at) VALUES (?, 'Zee', 'assets/a.png', '3', "
                              "'2026-12-18T08:00:00')"),
               {parentId});
    test::runTask(screen->dashboard().load());
    ASSERT_EQ(screen->dashboard().arcadePlayers().size(), 1);
    detach(openUnifiedChild(screen, screen->dashboard().arcadePlayers()[0], QString()));
    test::pump(30);
    QWidget* overview = top();
    ASSERT_EQ(overview->objectName(), "parent-child-overview");

    // Reads the row most recently handed to the editor, so the same helper serves the first and
    // the second edit.
    const auto editorRow = [this] { return stack.options.last().value("player").toMap(); };
    clickCard(overview, "child-edit-player");
    ASSERT_EQ(stack.screens.last(), "ArcadePlayerCreateScreen");
    EXPECT_EQ(editorRow().value("screen_name"), "Zee");
    // Does what the editor would do while open: it changes the saved row itself and then closes
    // with true. The answer carries no new values, so the overview has to read them from the
    // table.
    files.exec(QStringLiteral("UPDATE arcade_players SET screen_name = 'Zola', avatar = "
                              "'assets/b.png', school_grade = '4' WHERE parent_id = ?"),
               {parentId});
    stack.navigator->pop(true);
    // The new heading is the sign that the reload has reached the overview. Pressing the card
    // earlier could still hand over the old row.
    ASSERT_TRUE(test::waitUntil([&] { return labelTexts(overview).contains("Zola’s Tessaly"); }));

    clickCard(overview, "child-edit-player");
    ASSERT_EQ(stack.screens.last(), "ArcadePlayerCreateScreen");
    EXPECT_EQ(editorRow().value("screen_name"), "Zola");
    EXPECT_EQ(editorRow().value("avatar"), "assets/b.png");
    EXPECT_EQ(editorRow().value("school_grade"), "4");
    stack.navigator->pop();
    test::pump(30);
    // The page is the one from the start, so both edits updated it in place and no second overview
    // was pushed.
    EXPECT_EQ(top(), overview);
}

TEST_F(ParentActionsTest, ShopOpensTheLearnersStorePageAndAPlayersStoreInKidMode) {
    openScreen();
    Json kiran = learner("kiran", "Kiran");
    kiran["learning_language"] = "Afrikaans";
    detach(launchStudentArcade(screen, learnerFromJson(kiran), QStringLiteral("store")));
    test::pump(20);
    // A learner's store is a route pushed by path, so its arguments are found in `routeArguments`
    // and not in `options`.
    ASSERT_EQ(stack.navigator->routeNames().last(), "/arcade");
    const QVariantMap args = stack.routeArguments.last().toMap();
    const arcade::ArcadeRoutePlayer player = ui::screenArgument(args, arcade::kArcadePlayer);
    EXPECT_EQ(player.slug, "kiran");
    EXPECT_EQ(player.name, "Kiran");
    // The language set on the row as `learning_language` has to survive the conversion into the
    // route's player.
    EXPECT_EQ(player.student.language, "Afrikaans");
    EXPECT_EQ(args.value("arcadeTab"), "store");
    EXPECT_FALSE(player.student.arcadeOnly);
    EXPECT_EQ(args.value("destinationOnly"), true);
    EXPECT_EQ(args.value("parentView"), true);
    // Modules are on without a configuration: the store page may ask for an assessment.
    EXPECT_NO_THROW(ui::screenArgument(args, kArcadeAssessmentRequest));
    stack.navigator->pop();
    test::pump(20);
    // A learner without a slug has no store page.
    detach(launchStudentArcade(screen, learnerFromJson(Json{{"name", "Nobody"}}),
                               QStringLiteral("store")));
    test::pump(20);
    // Just the dashboard is left, so no page was pushed for the learner without a slug.
    EXPECT_EQ(stack.navigator->depth(), 1);

    // A personal player plays in Kid Mode with the store intent; without a binding, no source.
    detach(playArcadeAs(screen, playerFromJson(Json{{"id", 5}, {"screen_name", "Zee"}}),
                        QStringLiteral("store")));
    test::pump(20);
    ASSERT_EQ(stack.screens, QStringList{"FamilyCardActionScreen"});
    EXPECT_EQ(stack.options.last().value("action"), "play");
    EXPECT_EQ(stack.options.last().value("target"), "store");
    EXPECT_EQ(stack.options.last().value("name"), "Zee");
    // The option is left out entirely, not sent empty, so the receiving screen can test for its
    // presence.
    EXPECT_FALSE(stack.options.last().contains("source"));
    stack.navigator->pop();
    test::pump(20);
    // A player whose id is not a whole number is not played.
    detach(playArcadeAs(screen, playerFromJson(Json{{"id", "5"}}), QStringLiteral("store")));
    test::pump(20);
    EXPECT_EQ(stack.screens.size(), 1);
}

TEST_F(ParentActionsTest, AccountSettingsOpensTheSheetOverTheDashboard) {
    // The sheet must not be listed among the screens that are not built yet.
    EXPECT_FALSE(app::notBuiltPushedScreens().contains(QStringLiteral("ParentSettingsSheet")));
    EXPECT_FALSE(app::notBuiltScreens().contains(QStringLiteral("ParentSettingsSheet")));
    openScreen();
    const qsizetype pushed = stack.screens.size();
    ParentHomeActions actions;
    // Fills in the home's callbacks for this screen. The check that follows makes sure the
    // settings callback was set before it is called.
    fillNavigation(*screen, actions);
    ASSERT_TRUE(actions.openSettings);
    actions.openSettings();
    test::pump(20);
    EXPECT_NE(screen->findChild<ParentSettingsSheet*>(), nullptr);
    // The sheet is a child widget of the dashboard and not a page, so the number of pushed screens
    // stays the same.
    EXPECT_EQ(stack.screens.size(), pushed);
}

TEST_F(ParentActionsTest, ProblemReportOpensWithTheTabAndThanksOnceSent) {
    openScreen();
    for (const bool sent : {false, true}) {
        // Removes what the previous round left, so the empty text expected for an unsent report is
        // a real absence of a notice.
        ui::SnackBarHost::of(screen)->clearNotices();
        detach(openParentBugReport(screen, QStringLiteral("My Team")));
        test::pump(20);
        ASSERT_EQ(stack.screens.last(), "ParentBugReportScreen");
        EXPECT_EQ(stack.options.last().value("context"), "My Team");
        // Closing without sending gives an empty answer. Just an answer of true leads to the
        // thanks.
        stack.navigator->pop(sent ? QVariant(true) : QVariant());
        test::pump(20);
        EXPECT_EQ(lastNotice(), sent ? QStringLiteral("Thanks. Your report was sent.") : QString());
    }
}

TEST(ProblemReport, BodyTrimsAndRefusesABlankDescription) {
    const Json body = notifications::problemReportBody(
        {QStringLiteral(" Home "), QStringLiteral("  The bell stays red\n")});
    // Blanks and line breaks at both ends are removed from the two fields, while blanks inside the
    // description stay.
    EXPECT_EQ(body, (Json{{"context", "Home"}, {"description", "The bell stays red"}}));
    // A description made of blanks and a line break is empty after trimming, and it throws instead
    // of producing a report without content.
    EXPECT_THROW(notifications::problemReportBody({QStringLiteral("Home"), QStringLiteral(" \n ")}),
                 TessalyException);
}

TEST(ProblemReport, PageSendsTheReportKeepsItOnFailureAndNeverLogsIt) {
    struct Post {
        QString path;
        Json body;
    };
    std::vector<Post> posts;
    // Read by the post function through a reference at each call, so one page can go through a
    // failure and then a success.
    bool fail = true;
    auto services = std::make_shared<notifications::ProblemReportServices>();
    // Path and body are taken by value and so belong to the coroutine, whatever the caller does
    // with its own copies.
    services->post = [&posts, &fail](QString path, Json body) -> QCoro::Task<void> {
        if (fail)
            throw TessalyException(QStringLiteral("gateway 503"));
        posts.push_back({path, body});
        co_return;
    };
    QStringList log;
    // Collects each debug line written during the test. The sink refers to the local list, so it
    // is taken out again at the end, before the list is destroyed.
    setDebugLogSink([&log](const QString& line) { log << line; });
    RecordingStack stack;
    stack.navigator->pushNamed(QStringLiteral("/parentDashboard"));
    QPointer<support::ParentBugReportScreen> page;
    const app::RouteHandle handle = stack.navigator->push(
        [&page, services]() -> QWidget* {
            auto* p = new support::ParentBugReportScreen(services, QStringLiteral("Home"));
            page = p;
            return p;
        },
        QStringLiteral("/problem"));
    std::optional<QVariant> result;
    // The lambda captures nothing and gets the handle and the pointer as arguments. It is a
    // temporary that is gone after this statement, whereas a coroutine keeps copies of its
    // parameters in its own frame, so they are still valid when the page closes.
    async::detach(QStringLiteral("test"),
                  [](app::RouteHandle h, std::optional<QVariant>* out) -> QCoro::Task<void> {
                      auto closed = h.result();
                      *out = co_await std::move(closed);
                  }(handle, &result));
    ASSERT_TRUE(page);
    EXPECT_TRUE(labelTexts(page).contains("You were on: Home"));

    // Nothing written: nothing sent.
    page->sendButton()->click();
    test::pump(20);
    // The page answers this itself. The post function would have thrown at this point and led to
    // the other message.
    EXPECT_EQ(page->statusText(), "Describe the problem first.");

    const QString secret = QStringLiteral("My PIN 4821 stopped working");
    page->descriptionField()->setPlainText(secret);
    page->sendButton()->click();
    test::pump(20);
    // The page must still be there after the failure, with the text in its field, so the parent
    // can try again without typing it anew.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->statusText(),
              "Couldn’t send your report. Check your connection and try again.");
    EXPECT_EQ(page->descriptionField()->toPlainText(), secret);
    EXPECT_TRUE(posts.empty());
    // The number stands in the middle of the description, so finding it in the log would mean that
    // the parent's words were written there along with the error.
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("4821"))) << log.join('\n').toStdString();

    fail = false;
    page->sendButton()->click();
    // The result arrives once the page has been popped, so this waits for the sending and the
    // closing together.
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    // One entry in spite of three presses: the blank one and the failed one recorded nothing.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/app/problem-reports");
    EXPECT_EQ(posts[0].body, (Json{{"context", "Home"}, {"description", json::toStd(secret)}}));
    // This is the same true that `openParentBugReport` takes as its cue for the thanks.
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("4821")));
    setDebugLogSink({});
}

} // namespace
} // namespace tessaly::parent
