// The dashboard's launches, crew actions, quick runs, speed entry, journey boxes, avatar values,
// identity lines and the ticket station's saves, against recording routes, the real database
// file and outbox and the fake gateway.

#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/core/utf8_text.h"
#include "app/features/affiliated/institution_dashboard/services/centre_dashboard_services.h"
#include "app/features/family_school_records/school_paths.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/onboarding/dashboard_tours.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/roster/centre_roster_repository.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_identity.h"
#include "app/screens/student_dashboard/student_dashboard_quick_runs.h"
#include "app/screens/student_dashboard/student_dashboard_saves.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/ui/navigator.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/edit_student_avatar_dialog.h"
#include "tests/student_dashboard/dashboard_fixture.h"
#include "tests/support/widget_harness.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace tessaly;
using namespace tessaly::screens;
using student_dashboard::StudentDashboardState;
using test::runTask;
using test::waitUntil;

namespace {

// Shows a StudentDashboard inside a real Navigator whose two callbacks record what was asked for
// and return blank pages. A test calls open(), triggers an action, then checks pushes, the
// learner's row, the outbox or the gateway's calls. A blank page never closes itself, so the test
// calls nav->pop(), with the result a real page would hand back where the action waits for one.
class Actions : public test::DashboardFixture {
protected:
    struct Push {
        QString route; // a route, or the screen's name for a page pushed by name
        QVariantMap arguments;
    };

    void SetUp() override {
        DashboardFixture::SetUp();
        controllers = std::make_shared<student_dashboard::StudentDashboardControllers>(services);
        screenServices = std::make_shared<StudentDashboardScreenServices>();
        screenServices->controllers = controllers;
        screenServices->store =
            std::make_shared<student_dashboard::StandardStudentDashboardStore>(db());
        screenServices->centreStories = stories;
        screenServices->assetKeys = []() -> QCoro::Task<QStringList> { co_return QStringList(); };
        screenServices->settings = settings;
        // A fixed time makes derived values predictable: the lesson's session id is this moment in
        // milliseconds, and a lesson sent home carries the day 2024-05-06.
        screenServices->now = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 30)); };
        auto centre = std::make_shared<institution::CentreDashboardServices>();
        centre->makeFacade = [this] { return makeFacade(); };
        screenServices->centreDashboard = centre;
        screenServices->centreEvaluations =
            [this](QWidget*, QString name, QString slug) -> QCoro::Task<std::optional<bool>> {
            // Notes who was asked about as "name|slug" and answers with evaluationAnswer as it
            // stands at that moment. Its initial empty value plays a dialog closed without
            // pressing the button.
            evaluationsAsked << name + u'|' + slug;
            co_return evaluationAnswer;
        };
        // Named routes come through the first callback and screens pushed by name through the
        // second. Both append to the same list, so pushes keeps the order across the two kinds.
        auto* navigator = new app::Navigator(
            [this](const app::RouteSettings& r) -> QWidget* {
                pushes.append({r.name, r.arguments.toMap()});
                return new QWidget;
            },
            [this](const QString& screen, const QVariantMap& options) -> QWidget* {
                pushes.append({screen, options});
                return new QWidget;
            });
        nav = navigator;
        harness = std::make_unique<test::WidgetHarness>(navigator, QSize(1280, 800));
        // Leaves a page at the bottom of the stack, so that a dashboard is always opened over
        // another page and can be popped again.
        nav->push([] { return new QWidget; }, s("opener"));
    }
    void TearDown() override {
        // The harness is destroyed before the base TearDown because the screens it shows work on
        // the base fixture's database, outbox and gateway.
        harness.reset();
        DashboardFixture::TearDown();
    }

    // Builds a new facade at each call from real repositories and clients that share this
    // fixture's database and outbox and take their addresses from the fake gateway. The session
    // ids c1 and t1 match the centre and tenant used in the sending tests.
    std::unique_ptr<institution::InstitutionDashboardFacade> makeFacade() {
        roster::CentreRosterOptions o;
        o.database = &db();
        o.session = [] { return std::optional<AppSession>(); };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        o.preferences = [this]() -> Preferences& { return *prefs; };
        api::ApiClient::Options a;
        a.config = gateway.config();
        a.links = links;
        api::GatewayClient::Options g;
        g.config = gateway.config();
        g.links = links;
        institution::InstitutionDashboardFacade::Deps d;
        d.backend = gateway.config();
        d.links = links;
        d.database = &db();
        d.roster = std::make_shared<roster::CentreRosterRepository>(o);
        d.outbox = outbox.get();
        // This is 12:53:20 UTC on 2024-05-06, the same date as the screen's fixed now.
        d.clockMs = [] { return qint64(1'715'000'000'000); };
        d.contract = std::make_shared<contract::TessalyApiClient>(
            std::make_shared<api::ApiClient>(gateway.config().gatewayOrigin(), a));
        d.cloudInitialised = [] { return false; };
        d.sessionIds = [] { return session::FranchiseSessionIds{s("c1"), s("t1")}; };
        // The lambda holds its own share of prefs, so the preferences live as long as the
        // repository can ask for them.
        d.guardians = std::make_shared<repositories::GatewayParentRepository>(
            repositories::GatewayParentRepository::Deps{
                std::make_shared<api::GatewayClient>(g), &tenants, bearer,
                [p = prefs]() -> Preferences& { return *p; }});
        d.clearLocalSession = []() -> QCoro::Task<void> { co_return; };
        return std::make_unique<institution::InstitutionDashboardFacade>(d);
    }

    // Opens the dashboard and returns once its start loads have settled, so a test begins from a
    // quiet screen. The pointer is set inside the page builder and used right after push(), which
    // relies on the builder having run by then.
    StudentDashboard* open(const QVariantMap& data, bool fromCentre = false) {
        StudentDashboard* screen = nullptr;
        nav->push(
            [&] {
                screen = new StudentDashboard(screenServices, data, fromCentre);
                return screen;
            },
            s("StudentDashboard"));
        // Registers the controller with the base fixture through a shared pointer, so it is still
        // reachable there after its screen has been popped.
        tracked.push_back(screen->controller().shared_from_this());
        // The outcome of this wait is not checked: after five seconds the helper goes on even if
        // the cloud refresh is still pending.
        waitUntil([&] { return !screen->controller().cloudRefreshPending(); }, 5000);
        runTask(screen->controller().startLoadsSettled());
        return screen;
    }
    QStringList routes() const {
        QStringList out;
        for (const Push& p : pushes)
            out << p.route;
        return out;
    }
    // Searches from the newest push backwards, so a route opened twice gives the later arguments.
    // The result is empty when the route was never pushed; callers check routes() first or rely on
    // the push having just happened before they dereference it.
    std::optional<Push> last(const QString& route) const {
        for (auto it = pushes.crbegin(); it != pushes.crend(); ++it)
            if (it->route == route)
                return *it;
        return std::nullopt;
    }
    // Reads the JSON copy of the settings, which is kept apart from the learner's row and uses
    // other key names, such as testedReadingSpeed for the column tested_reading_speed. A learner
    // without a copy gives an empty map.
    QVariantMap settingsCopy(const QString& slug = s("ana")) {
        const auto rows = tmp.rows(
            QStringLiteral("SELECT json FROM student_settings WHERE student_slug = ?"), {slug});
        return rows.isEmpty() ? QVariantMap()
                              : db::variantMapFromJson(Json::parse(
                                    rows.first().value("json").toString().toStdString()));
    }

    std::shared_ptr<student_dashboard::StudentDashboardControllers> controllers;
    std::shared_ptr<StudentDashboardScreenServices> screenServices;
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    // Takes the raw pointer from prefs, so it must stay declared after prefs: members are
    // initialised in order of declaration.
    session::ActiveTenantStore tenants{prefs.get()};
    app::Navigator* nav = nullptr;
    std::unique_ptr<test::WidgetHarness> harness;
    QList<Push> pushes;
    QStringList evaluationsAsked;
    std::optional<bool> evaluationAnswer;
};

const QVariantMap kActionsAna{{"slug", "ana"}, {"name", "Ana"}, {"franchise_id", "c1"}};

} // namespace

TEST(LessonOverrides, AreBuiltFromTheSavedLearnerMap) {
    // In the sections case the stored list is ticket, eyes and the result is eye_kinetics, ticket.
    // That covers two rules at once: the short name eyes becomes eye_kinetics, and the order is
    // the lesson's, not the stored one.
    struct Case {
        const char* name;
        QVariantMap row;
        std::optional<QString> picked;
        QVariant sections; // invalid: no key
        // Needed beside sections because an invalid QVariant there can stand for two results: no
        // key at all, or, when this is true, a key that is present without a value.
        bool hasSections;
        int ticketSelected;
        qint64 ticketSpeed;
        QString group;
    } cases[] = {
        {"no sections, no key; absent choice 0", {}, std::nullopt, {}, false, 0, 2000, "1"},
        {"invalid sections: the key with no value",
         {{"online_lesson_sections", "not json"}},
         std::nullopt,
         QVariant(),
         true,
         0,
         2000,
         "1"},
        {"a list naming nothing known: no value",
         {{"online_lesson_sections", R"(["nope"])"}},
         std::nullopt,
         QVariant(),
         true,
         0,
         2000,
         "1"},
        {"sections in lesson order; Yes with a space",
         {{"online_lesson_sections", R"(["ticket","eyes"])"}, {"online_ticket_selected", "Yes "}},
         std::nullopt,
         QStringList{"eye_kinetics", "ticket"},
         true,
         1,
         2000,
         "1"},
        {"the number 2 is chosen",
         {{"online_ticket_selected", 2}},
         std::nullopt,
         {},
         false,
         1,
         2000,
         "1"},
        {"no is not", {{"online_ticket_selected", "no"}}, std::nullopt, {}, false, 0, 2000, "1"},
        {"1500.9 ms is 1500; the picked group first",
         {{"online_ticket_speed", "1500.9"}, {"online_ticket_group", "2"}},
         QStringLiteral("4"),
         {},
         false,
         0,
         1500,
         "4"},
        {"the state's group without a pick",
         {{"online_ticket_group", "3"}},
         std::nullopt,
         {},
         false,
         0,
         2000,
         "3"},
    };
    for (const Case& c : cases) {
        // The common values go in after the case's own columns, so a case cannot set its own slug,
        // level or tested speed.
        QVariantMap row = c.row;
        row.insert("slug", "ana");
        row.insert("online_level", "2");
        row.insert("tested_reading_speed", 140);
        const StudentDashboardState state = StudentDashboardState::fromStudent(row);
        const QVariantMap o = StudentDashboard::lessonOverrides(state, c.picked);
        EXPECT_EQ(o.contains("lessonSections"), c.hasSections) << c.name;
        if (c.hasSections) {
            EXPECT_EQ(o.value("lessonSections").isValid(), c.sections.isValid()) << c.name;
            EXPECT_EQ(o.value("lessonSections").toStringList(), c.sections.toStringList())
                << c.name;
        }
        EXPECT_EQ(o.value("ticketSelected"), QVariant(c.ticketSelected)) << c.name;
        EXPECT_EQ(o.value("ticketSpeedMs").toLongLong(), c.ticketSpeed) << c.name;
        EXPECT_EQ(o.value("ticketGroup").toString(), c.group) << c.name;
        EXPECT_EQ(o.value("level").toString(), "2") << c.name;
        EXPECT_EQ(o.value("tested_speed").toInt(), 140) << c.name;
        EXPECT_TRUE(o.contains("percep_spelling") && !o.value("percep_spelling").isValid())
            << c.name << ": an absent entry is present with no value";
        // Fifteen entries are always there and lessonSections is the optional sixteenth. Adding or
        // dropping an override means changing this number.
        EXPECT_EQ(o.size(), 15 + (c.hasSections ? 1 : 0)) << c.name;
    }
}

// The number is taken from inside the text, so "Grade 3" gives 3, and an R gives 0. Because 0 is a
// real grade, a learner without a usable grade gets 1 instead. An empty school_grade falls back to
// the grade column, where "Gr 7" gives 7.
TEST(EvaluationGrades, GradeRIsZeroAndNoGradeIsOne) {
    const struct {
        QVariantMap student;
        int grade;
    } cases[] = {
        {{{"school_grade", "Grade 3"}}, 3},
        {{{"school_grade", "R"}}, 0},
        {{{"school_grade", "Grade R"}}, 0},
        {{}, 1},
        {{{"school_grade", ""}, {"grade", "Gr 7"}}, 7},
        {{{"school_grade", "none"}}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudentDashboard::evaluationGrade(tessaly::db::LearnerRow::fromRow(c.student)),
                  c.grade)
            << c.student.value("school_grade").toString().toStdString();
}

TEST(SchoolRecords, TheStaffPathEncodesTheSlug) {
    EXPECT_EQ(family::schoolStaffPath("ana"), "/students/ana/school-records-v1");
    // The slash has to become %2F, or the slug would spread over two path segments and name a
    // different resource.
    EXPECT_EQ(family::schoolStaffPath("a b/c"), "/students/a%20b%2Fc/school-records-v1");
    // No slug may climb out of the learner's own records.
    for (const char* slug : {"", ".", ".."})
        EXPECT_THROW(family::schoolStaffPath(QString::fromLatin1(slug)),
                     api::InvalidRequestException)
            << slug;
}

TEST_F(Actions, PlayOpensOneLessonAndStoresTheTestedSpeedItReturns) {
    addLearnerRow("ana", {{"online_level", "2"}, {"online_ticket_selected", 1}});
    StudentDashboard* screen = open(kActionsAna);
    // A group picked on the screen but not yet saved must win over the stored one, so the
    // overrides checked below carry 5.
    screen->setPickedTicketGroup(QStringLiteral("5"));
    screen->play();
    // The second press comes before the event loop has run, so the launch has to be marked as
    // begun within the first call and not when the route opens.
    screen->play();
    EXPECT_TRUE(screen->launching());
    ASSERT_TRUE(waitUntil([&] { return routes().contains("/play"); }));
    // The extra time gives a second lesson the chance to appear; counting at once could pass too
    // early.
    test::pump(100);
    EXPECT_EQ(routes().count("/play"), 1) << "two quick presses open one lesson";
    const Push hub = *last("/play");
    EXPECT_EQ(hub.arguments.value("studentId").toString(), "ana");
    EXPECT_EQ(hub.arguments.value("sessionId").toString(),
              QString::number(screenServices->now().toMSecsSinceEpoch()));
    EXPECT_FALSE(hub.arguments.value("isDoAtHome").toBool());
    const QVariantMap overrides = hub.arguments.value("lessonOverrides").toMap();
    EXPECT_EQ(overrides.value("level").toString(), "2");
    EXPECT_EQ(overrides.value("ticketGroup").toString(), "5");
    EXPECT_EQ(overrides.value("ticketSelected").toInt(), 1);
    EXPECT_EQ(row().value("online_level").toString(), "2") << "the quick save came first";

    // While the lesson runs the exit flow waits.
    screen->requestExit();
    test::pump(50);
    EXPECT_FALSE(screen->exitInProgress());

    // Popping with a result plays a lesson that measured 133 words a minute. The speed must reach
    // both the learner's row and the JSON copy. The row has a wait of its own, since the end of
    // the launch alone does not show that the save is done.
    nav->pop(QVariantMap{{"testedWpm", 133}});
    ASSERT_TRUE(waitUntil([&] { return !screen->launching(); }));
    ASSERT_TRUE(waitUntil([&] { return row().value("tested_reading_speed").toInt() == 133; }));
    EXPECT_EQ(settingsCopy().value("testedReadingSpeed").toInt(), 133);
}

// Runs the whole path from the screen to the gateway and the local table for three sources of the
// guardian: the learner's row, the gateway's guardian list, or none. The list is searched by slug,
// so g-list is found through ana in its studentSlugs.
TEST_F(Actions, SendingHomeAssignsTheLessonAndRecordsTheHomeRow) {
    gateway.setProfile(Json{{"tenantId", "t1"}, {"centreId", "c1"}});
    struct Case {
        const char* name;
        QVariantMap columns;
        Json guardians;
        QString guardian; // what the assignment carries; empty: none
    } cases[] = {
        {"the row's own guardian", {{"guardian_slug", "g-row"}}, Json::array(), "g-row"},
        {"found in the guardian list",
         {},
         Json::array({{{"guardianId", "g-list"}, {"studentSlugs", Json::array({"ana"})}}}),
         "g-list"},
        {"nobody: sent without one", {}, Json::array(), ""},
    };
    for (const Case& c : cases) {
        // Each case starts with a new learner row because the guardian column differs between
        // them, and with no recorded gateway calls because exactly one is expected later.
        tmp.exec(QStringLiteral("DELETE FROM students"));
        addLearnerRow("ana", c.columns);
        gateway.setGuardians(c.guardians);
        gateway.clear();
        // An earlier open home lesson of the learner.
        tmp.exec(QStringLiteral("INSERT INTO catchup_requests (franchise_id, day, slot, "
                                "student_slug, target, status, is_do_at_home) VALUES "
                                "('c1', '2024-05-01', 'Online', 'ana', 'home', 'assigned', 1)"));
        StudentDashboard* screen = open(kActionsAna, true);
        // The new level is set on the screen only. Finding 3 both in the row and in the snapshot
        // sent shows that the save comes first and that the assignment is built from the new
        // values.
        screen->controller().setLevel("3");
        screen->markOnlineStudent();
        // The notice marks the end of the whole flow, so the request and the local rows can be
        // checked without further waits.
        ASSERT_TRUE(waitUntil([&] { return !screen->lastNotice().isEmpty(); }, 15000)) << c.name;
        EXPECT_EQ(screen->lastNotice(), "Lesson sent to home") << c.name;
        EXPECT_EQ(row().value("online_level").toString(), "3") << c.name << ": saved first";
        const auto sent = gateway.callsTo(test::FakeGateway::kCatchups);
        ASSERT_EQ(sent.size(), 1) << c.name;
        const Json& body = sent.first().body;
        // An absent guardianId reads as an empty string here, so the case without a guardian
        // expects an empty value and no error from the gateway.
        EXPECT_EQ(body.value("guardianId", std::string()), c.guardian.toStdString()) << c.name;
        EXPECT_EQ(body["title"], "Online lesson") << c.name;
        EXPECT_EQ(body["slot"], "Online") << c.name;
        EXPECT_EQ(body["day"], "2024-05-06") << c.name;
        EXPECT_EQ(body["payload"]["source"], "online_lesson") << c.name;
        EXPECT_EQ(body["payload"]["lessonSettingsSnapshot"]["online_level"], "3") << c.name;
        const auto rows = tmp.rows(QStringLiteral(
            "SELECT day, status, target, is_do_at_home, assigned_to_parent FROM catchup_requests "
            "WHERE student_slug = 'ana' ORDER BY day"));
        // Sorting by day puts the lesson of 2024-05-01 first and today's second. The old one is
        // kept but marked overridden, so one open home lesson remains for the learner.
        ASSERT_EQ(rows.size(), 2) << c.name;
        EXPECT_EQ(rows[0].value("status").toString(), "overridden") << c.name;
        EXPECT_EQ(rows[1].value("day").toString(), "2024-05-06") << c.name;
        EXPECT_EQ(rows[1].value("status").toString(), "assigned") << c.name;
        EXPECT_EQ(rows[1].value("target").toString(), "home") << c.name;
        EXPECT_EQ(rows[1].value("assigned_to_parent").toInt(), 1) << c.name;
        nav->pop();
        // The next case expects exactly two rows again, so this case's requests are removed.
        tmp.exec(QStringLiteral("DELETE FROM catchup_requests"));
    }
}

TEST_F(Actions, SendingHomeShowsTheRefusalOrWhatIsMissing) {
    addLearnerRow("ana");
    // One queued answer replaces the gateway's usual one for the next assignment. Its error text
    // must reach the user word for word, and since the gateway refused, no home row may be written
    // locally.
    gateway.queue(test::FakeGateway::kCatchups,
                  test::FakeResponse::json(400, Json{{"error", "No guardian linked to student."}}));
    StudentDashboard* screen = open(kActionsAna, true);
    screen->markOnlineStudent();
    ASSERT_TRUE(waitUntil([&] { return !screen->lastNotice().isEmpty(); }, 15000));
    EXPECT_EQ(screen->lastNotice(), "No guardian linked to student.");
    EXPECT_TRUE(tmp.rows(QStringLiteral("SELECT * FROM catchup_requests")).isEmpty());

    addLearnerRow("bo");
    // The centre is blanked in the row and also left out of the data the screen is opened with, so
    // neither source can supply it.
    tmp.exec(QStringLiteral("UPDATE students SET franchise_id = '' WHERE slug = 'bo'"));
    StudentDashboard* other = open({{"slug", "bo"}, {"name", "Bo"}}, true);
    other->markOnlineStudent();
    ASSERT_TRUE(waitUntil([&] { return !other->lastNotice().isEmpty(); }, 15000));
    EXPECT_EQ(other->lastNotice(), "Missing student or franchise id");
}

// Opened from the centre, the evaluation first asks through centreEvaluations. The first round
// answers nothing, so neither the route nor the save of level 5 may follow; the second answers
// true and both must.
TEST_F(Actions, EvaluatingFromTheCentreNeedsTheDialogsButton) {
    addLearnerRow("ana", {{"school_grade", "R"}});
    StudentDashboard* screen = open(kActionsAna, true);
    screen->controller().setLevel("5");
    screen->evaluate();
    ASSERT_TRUE(waitUntil([&] { return evaluationsAsked.size() == 1; }));
    // The dialog has already answered at this point. The pause lets a wrongly started evaluation
    // show itself before the two checks for its absence.
    test::pump(100);
    EXPECT_EQ(evaluationsAsked.first(), "Ana|ana");
    EXPECT_FALSE(routes().contains("/evaluate"));
    EXPECT_NE(row().value("online_level").toString(), "5") << "closed: nothing saved";

    evaluationAnswer = true;
    screen->evaluate();
    ASSERT_TRUE(waitUntil([&] { return routes().contains("/evaluate"); }));
    // Compares the whole map, so an extra argument would fail too. Grade 0 comes from the stored R
    // and must not be taken for an absent grade.
    EXPECT_EQ(last("/evaluate")->arguments, (QVariantMap{{"studentId", "ana"}, {"grade", 0}}));
    EXPECT_EQ(row().value("online_level").toString(), "5");
}

TEST_F(Actions, ReportsAndTheArcadeOpenTheirAreas) {
    addLearnerRow("ana");
    StudentDashboard* screen = open(kActionsAna);
    screen->reportCard();
    EXPECT_EQ(last("/reportCard")->arguments, (QVariantMap{{"studentId", "ana"}}));
    screen->openArcade(StudentDashboard::ArcadeTab::store);
    ASSERT_TRUE(waitUntil([&] { return routes().contains("ArcadeScreen"); }));
    const Push arcade = *last("ArcadeScreen");
    // The player travels as a typed screen argument and not as plain map values, so it has to be
    // read with the key the arcade declares for it.
    const auto player = ui::screenArgument(arcade.arguments, tessaly::arcade::kArcadePlayer);
    EXPECT_EQ(player.slug, "ana");
    EXPECT_EQ(arcade.arguments.value("initialTab").toString(), "store");
    EXPECT_EQ(player.name, "Ana");
    nav->pop();

    // This learner has no slug, which is how the screen knows it has not been saved. The notice
    // must appear and the number of pushes must stay the same.
    StudentDashboard* unsaved = open({{"name", "New"}});
    const int before = pushes.size();
    unsaved->openArcade(StudentDashboard::ArcadeTab::games);
    ASSERT_TRUE(waitUntil([&] { return !unsaved->lastNotice().isEmpty(); }));
    EXPECT_EQ(unsaved->lastNotice(), "Save this student before opening Arcade.");
    EXPECT_EQ(pushes.size(), before);
}

// With the dashboard opened from the centre, the report card action leads to the
// StudentReportsPage screen and passes on the look. The same action on a learner's own dashboard
// opens the /reportCard route instead.
TEST_F(Actions, TheCentresReportWorkspaceOpensInTheDashboardsLook) {
    addLearnerRow("ana");
    screenServices->look = std::make_shared<shared::DashboardViewModeController>(
        [p = prefs]() -> Preferences& { return *p; });
    const struct {
        shared::DashboardViewMode mode;
        const char* name;
    } cases[] = {{shared::DashboardViewMode::classic, "classic"},
                 {shared::DashboardViewMode::colourful, "colourful"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The look is stored completely before the dashboard opens, so the screen cannot start
        // with the look of the previous case.
        runTask(screenServices->look->setMode(c.mode));
        StudentDashboard* screen = open(kActionsAna, true);
        const int before = pushes.size();
        screen->reportCard();
        ASSERT_EQ(pushes.size(), before + 1);
        const Push page = pushes.back();
        EXPECT_EQ(page.route, "StudentReportsPage");
        EXPECT_EQ(page.arguments.value("dashboardViewMode").toString(), c.name);
        EXPECT_EQ(page.arguments.value("studentData").toMap().value("slug").toString(), "ana");
        nav->pop();
    }
}

TEST_F(Actions, QuickRunsPushTheirRoutesWithTheStationsSettings) {
    addLearnerRow("ana");
    StudentDashboard* screen = open(kActionsAna);
    auto& c = screen->controller();
    // Returns the page a quick run pushed, or nothing when it pushed none. It looks right after
    // the call without pumping events, so a quick run that pushed later would wrongly count as
    // doing nothing.
    const auto run = [&](const char* id) {
        const int before = pushes.size();
        screen->runQuickRun(s(id));
        return pushes.size() > before ? std::optional<Push>(pushes.back()) : std::nullopt;
    };

    // Without a story the reading and spelling buttons do nothing; the others run.
    c.setStorySelection(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(run("play_reading"));
    EXPECT_FALSE(run("play_spelling"));
    c.setPerceptSpellingStory(QString());
    c.setAdvPerceptStory(QString());
    EXPECT_FALSE(run("play_percept_spelling"));
    EXPECT_FALSE(run("play_percept_spelling_advanced"));
    EXPECT_FALSE(run("play_percept_spelling_advanced_section"));

    // Zero is passed on as readingWpm 0 with ms 0, while 120 gives readingWpm 120 with ms 1, so
    // the two arguments have to be checked separately.
    c.setPerceptWpm(0);
    auto percept = run("play_percept_reading");
    ASSERT_TRUE(percept);
    EXPECT_EQ(percept->route, "/perceptReading");
    EXPECT_EQ(percept->arguments.value("readingWpm").toInt(), 0);
    EXPECT_EQ(percept->arguments.value("ms").toInt(), 0);
    EXPECT_EQ(percept->arguments.value("student_slug").toString(), "ana");
    nav->pop();
    c.setPerceptWpm(120);
    percept = run("play_percept_reading");
    EXPECT_EQ(percept->arguments.value("readingWpm").toInt(), 120);
    EXPECT_EQ(percept->arguments.value("ms").toInt(), 1);
    nav->pop();

    c.setStorySelection(s("assets/LEVEL1/STORY1.BGP"), s("assets/LEVEL1/STORY1.SPL"), s("STORY1"),
                        s("assets/LEVEL1/STORY1.TXT"), s("Story One"));
    c.setReadingWpm(90);
    const auto reading = run("play_reading");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->route, "/reading");
    // The mode is passed under three spellings of its key, and all of them must agree.
    for (const char* key : {"mode", "readingMode", "reading_mode"})
        EXPECT_EQ(reading->arguments.value(key).toString(), "full") << key;
    EXPECT_EQ(reading->arguments.value("storyLabel").toString(), "Story One");
    EXPECT_EQ(reading->arguments.value("readingWpm").toInt(), 90);
    EXPECT_EQ(reading->arguments.value("txtPath").toString(), "assets/LEVEL1/STORY1.TXT");
    EXPECT_EQ(reading->arguments.value("student").toMap().value("slug").toString(), "ana");
    nav->pop();

    c.setPerceptSpellingStory(s("L1ABC"));
    // The fraction is cut off and not rounded: 300.7 arrives as 300, where rounding would give
    // 301.
    c.setPerceptSpellingMs(300.7);
    c.setAdvPerceptStory(s("DE3"));
    c.setAdvPerceptSpeed(450);
    // Two buttons share the /perceptSpellingAdvanced route but read different settings. This one
    // takes the plain spelling station's L1ABC and 300; the section's button takes the advanced
    // station's DE3 and 450. Giving both stations different values is what would expose a mix-up.
    const auto meteors = run("play_percept_spelling_advanced");
    ASSERT_TRUE(meteors);
    EXPECT_EQ(meteors->route, "/perceptSpellingAdvanced");
    EXPECT_EQ(meteors->arguments.value("story").toString(), "L1ABC");
    EXPECT_EQ(meteors->arguments.value("spellingMs").toInt(), 300);
    nav->pop();
    const auto stars = run("play_percept_spelling_advanced_section");
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->route, "/perceptSpellingAdvanced");
    EXPECT_EQ(stars->arguments.value("story").toString(), "DE3");
    EXPECT_EQ(stars->arguments.value("spellingMs").toInt(), 450);
    // Each page is popped before the next run, so that every quick run starts with the dashboard
    // on top.
    nav->pop();

    screen->setPickedTicketGroup(s("4"));
    c.setTicketSpeed(1234);
    const auto ticket = run("play_ticket_mode");
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->arguments.value("group").toString(), "4") << "picked, not saved yet";
    EXPECT_EQ(ticket->arguments.value("ticketMs").toDouble(), 1234.0);
    EXPECT_EQ(ticket->arguments.value("mode").toString(), "words");
    nav->pop();

    c.setHangmanLevel(s("High School"));
    const auto hangman = run("play_hangman");
    ASSERT_TRUE(hangman);
    EXPECT_EQ(hangman->arguments.value("hangmanPath").toString(), "assets/HANGH/LISTE.TXT");
    nav->pop();
}

// The level chooses the folder, HANGL or HANGH, and the language the file, LIST for Afrikaans or
// LISTE for English. Matching is exact: "english" in lower case and the unknown level "University"
// both give an empty path, with no default list.
TEST(QuickRunWordLists, FollowLanguageAndLevelExactly) {
    const struct {
        const char* language;
        const char* level;
        const char* path;
    } cases[] = {
        {"Afrikaans", "Primary School", "assets/HANGL/LIST.TXT"},
        {"English", "Primary School", "assets/HANGL/LISTE.TXT"},
        {"Afrikaans", "High School", "assets/HANGH/LIST.TXT"},
        {"English", "High School", "assets/HANGH/LISTE.TXT"},
        {"English", "University", ""},
        {"english", "High School", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudentDashboard::hangmanPath(c.language, c.level), c.path)
            << c.language << " " << c.level;
}

TEST_F(Actions, ASpellingRunRefreshesOnlyWhenCompleted) {
    addLearnerRow("ana");
    StudentDashboard* screen = open(kActionsAna);
    // The spelling run needs just the .SPL path and the label; the reading files may stay unset.
    screen->controller().setStorySelection(std::nullopt, s("assets/LEVEL1/STORY1.SPL"), s("STORY1"),
                                           std::nullopt);
    const qsizetype shown = screen->state().results.value.size();
    screen->runQuickRun(s("play_spelling"));
    ASSERT_EQ(routes().last(), "/spelling");
    EXPECT_EQ(last("/spelling")->arguments.value("splPath").toString(), "assets/LEVEL1/STORY1.SPL");
    // The result is in the database before the page closes, so the unchanged list below shows that
    // no refresh ran, and not that there was nothing new to find.
    addResult("ana", 7, s("spelling"), 80);
    nav->pop(QVariantMap{{"completed", false}});
    test::pump(300);
    EXPECT_EQ(screen->state().results.value.size(), shown) << "not completed: no refresh";

    screen->runQuickRun(s("play_spelling"));
    nav->pop(QVariantMap{{"completed", true}});
    // The one extra entry is the result added before the first pop. Nothing was added for this
    // second run, so the refresh itself brings it in.
    ASSERT_TRUE(
        waitUntil([&] { return screen->state().results.value.size() == shown + 1; }, 15000));
}

// Typed values are held between 10 and the maximum: 5 becomes 10 and 99999 becomes 2500. An empty
// field falls back to the current value, 700. In each case both callbacks fire exactly once and
// the field shows the value applied.
TEST(SpeedEntry, ClampsWhatIsTypedAndStepsByTheDivisions) {
    struct Case {
        int maximum, divisions;
        QString typed;
        int value, applied;
    } cases[] = {
        {1000, 990, "5", 100, 10},
        {2500, 498, "99999", 2000, 2500},
        {2500, 498, "", 700, 700},
        {1000, 990, "250", 100, 250},
    };
    for (const Case& c : cases) {
        QList<int> changed, ended;
        SpeedControl control(
            c.divisions, s("Speed"), c.maximum, [&](int v) { changed << v; }, s("ms"), c.value,
            true, [&](int v) { ended << v; });
        control.entry()->edit()->setText(c.typed);
        control.entry()->submit();
        EXPECT_EQ(changed, QList<int>{c.applied}) << c.typed.toStdString();
        EXPECT_EQ(ended, QList<int>{c.applied}) << c.typed.toStdString();
        EXPECT_EQ(control.entry()->edit()->text(), QString::number(c.applied));
    }

    SpeedControl reading(990, s("Reading Speed (WPM)"), 1000, {}, s("WPM"), 0, false, {});
    EXPECT_EQ(reading.heading(), "Reading Speed (WPM): 10 WPM") << "test speed 0 shows as 10";
    EXPECT_FALSE(reading.slider()->isEnabled());
    EXPECT_EQ(reading.entry()->edit()->text(), "10");
    // The range starts at 10, so 990 divisions up to 1000 make steps of 1, and the last position
    // gives 10 + 990 = 1000.
    for (int p = 0; p <= 990; ++p)
        ASSERT_EQ(reading.valueAt(p), 10 + p);
    // The 498 divisions from 10 to 2500 make steps of (2500 - 10) / 498 = 5, so a value of 2000
    // puts the slider at position 398.
    SpeedControl ticket(498, s("Ticket Speed (ms)"), 2500, {}, s("ms"), 2000, true, {});
    for (int p = 0; p <= 498; ++p)
        ASSERT_EQ(ticket.valueAt(p), 10 + 5 * p);
    EXPECT_EQ(ticket.slider()->value(), (2000 - 10) / 5);

    // A press outside the focused field takes the focus away and applies nothing.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QList<int> applied;
    auto* entry = new SpeedControl(498, s("Spelling"), 2500, [&](int v) { applied << v; }, s("ms"),
                                   600, true, {});
    auto* elsewhere = new QWidget;
    elsewhere->setMinimumSize(100, 40);
    layout->addWidget(entry);
    layout->addWidget(elsewhere);
    window.show();
    window.activateWindow();
    entry->entry()->edit()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return entry->entry()->edit()->hasFocus(); }, 2000));
    entry->entry()->edit()->setText("900");
    // An update from outside arrives while the user is typing. The control takes the value, but
    // the field must keep the unfinished 900.
    entry->setValue(650, true);
    EXPECT_EQ(entry->entry()->edit()->text(), "900") << "typed text survives while focused";
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !entry->entry()->edit()->hasFocus(); }, 2000));
    // Losing the focus must not act like pressing Enter: 900 was typed but never submitted, so the
    // callback has not run.
    EXPECT_TRUE(applied.isEmpty());
    entry->setValue(600, true);
    EXPECT_EQ(entry->entry()->edit()->text(), "600");

    // Text left unapplied goes back to the value at the next update without the focus.
    ticket.entry()->edit()->setText("77");
    ticket.setValue(1500, true);
    EXPECT_EQ(ticket.entry()->edit()->text(), "1500");
}

// Starts with reading as the single section, which makes it the one that cannot be removed until
// another is added.
TEST_F(Actions, TheLastJourneyBoxStaysTickedAndSectionsKeepTheirOrder) {
    addLearnerRow("ana", {{"online_lesson_sections", R"(["reading"])"}});
    StudentDashboard* screen = open(kActionsAna);
    auto* reading = screen->journeyCheckbox(s("reading"), screen);
    auto* ticket = screen->journeyCheckbox(s("ticket"), screen);
    auto* eyes = screen->journeyCheckbox(s("eye_kinetics"), screen);
    EXPECT_EQ(reading->objectName(), "journey-section-reading");
    EXPECT_TRUE(reading->text().startsWith("Include ") &&
                reading->text().endsWith(" in Play Journey"));
    EXPECT_TRUE(reading->isChecked());
    EXPECT_FALSE(ticket->isChecked());

    // Refusing the click has to leave three things in agreement: the box ticked, the section list
    // unchanged, and a notice that says why.
    reading->click();
    EXPECT_TRUE(reading->isChecked());
    EXPECT_EQ(screen->lastNotice(), "Keep at least one activity in the Play Journey.");
    EXPECT_EQ(screen->journeySections(), QStringList{"reading"});

    // Ticket is clicked before eyes, yet eye_kinetics comes out first and reading last. The
    // sections follow the lesson's order, whatever the order of the clicks.
    ticket->click();
    eyes->click();
    EXPECT_EQ(screen->journeySections(), (QStringList{"eye_kinetics", "ticket", "reading"}));
    EXPECT_TRUE(eyes->isChecked() && ticket->isChecked());
    EXPECT_NE(row().value("online_lesson_sections").toString(),
              R"(["eye_kinetics","ticket","reading"])")
        << "nothing is saved before a save or launch";
}

// Plays a drag of 100 steps from 10 to 505 ms. The state follows each step at once, while the
// saves run one at a time and pick up the newest value, so the database ends with 505 without 100
// writes.
TEST_F(Actions, AHundredStepTicketDragSavesOneAtATimeAndEndsWithTheLastValue) {
    addLearnerRow("ana");
    StudentDashboard* screen = open(kActionsAna);
    screen->pickTicketGroup(s("3"));
    for (int step = 0; step < 100; ++step) {
        screen->changeTicketSpeed(10 + 5 * step);
        // Letting events run at every tenth step allows a save to start or finish in the middle of
        // the drag. Without it, all the steps would be over before the first save got any further.
        if (step % 10 == 0)
            QCoreApplication::processEvents();
    }
    const int last = 10 + 5 * 99;
    // Checked before waiting for the saves, so it shows that the state does not depend on them.
    EXPECT_EQ(screen->state().ticketSpeedMs, last) << "each step changes the state at once";
    ASSERT_TRUE(waitUntil([&] { return !screen->ticketSaves().running(); }, 20000));
    EXPECT_EQ(screen->ticketSaves().mostAtOnce(), 1);
    EXPECT_LT(screen->ticketSaves().started(), 100);
    EXPECT_LT(queued(sync::ops::kSaveStudentSettings).size(), 10)
        << "the steps made during a save are carried by one following save";
    // The last value has to arrive in three places: the learner's row, the JSON copy and the
    // ticket entry in selected_files. The group picked before the drag travels with it and is
    // stored there as the file name.
    EXPECT_EQ(row().value("online_ticket_speed").toInt(), last);
    EXPECT_EQ(row().value("online_ticket_group").toString(), "3");
    EXPECT_EQ(settingsCopy().value("ticketSpeedMs").toInt(), last);
    const auto files = tmp.rows(QStringLiteral("SELECT file_name, speed_ms FROM selected_files "
                                               "WHERE student_slug = 'ana' AND feature = "
                                               "'ticket_settings'"));
    // The repeated saves must update one entry for this learner and feature, not add one for each
    // save.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].value("speed_ms").toInt(), last);
    EXPECT_EQ(files[0].value("file_name").toString(), "3");
}

// Covers the rule behind the ticket drag on its own. A request made during a save cannot count on
// that save having seen its value, so one more save follows, and all requests made in the meantime
// share it.
TEST(LatestValueSaves, CarryEveryRequestMadeDuringASaveByOneMore) {
    int running = 0, most = 0, runs = 0;
    LatestValueSaves saves([&]() -> QCoro::Task<void> {
        ++runs;
        // Counts the saves now between start and end and keeps the highest number, so an overlap
        // would leave most at 2.
        most = std::max(most, ++running);
        co_await async::delay(std::chrono::milliseconds(20));
        --running;
    });
    bool firstDone = false, laterDone = false;
    auto first = [&]() -> QCoro::Task<void> {
        co_await saves.request();
        firstDone = true;
    };
    auto later = [&]() -> QCoro::Task<void> {
        co_await saves.request();
        laterDone = true;
    };
    // QCoro tasks start when they are called, so a is already inside its 20 ms save when b and c
    // ask. Both are then served by the second save, which makes two runs for three requests.
    auto a = first();
    auto b = later();
    auto c = later();
    // Either of the two later requests sets laterDone, so the wait also asks that no save is
    // running before the runs are counted.
    ASSERT_TRUE(waitUntil([&] { return firstDone && laterDone && !saves.running(); }));
    EXPECT_EQ(runs, 2) << "two requests during the first save: one more save";
    EXPECT_EQ(most, 1);
}

TEST_F(Actions, AvatarValuesAreStoredWithOrWithoutAPicture) {
    addLearnerRow("ana");
    StudentDashboard* screen = open(kActionsAna);
    // The dialog may return a new level and grade with no picture chosen. These must still be
    // stored, and no avatar entry may be written into the settings copy.
    widgets::EditedStudent noPicture;
    noPicture.level = s("4");
    noPicture.schoolGrade = s("Grade 5");
    runTask(screen->applyEditedAvatar(noPicture));
    EXPECT_EQ(screen->lastNotice(), "Avatar updated");
    EXPECT_EQ(row().value("online_level").toString(), "4") << "kept although no picture came";
    EXPECT_EQ(row().value("school_grade").toString(), "Grade 5");
    EXPECT_FALSE(settingsCopy().contains("avatar"));

    widgets::EditedStudent picture;
    picture.selectedAvatarPath = s("assets/avatar/fox.png");
    runTask(screen->applyEditedAvatar(picture));
    EXPECT_EQ(row().value("avatar").toString(), "assets/avatar/fox.png");
    EXPECT_EQ(screen->state().student.value("avatar").toString(), "assets/avatar/fox.png");

    // A rename is kept in the row, the screen and the next save, on the device and to the server.
    widgets::EditedStudent renamed;
    renamed.name = s("Ana Botha");
    runTask(screen->applyEditedAvatar(renamed));
    EXPECT_EQ(screen->lastNotice(), "Avatar updated");
    EXPECT_EQ(row().value("name").toString(), "Ana Botha");
    EXPECT_EQ(screen->state().student.value("name").toString(), "Ana Botha");
    // The screen was opened with the name Ana. A full save after the rename would bring the old
    // name back if it still used the opening data, so the row, the copy and the queued payload are
    // all checked.
    EXPECT_TRUE(runTask(screen->saveSettings()));
    EXPECT_EQ(row().value("name").toString(), "Ana Botha");
    EXPECT_EQ(settingsCopy().value("name").toString(), "Ana Botha");
    // Earlier steps may have queued saves of the same kind; sorting by rowid downwards puts the
    // newest first.
    const QVariant sent = tmp.value(
        QStringLiteral("SELECT payload_json FROM sync_queue WHERE op = ? ORDER BY rowid DESC"),
        {sync::ops::kSaveStudentSettings});
    EXPECT_EQ(Json::parse(sent.toString().toStdString()).value("name", std::string()), "Ana Botha");

    // A failure names no internal detail.
    screenServices->settings = nullptr;
    runTask(screen->applyEditedAvatar(picture));
    EXPECT_TRUE(screen->lastNotice().startsWith("Failed to update avatar: "));
    EXPECT_FALSE(screen->lastNotice().contains("repository"));
}

// Wallet amounts are counted in thousandths: a balance of 1500 units is shown as 1.5. The older
// wallet counts whole ones, so 12 earned there becomes 12000 units. A wallet that cannot be read
// is marked unavailable and shows a hint in place of an amount.
TEST(IdentityLines, FollowTheWallet) {
    arcade::DodarAderur::Fields account;
    account.usesRewardAccount = true;
    account.accountEarnedUnits = 4200;
    account.accountBalanceUnits = 1500;
    arcade::DodarAderur::Fields legacy;
    legacy.legacyEarned = 12;
    const RazurLines a = razurLines(arcade::DodarAderur(account), false);
    EXPECT_EQ(a.line, "1.5 balance \u00b7 Store preview");
    EXPECT_EQ(a.earnedUnits, 4200);
    const RazurLines l = razurLines(arcade::DodarAderur(legacy), false);
    EXPECT_EQ(l.line, arcade::DodarAderur(legacy).formattedBalance() + " available to spend");
    EXPECT_EQ(l.earnedUnits, 12000);
    const RazurLines u = razurLines(arcade::DodarAderur::unavailableWallet(), false);
    EXPECT_EQ(u.line, "Connect to refresh your new rewards account");
    EXPECT_FALSE(u.available);

    tessaly::db::LearnerRow ana;
    ana.slug = QStringLiteral("ana");
    MissionControlIdentity nameless(nullptr, ana, nullptr, {});
    EXPECT_EQ(nameless.nameText(), "Student");
    // A hidden widget gets its resize event only when shown, so it is shown first. The layout must
    // then be narrow at 500 pixels and wide at 700, and change again when the width does.
    nameless.show();
    nameless.resize(500, 200);
    EXPECT_TRUE(waitUntil([&] { return !nameless.wide(); }));
    nameless.resize(700, 200);
    EXPECT_TRUE(waitUntil([&] { return nameless.wide(); }));
}

TEST_F(Actions, GuideKeysStayTheSameAndOneGuideRunsAtATime) {
    addLearnerRow("ana");
    StudentDashboard* screen = open(kActionsAna);
    // Asking twice for the same control must give the same key, because the guide finds its
    // targets by comparing keys; two different controls must not share one.
    EXPECT_TRUE(screen->guideControl(s("ticketSpeed")) == screen->guideControl(s("ticketSpeed")));
    EXPECT_FALSE(screen->guideControl(s("level")) == screen->guideControl(s("story")));
    const auto targets = screen->guideTargets();
    // The number of guide targets is fixed here, so adding or removing a target means changing it.
    EXPECT_EQ(targets.keys.size(), 36u);
    EXPECT_TRUE(targets.keys.at(s("readingSpeed")) == screen->guideControl(s("readingSpeed")));
    EXPECT_TRUE(targets.keys.at(s("home")) == screen->namedKey(s("studentDashboardSendOnline")));
    // A guide step may name a section the screen does not have. The task must still finish, or
    // runTask would wait for it in vain.
    runTask(targets.revealSection(s("nowhere"))); // no panel: only the frame

    // The closed gate keeps the first guide running for as long as the test needs. A second guide
    // asked for meanwhile returns at once without running its body; it is dropped, not queued, so
    // runs stays at 1.
    auto gate = std::make_shared<async::Gate>();
    int runs = 0;
    auto held = screen->runReadOnlyGuide([gate, &runs]() -> QCoro::Task<void> {
        ++runs;
        co_await gate->wait();
    });
    test::pump(10);
    EXPECT_TRUE(screen->guideRunning());
    runTask(screen->runReadOnlyGuide([&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    }));
    EXPECT_EQ(runs, 1) << "never two at once";
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !screen->guideRunning(); }));

    // The centre's hand-over is read and cleared once.
    onboarding::PendingStudentGuide::set();
    screen->maybeRunStudentDashboardGuide();
    EXPECT_FALSE(onboarding::PendingStudentGuide::isSet());
    EXPECT_EQ(screen->studentDashboardHelpActions().size(),
              onboarding::studentDashboardHelpActions(screen->guideTargets()).size());
}

// The usual list has seven choices, with "0" chosen when nothing is stored. "Level 4" is read as
// 4, while 12 is added as an eighth item at the end. Labels follow the exact language name:
// "Afrikaans" gives "Vlak 6", but "afrikaans" falls back to the English "Level 12".
TEST(LevelChoice, AStoredLevelOutsideTheChoicesIsKeptAsItsOwnItem) {
    const struct {
        const char* stored;
        const char* language;
        const char* selected;
        int items;
        const char* lastLabel;
    } cases[] = {
        {"4", "English", "4", 7, "Level 6"},      {"Level 4", "Afrikaans", "4", 7, "Vlak 6"},
        {"12", "English", "12", 8, "Level 12"},   {"", "English", "0", 7, "Level 6"},
        {"12", "afrikaans", "12", 8, "Level 12"},
    };
    for (const auto& c : cases) {
        const LevelChoices choices = levelChoices(c.stored, c.language);
        EXPECT_EQ(choices.selected, c.selected) << c.stored;
        EXPECT_EQ(choices.items.size(), c.items) << c.stored;
        EXPECT_EQ(choices.items.last().second, c.lastLabel) << c.stored;
    }
}

// Goes through the screen and a real save. If the stored 12 were moved to the nearest choice on
// opening, saving without touching the level would overwrite it.
TEST_F(Actions, AStoredLevelOutsideTheChoicesIsSavedUnchanged) {
    addLearnerRow("ana", {{"online_level", "12"}});
    StudentDashboard* screen = open(kActionsAna);
    EXPECT_EQ(
        levelChoices(screen->state().selectedLevel, screen->state().selectedLanguage).selected,
        "12");
    EXPECT_TRUE(runTask(screen->saveSettings()));
    EXPECT_EQ(row().value("online_level").toString(), "12");
}
