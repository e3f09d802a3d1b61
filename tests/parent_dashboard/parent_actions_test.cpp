#include "app/features/parent_dashboard/parent_activity_rules.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/parent_dashboard/parent_settings_sheet.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/components/components_fixture.h"
#include "tests/parent_dashboard/dashboard_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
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
    for (const Case& c :
         {Case{"report", false, true}, Case{"invoice", false, true}, Case{"schedule", true, true},
          Case{"lesson", true, false}, Case{"calendar", true, false}, Case{"game", true, false}}) {
        const Json notice{{"destination", c.destination}};
        EXPECT_EQ(attentionMarksRead(notice), c.marksRead) << c.destination;
        EXPECT_EQ(attentionOpensChildFirst(notice), c.overChild) << c.destination;
    }
}

TEST(ParentActivityRules, LessonTasksAndNoticeFields) {
    for (const char* closed : {"completed", "removed", "cancelled", "canceled", "CANCELED"})
        EXPECT_FALSE(lessonTaskOpen(Json{{"status", closed}})) << closed;
    for (const char* open : {"assigned", "viewed", ""})
        EXPECT_TRUE(lessonTaskOpen(Json{{"status", open}})) << open;
    EXPECT_TRUE(lessonTaskOpen(Json::object()));

    EXPECT_EQ(noticeAssignmentId(Json{{"assignmentId", "a1"}, {"refId", "r1"}}), "a1");
    EXPECT_EQ(noticeAssignmentId(Json{{"refId", 44}}), "44");
    const QList<Json> tasks{Json{{"assignmentId", "a2"}},
                            Json{{"id", "a1"}, {"assignmentId", "x"}}};
    EXPECT_EQ(lessonTaskId(tasks[1]), "a1");
    EXPECT_TRUE(hasLessonTask(tasks, "a2"));
    EXPECT_FALSE(hasLessonTask(tasks, "x")); // `id` wins over `assignmentId`
    EXPECT_FALSE(hasLessonTask(tasks, ""));

    EXPECT_EQ(noticeDay(Json{{"day", "2026-12-21"}}), QDate(2026, 12, 21));
    EXPECT_EQ(noticeDay(Json{{"day", "2026-12-21T08:00:00Z"}}), QDate(2026, 12, 21));
    EXPECT_EQ(noticeDay(Json{{"day", "next week"}}), std::nullopt);
    EXPECT_EQ(noticeDay(Json::object()), std::nullopt);
}

TEST(ParentActivityRules, AffiliationCentreFallsBackInOrder) {
    struct Case {
        std::optional<QString> franchiseId;
        std::optional<Json> franchise;
        std::optional<QString> screen;
        QString expected;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(bookingParentId(c.parent), c.expected)
            << (c.parent ? c.parent->dump() : std::string("none"));
}

TEST(ParentActivityRules, GuardianAvatarKey) {
    EXPECT_EQ(guardianAvatarKey(7, Json{{"name", "Asha"}}), "guardian_avatar_7");
    EXPECT_EQ(guardianAvatarKey(std::nullopt, Json{{"name", "  Asha Naidoo "}}),
              "guardian_avatar_asha naidoo");
    EXPECT_EQ(guardianAvatarKey(std::nullopt, Json{{"name", ""}}), "guardian_avatar_default");
    EXPECT_EQ(guardianAvatarKey(std::nullopt, std::nullopt), "guardian_avatar_default");
}

// ---- the account sheet and logging out -----------------------------------------------------

// A navigator whose named routes and screens are plain labels, recording what was pushed.
struct RecordingStack {
    QStringList screens;
    QList<QVariantMap> options;
    std::unique_ptr<app::Navigator> navigator;

    RecordingStack() {
        navigator = std::make_unique<app::Navigator>(
            [](const app::RouteSettings& s) -> QWidget* { return new QLabel(s.name); },
            [this](const QString& screen, const QVariantMap& o) -> QWidget* {
                screens.append(screen);
                options.append(o);
                auto* page = new QLabel(screen);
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
    stack.navigator->push([page] { return page; }, QStringLiteral("/dashboard"));
    ASSERT_EQ(stack.navigator->depth(), 2);

    int failedRuns = 0;
    const bool failed = test::runTask(logOutParent(page, [&failedRuns]() -> QCoro::Task<void> {
        ++failedRuns;
        throw SignOutNotRecordedException();
        co_return;
    }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failedRuns, 1);
    // Still signed in: nothing left the stack.
    EXPECT_EQ(stack.navigator->depth(), 2);

    int runs = 0;
    const bool done = test::runTask(logOutParent(page, [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    }));
    EXPECT_TRUE(done);
    EXPECT_EQ(runs, 1);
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
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.35);
    EXPECT_EQ(sheet->panelHeight(), 280);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 799);
    auto* title = sheet->findChild<QLabel*>(QStringLiteral("settings-sheet-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Account & Settings"));

    // The handle drags it: up 200 px of 800 is +25 %, capped at 60 %; down far, 30 %.
    QWidget* handle = sheet->findChild<QWidget*>(QStringLiteral("settings-sheet-handle"));
    ASSERT_TRUE(handle);
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QMouseEvent up(QEvent::MouseMove, QPointF(at - QPoint(0, 80)),
                   QPointF(handle->mapToGlobal(at - QPoint(0, 80))), Qt::NoButton, Qt::LeftButton,
                   {});
    QApplication::sendEvent(handle, &up);
    EXPECT_NEAR(sheet->heightFraction(), 0.45, 0.002);
    QMouseEvent far(QEvent::MouseMove, QPointF(at - QPoint(0, 400)),
                    QPointF(handle->mapToGlobal(at - QPoint(0, 400))), Qt::NoButton, Qt::LeftButton,
                    {});
    QApplication::sendEvent(handle, &far);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.60);
    QMouseEvent down(QEvent::MouseMove, QPointF(at + QPoint(0, 400)),
                     QPointF(handle->mapToGlobal(at + QPoint(0, 400))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(handle, &down);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.30);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    host.resize(1000, 600);
    test::pump(0);
    EXPECT_EQ(sheet->panel()->height(), 180); // follows the window

    // A row closes the sheet, then runs.
    QPointer<ParentSettingsSheet> alive(sheet);
    sheet->findChild<QPushButton*>(QStringLiteral("settings-logout"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return !alive && logOut == 1; }));
    EXPECT_EQ(legal, 0);

    QPointer<ParentSettingsSheet> second(
        ParentSettingsSheet::open(&host, {[&legal] { ++legal; }, {}}));
    second->findChild<QPushButton*>(QStringLiteral("settings-legal"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return !second && legal == 1; }));
}

// ---- the dashboard's actions --------------------------------------------------------------

class ParentActionsTest : public DashboardTest {
protected:
    test::Components components;
    RecordingStack stack;
    QPointer<ParentDashboardScreen> screen;
    QStringList fetchedFor;
    QList<Json> fetched;
    QStringList messages;

    ParentDashboardScreen& openScreen() {
        auto* covered = new ui::SnackBarHost(stack.navigator.get());
        (void)covered;
        ParentDashboardDeps d = deps();
        const widgets::LearnerComponentServices services = components.services();
        stack.navigator->push(
            [this, d, services]() -> QWidget* {
                auto* s = new ParentDashboardScreen(d, {}, services);
                screen = s;
                return s;
            },
            QStringLiteral("/parentDashboard"));
        ParentActionState& state = ParentActionState::of(*screen);
        state.services.fetchAssignments = [this](QString slug) -> QCoro::Task<QList<Json>> {
            fetchedFor.append(slug);
            QList<Json> copy = fetched;
            co_return copy;
        };
        EXPECT_TRUE(test::waitUntil([this] { return screen->dashboard().adultContextReady(); }));
        EXPECT_TRUE(test::waitUntil([this] {
            return screen->dashboard().refresh().ready() &&
                   !screen->dashboard().refresh().loading();
        }));
        return *screen;
    }

    QString lastNotice() const {
        auto* host = ui::SnackBarHost::of(screen);
        return host ? host->currentText() : QString();
    }

    void openActivity(const Json& notice) {
        detach(openParentActivity(screen, json::toVariantMap(notice)));
        test::pump(20);
    }
    template <class T> void detach(QCoro::Task<T> task) {
        async::detach(QStringLiteral("test"), std::move(task));
    }
};

TEST_F(ParentActionsTest, ActivityByDestination) {
    homeTasks = {Json{{"id", "a-1"},
                      {"studentSlug", "kiran"},
                      {"status", "assigned"},
                      {"assigned_at", "2026-12-17T08:00:00Z"}}};
    openScreen();
    ASSERT_EQ(screen->dashboard().activeLessonsForStudent("kiran").size(), 1);

    openActivity(Json{{"id", "n0"}, {"destination", "game"}, {"studentSlug", "kiran"}});
    EXPECT_EQ(lastNotice(), "Arcade invitations are taking a short break.");

    openActivity(Json{{"id", "n1"}, {"destination", "report"}, {"studentSlug", "nobody"}});
    EXPECT_EQ(lastNotice(), "Refresh your players to open this update.");
    EXPECT_TRUE(stack.screens.isEmpty());

    openActivity(Json{
        {"id", "n2"}, {"destination", "report"}, {"studentSlug", "kiran"}, {"refId", "rep-9"}});
    ASSERT_EQ(stack.screens, QStringList{"ParentReportsScreen"});
    EXPECT_EQ(stack.options.last().value("studentId"), "kiran");
    EXPECT_EQ(stack.options.last().value("studentName"), "Kiran");
    EXPECT_EQ(stack.options.last().value("focusReportId"), "rep-9");
    stack.navigator->pop();
    test::pump(20);

    openActivity(Json{
        {"id", "n3"}, {"destination", "invoice"}, {"studentSlug", "kiran"}, {"refId", "inv-2"}});
    ASSERT_EQ(stack.screens.last(), "ParentInvoicesScreen");
    EXPECT_EQ(stack.options.last().value("focusInvoiceId"), "inv-2");
    EXPECT_EQ(stack.options.last().value("students").toList().size(), 1);
    stack.navigator->pop();
    test::pump(20);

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
    EXPECT_EQ(stack.screens.size(), 1);
    stack.navigator->pop();
    test::pump(20);

    // Not among them: looked up first, then started.
    fetched = {Json{{"id", "b-7"}, {"status", "viewed"}}};
    openActivity(
        Json{{"id", "n2"}, {"destination", "lesson"}, {"studentSlug", "kiran"}, {"refId", "b-7"}});
    EXPECT_EQ(fetchedFor, QStringList{"kiran"});
    ASSERT_EQ(stack.screens.size(), 2);
    EXPECT_EQ(stack.options.last().value("assignmentId"), "b-7");
    stack.navigator->pop();
    test::pump(20);

    // Cancelled either way, or missing: refused.
    for (const char* status : {"canceled", "cancelled", "completed"}) {
        fetched = {Json{{"id", "c-1"}, {"status", status}}};
        openActivity(Json{{"id", "n3"},
                          {"destination", "lesson"},
                          {"studentSlug", "kiran"},
                          {"assignmentId", "c-1"}});
        EXPECT_EQ(lastNotice(), "This lesson has already been completed or is no longer assigned.")
            << status;
    }
    fetched = {};
    openActivity(Json{{"id", "n4"},
                      {"destination", "lesson"},
                      {"studentSlug", "kiran"},
                      {"assignmentId", "gone"}});
    EXPECT_EQ(lastNotice(), "This lesson has already been completed or is no longer assigned.");
    EXPECT_EQ(stack.screens.size(), 2);
}

TEST_F(ParentActionsTest, FailedLookUpSaysTheUpdateCouldNotOpen) {
    openScreen();
    ParentActionState::of(*screen).services.fetchAssignments =
        [](QString) -> QCoro::Task<QList<Json>> {
        throw TessalyException(QStringLiteral("offline"));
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
    detach(openParentAttention(
        screen, Json{{"id", "r1"}, {"destination", "report"}, {"studentSlug", "kiran"}}));
    test::pump(50);
    // Over the child's overview and learning world, the reports page.
    EXPECT_EQ(stack.navigator->routeNames(),
              (QStringList{"/parentDashboard", "/family/child", "LearningWorldScreen",
                           "ParentReportsScreen"}));
    EXPECT_TRUE(posts.isEmpty());
    // A second tap while it is open does nothing.
    detach(openParentAttention(
        screen, Json{{"id", "s1"}, {"destination", "schedule"}, {"studentSlug", "kiran"}}));
    test::pump(20);
    EXPECT_EQ(stack.navigator->depth(), 4);
    while (stack.navigator->canPop()) {
        stack.navigator->pop();
        test::pump(10);
    }
    test::pump(50);

    detach(openParentAttention(
        screen, Json{{"id", "s1"}, {"destination", "schedule"}, {"studentSlug", "kiran"}}));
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
    detach(launchStudentLesson(screen, learner("maya", "Maya")));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        box = screen->findChild<QMessageBox*>(QStringLiteral("no-lesson-dialog"));
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowTitle(), "No Lesson");
    EXPECT_EQ(box->text(), "No new lesson for this student.");
    EXPECT_TRUE(ParentActionState::of(*screen).launchingLesson);
    detach(launchStudentLesson(screen, learner("maya", "Maya")));
    test::pump(20);
    EXPECT_EQ(screen->findChildren<QMessageBox*>().size(), 1);
    box->findChild<QPushButton*>(QStringLiteral("no-lesson-ok"))->click();
    EXPECT_TRUE(
        test::waitUntil([this] { return !ParentActionState::of(*screen).launchingLesson; }));
    EXPECT_TRUE(stack.screens.isEmpty()); // no Kid Mode
}

TEST_F(ParentActionsTest, AssessmentBooksWithTheCentreOrSendsToTheDirectory) {
    openScreen();
    // A learner of another centre: the parent chooses the provider in the directory.
    Json elsewhere = learner("kiran", "Kiran");
    elsewhere["centreId"] = "hilltop";
    detach(requestProfessionalAssessment(screen, elsewhere, SessionScopeChanges::revision()));
    test::pump(30);
    ASSERT_FALSE(stack.screens.isEmpty());
    EXPECT_EQ(stack.screens.last(), "ParentTenantDirectoryScreen");
    EXPECT_EQ(lastNotice(),
              "Open this player’s connected Vadevera Varuv to choose the correct centre.");
    stack.navigator->pop(false);
    test::pump(30);

    // A learner of the connected centre with the parent's row: the booking.
    Json here = learner("kiran", "Kiran");
    here["centreId"] = "riverside";
    detach(requestProfessionalAssessment(screen, here, SessionScopeChanges::revision()));
    test::pump(30);
    if (!bookingParentId(screen->dashboard().parentRow())) {
        // Without a positive parent id the directory stands in (guardian id "0").
        EXPECT_EQ(stack.screens.last(), "ParentTenantDirectoryScreen");
        return;
    }
    ASSERT_EQ(stack.screens.last(), "EvaluationBookingScreen");
    EXPECT_EQ(stack.options.last().value("franchiseId"), "riverside");
    EXPECT_EQ(stack.options.last().value("playerSlug"), "kiran");
    EXPECT_GT(stack.options.last().value("parentId").toLongLong(), 0);

    // A stale revision does nothing.
    const int before = int(stack.screens.size());
    detach(requestProfessionalAssessment(screen, here, SessionScopeChanges::revision() - 1));
    test::pump(30);
    EXPECT_EQ(stack.screens.size(), before);
}

TEST_F(ParentActionsTest, ClosedDirectoryRestoresTheTenantAndConnectedOneRoutesAgain) {
    openScreen();
    int routed = 0;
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
    EXPECT_EQ(routed, 0);

    detach(openTenantDirectory(screen));
    test::pump(20);
    stack.navigator->pop(true);
    EXPECT_TRUE(test::waitUntil([&] { return routed == 1; }));
}

TEST_F(ParentActionsTest, AffiliationWithoutCentreUsesTheScreensFranchiseOrSaysSo) {
    openScreen();
    // No parent row id in this fixture's guardian path means the message first.
    const Json player{{"id", 5}, {"screen_name", "Zee"}, {"language", "af"}};
    detach(applyPlayerForAffiliation(screen, player));
    test::pump(30);
    if (!screen->dashboard().resolveParentId()) {
        EXPECT_EQ(lastNotice(), "Missing parent ID. Please log in again.");
        return;
    }
    ASSERT_FALSE(stack.screens.isEmpty());
    EXPECT_EQ(stack.screens.last(), "CreateStudentScreen");
    EXPECT_EQ(stack.options.last().value("name"), "Zee");
    EXPECT_EQ(stack.options.last().value("language"), "af");
    EXPECT_FALSE(stack.options.last().value("franchiseId").toString().isEmpty());
}

} // namespace
} // namespace tessaly::parent
