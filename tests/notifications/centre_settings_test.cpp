// The centre dashboard's notifications, badge, settings sheet and log out over its screen, the
// centre's inbox served by the fake gateway.
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/main/app_screens.h"
#include "app/screens/affiliated/institution_dashboard/centre_badge.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/notifications/activity_inbox_screen.h"
#include "app/ui/language_scope.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/player_portrait.h"
#include "tests/centre/centre_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// Stands in for the roster work behind the dashboard: loads finish at once without touching the
// state and saving reports success. Learners seen in the state are therefore those a test put
// there itself.
class QuietLogic : public DashboardRosterLogic {
public:
    QCoro::Task<void> applyRosterTimingFromProfile(InstitutionDashboardController&,
                                                   std::optional<affiliated::TimetableProfile>,
                                                   bool) override {
        co_return;
    }
    QCoro::Task<void> loadStudents(InstitutionDashboardController&) override { co_return; }
    QCoro::Task<void> loadRoster(InstitutionDashboardController&, bool) override { co_return; }
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController&, int, bool,
                                          bool) override {
        co_return true;
    }
};

// Covers the four cases that matter for counting. c1 and c2 are new centre work under the two
// spellings of the mark, l1 is centre work already read, and l2 is marked new but was done at the
// centre. The expected count is 2.
const char* const kInbox = R"([
    {"id":"c1","type":"catchup_home_completed","isNew":true,"destination":"lesson_result",
     "studentName":"Maya Naidoo"},
    {"id":"c2","type":"catchup_home_completed","is_new":1,"destination":"lesson_result"},
    {"id":"l1","type":"lesson_completed","completionOrigin":"home","isNew":false,
     "readAt":"2026-01-04T10:00:00Z","destination":"lesson_result"},
    {"id":"l2","type":"lesson_completed","completionOrigin":"centre","isNew":true}])";

// Builds a real dashboard whose inbox and sign-out run against fakes. The clock, sync scope,
// revision and sign-out result are members read through lambdas, so a test can change them after
// the dashboard is open.
class CentreSettingsTest : public test::CentreTest {
protected:
    void SetUp() override {
        // The base goes first, as the gateway filled below belongs to its fixture.
        CentreTest::SetUp();
        // The dashboard listens to this process-wide notifier, so a read announced by an earlier
        // test must not linger.
        notifications::ActivityInboxRepository::opened().resetForTests();
        out.gateway.setActivityInbox(Json::parse(kInbox));
    }

    // Wires the services and returns the dashboard, which the harness in the fixture holds; the
    // pointer is good only while that harness lives. Opening does not by itself put a count on the
    // badge, so tests about counts call load() next.
    InstitutionDashboard* open() {
        auto centre = std::make_shared<CentreDashboardServices>();
        centre->makeFacade = [this] { return facadeWithSignOut(); };
        TimetableControllerRegistry::Deps t;
        t.identity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        t.makeRepository = [this] {
            api::NodeApiClient::Options o;
            o.config = out.gateway.config();
            o.links = links();
            TimetableRepository::Deps r;
            r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
            // Without a scope or an identity the timetable has no account to work for, which keeps
            // it out of these tests.
            r.scopeResolver = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            // The lambda keeps its own copy of the pointer, so it does not depend on the fixture's
            // address as the lambdas capturing this do.
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        t.clockMs = [this] { return nowMs; };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        // Whichever controller asks gets the same logic object, which the fixture keeps alive.
        s->makeRosterLogic = [this](InstitutionDashboardController&) { return logic; };
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        s->look = look;
        s->now = [this] { return now; };
        // The callback is dropped and a bare object returned, so the screen's timers never fire
        // and cannot change the state between two checks.
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        auto n = std::make_shared<CentreNotificationServices>();
        // Called with true for the centre's inbox or false for the family's. Scope and revision
        // are read afresh from the fixture at each use, which lets a test switch accounts while a
        // request is under way.
        n->makeInbox = [this](bool institution) {
            api::GatewayClient::Options g;
            g.config = out.gateway.config();
            g.links = links();
            notifications::ActivityInboxRepository::Deps d =
                notifications::gatewayInboxDeps(std::make_shared<api::GatewayClient>(g));
            d.currentSyncScope = [this] { return syncScope; };
            d.scopeRevision = [this] { return revision; };
            return std::make_shared<notifications::ActivityInboxRepository>(std::move(d),
                                                                            institution);
        };
        n->pushTaps = std::make_shared<notifications::DesktopPushTaps>();
        n->currentSyncScope = [this] { return syncScope; };
        n->scopeRevision = [this] { return revision; };
        s->notifications = n;
        InstitutionDashboardController::Args args;
        args.franchiseId = test::kCentre;
        args.franchiseName = QStringLiteral("Hillcrest");
        auto* dashboard = new InstitutionDashboard(s, args);
        // A second open() in the same test would replace this harness, and with it the dashboard
        // handed out before.
        harness = std::make_unique<test::WidgetHarness>(dashboard);
        return dashboard;
    }

    // The fixture's facade, its sign-out slow and failing when asked.
    std::unique_ptr<InstitutionDashboardFacade> facadeWithSignOut() {
        roster::CentreRosterOptions o;
        o.database = &out.tmp.helper();
        o.session = [] { return std::optional<AppSession>(); };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        o.preferences = [this]() -> Preferences& { return *prefs; };
        api::ApiClient::Options a;
        a.config = out.gateway.config();
        a.links = links();
        InstitutionDashboardFacade::Deps d;
        d.backend = out.gateway.config();
        d.links = links();
        d.database = &out.tmp.helper();
        d.roster = std::make_shared<roster::CentreRosterRepository>(o);
        d.outbox = out.service.get();
        d.clockMs = [this] { return nowMs; };
        d.contract = std::make_shared<contract::TessalyApiClient>(
            std::make_shared<api::ApiClient>(out.gateway.config().gatewayOrigin(), a));
        d.documents = memory;
        d.cloudInitialised = [] { return true; };
        d.sessionIds = [this] { return ids; };
        api::GatewayClient::Options g;
        g.config = out.gateway.config();
        g.links = links();
        d.guardians = std::make_shared<repositories::GatewayParentRepository>(
            repositories::GatewayParentRepository::Deps{
                std::make_shared<api::GatewayClient>(g), &tenants, tokens,
                [p = prefs]() -> Preferences& { return *p; }});
        // Counts the attempt before it waits, so an attempt that later fails is counted too. The
        // 50 ms pause keeps the first sign-out unfinished while a second is asked for; without it
        // the two could not overlap.
        d.clearLocalSession = [this]() -> QCoro::Task<void> {
            ++signOuts;
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(50);
            co_await qCoro(wait).waitForTimeout();
            // The flag is read after the pause, so the value that counts is the one set when the
            // wait ends.
            if (signOutFails)
                throw TessalyException(QStringLiteral("The server could not end the session."));
        };
        d.watchTiming = timing;
        d.rosterReadLimit = readLimit;
        return std::make_unique<InstitutionDashboardFacade>(d);
    }

    // Runs a load to its end, then turns the event loop for a moment so that the widgets catch up
    // with the state. It is forced by default, so a kept answer does not stand in for a request.
    static void load(InstitutionDashboard& d, bool force = true) {
        test::runTask(d.controller().notifications()->loadInstitutionNotifications(force));
        test::pump(20);
    }

    test::Components components;
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(8, 15), Qt::LocalTime); // a Monday
    std::shared_ptr<QuietLogic> logic = std::make_shared<QuietLogic>();
    // The pointer is copied while the fixture is being constructed, before SetUp runs, so prefs
    // has to be set by then.
    std::shared_ptr<shared::DashboardViewModeController> look =
        std::make_shared<shared::DashboardViewModeController>(
            [p = prefs]() -> Preferences& { return *p; });
    std::optional<QString> syncScope = QStringLiteral("t1:centre");
    int revision = 1;
    bool signOutFails = false;
    // Declared last, so it is destroyed first: the dashboard goes while the members its lambdas
    // read still exist.
    std::unique_ptr<test::WidgetHarness> harness;
};

TEST_F(CentreSettingsTest, NewCentreWorkIsCountedWithADotAndReadsElsewhereCountOnlyForThisScope) {
    InstitutionDashboard* d = open();
    // Before the first load there is nothing counted and so no dot.
    EXPECT_FALSE(d->badge()->notificationsAction()->showDot());
    load(*d);
    // Two new home catch-ups; the read lesson and the centre's own lesson are not counted.
    const InstitutionDashboardState& s = d->controller().state();
    EXPECT_EQ(s.newNotificationCount, 2);
    ASSERT_EQ(s.institutionNotifications.size(), 2);
    EXPECT_TRUE(d->badge()->notificationsAction()->showDot());
    EXPECT_FALSE(d->badge()->settingsAction()->showDot());
    EXPECT_FALSE(d->badge()->editAction()->showDot());

    // A read event of another account, an older session or a family inbox changes nothing.
    struct Case {
        const char* why;
        QString key;
        int revision;
        bool institution;
        int countAfter;
    };
    const QString ours = QStringLiteral("activity_inbox.v1.t1:centre.true");
    // The rows run in order on one dashboard. The first three differ from this inbox in one
    // respect each and must leave the count at 2; the last matches in key, revision and kind and
    // brings it to 1.
    const Case cases[] = {
        {"another scope", QStringLiteral("activity_inbox.v1.t2:other.true"), 1, true, 2},
        {"an older revision", ours, 0, true, 2},
        {"a family inbox", QStringLiteral("activity_inbox.v1.t1:centre.false"), 1, false, 2},
        {"this inbox", ours, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Announces the read directly, as another screen would, without a request. This is why c1
        // is missing from the gateway's list of reads below.
        notifications::ActivityInboxRepository::opened().set(
            {{QStringLiteral("id"), QStringLiteral("c1")},
             {QStringLiteral("key"), c.key},
             {QStringLiteral("revision"), c.revision},
             {QStringLiteral("institution"), c.institution}});
        EXPECT_EQ(s.newNotificationCount, c.countAfter);
    }
    test::pump(20);
    // Reading the last one in the inbox takes the dot away.
    test::runTask(d->controller().notifications()->inbox().markRead(QStringLiteral("c2")));
    test::pump(20);
    // c1 went by event and c2 by a read through the inbox itself, so 2 has come down to 0.
    EXPECT_EQ(s.newNotificationCount, 0);
    EXPECT_FALSE(d->badge()->notificationsAction()->showDot());
    EXPECT_EQ(out.gateway.inboxReads(), QStringList{QStringLiteral("c2")});

    // A load that answers after a switch of account changes nothing.
    out.gateway.setActivityInbox(Json::parse(kInbox));
    out.gateway.queue(test::FakeGateway::kActivityInbox, [] {
        test::FakeResponse r = test::FakeResponse::json(200, Json{{"items", Json::parse(kInbox)}});
        // The delay leaves time to switch accounts while the answer is on its way.
        r.delayMs = 200;
        return r;
    }());
    // The order matters: a QCoro task starts when it is called, so the request leaves under the
    // old scope and the scope changes before the answer arrives. Switching first would test an
    // ordinary load instead.
    auto late = d->controller().notifications()->loadInstitutionNotifications(true);
    syncScope = QStringLiteral("t2:other");
    test::runTask(std::move(late));
    EXPECT_EQ(s.newNotificationCount, 0);
}

TEST_F(CentreSettingsTest, OpeningANotificationRoutesToItsWork) {
    InstitutionDashboard* d = open();
    test::pump(20);
    // What the dashboard must show after the item is opened. An empty snackBar means that it is
    // not checked, not that there must be none.
    struct Case {
        const char* item;
        int tab;
        QString snackBar;
        QDate day;
        QString search;
    };
    const QDate shown = now.date();
    // The rows share one dashboard, so what one leaves behind is expected by the next. The
    // schedule item moves the day from 5 to 7 January and the later rows still show the 7th. The
    // item with an unreadable day keeps that date, and the last row, which is not centre work,
    // keeps the tab and search text of the row before it.
    const Case cases[] = {
        {R"({"id":"g","type":"catchup_home_completed","destination":"game"})",
         0,
         QStringLiteral("Arcade invitations are taking a short break."),
         shown,
         {}},
        {R"({"id":"r","type":"catchup_home_completed","destination":"lesson_result"})",
         2,
         {},
         shown,
         {}},
        {R"({"id":"s","type":"schedule_request_updated","destination":"schedule",
             "day":"2026-01-07"})",
         0,
         {},
         QDate(2026, 1, 7),
         {}},
        {R"({"id":"b","type":"schedule_request_updated","destination":"schedule",
             "day":"not a day"})",
         0,
         {},
         QDate(2026, 1, 7),
         {}},
        {R"({"id":"n","type":"catchup_home_completed","studentName":"Maya Naidoo"})",
         1,
         {},
         QDate(2026, 1, 7),
         QStringLiteral("Maya Naidoo")},
        // Not centre work: nothing happens.
        {R"({"id":"x","type":"lesson_completed","completionOrigin":"centre",
             "destination":"lesson_result"})",
         1,
         {},
         QDate(2026, 1, 7),
         QStringLiteral("Maya Naidoo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The shown day's learners, to see that a new day does not keep them.
        InstitutionDashboardState& s = d->controller().mutableState();
        // Seeded anew for each row, so that a learner found after a change of day must be the one
        // put here.
        s.slotAssignments[0] = {roster::RosterEntry::placeholder(QStringLiteral("old-day"))};
        s.studentSlotIndex.insert(QStringLiteral("old-day"), 0);
        const QVariantMap item = json::toVariantMap(*json::parse(QByteArray(c.item)));
        test::runTask(d->controller().notifications()->openActivity(item));
        test::pump(50);
        EXPECT_EQ(d->controller().state().currentTab, c.tab);
        // The state and the visible tab are compared separately, since the state could change
        // without the widget following.
        EXPECT_EQ(d->tabs()->currentIndex(), c.tab);
        if (!c.snackBar.isEmpty())
            EXPECT_EQ(d->lastSnackBar(), c.snackBar);
        EXPECT_EQ(d->controller().state().selectedDay.date(), c.day);
        // Only the row whose JSON names the new day is checked here; the others do not change the
        // day, so their seeded learner may stay.
        if (QString(c.item).contains(QStringLiteral("2026-01-07")))
            EXPECT_TRUE(d->controller().state().slotAssignments.value(0).isEmpty())
                << "the old day's learners stood under the new day";
        // The tab may not have been built yet, so its search text is checked only when there is
        // one.
        if (LearnersTab* learners = d->controller().learnersTab()) {
            EXPECT_EQ(learners->searchText(), c.search);
            // The filter must be "all" here, or a learner searched for by name could be hidden by
            // a narrower one.
            if (c.tab == 1)
                EXPECT_EQ(learners->cells().studentFilterMode().value(), u"all");
        }
    }
}

TEST_F(CentreSettingsTest, OrbitActionsSitOnTheBadgesRimAndOpenTheirSheets) {
    for (double degrees : {120.0, 90.0, 60.0}) {
        // Worked for 90 degrees: the cosine is 0 and the sine 1, so x is 140 - 25 = 115 and y is
        // 116 + 102 - 25 = 193. At 120 and 60 degrees x is 57 and 173, and y is 177 for both. As y
        // grows downwards, the three buttons lie along the lower rim.
        const double a = degrees * std::numbers::pi / 180.0;
        const QPoint at = avatarOrbitPosition(degrees);
        EXPECT_EQ(at.x(), std::lround(std::cos(a) * 116 + 140 - 25)) << degrees;
        EXPECT_EQ(at.y(), std::lround(std::sin(a) * 116 + 102 - 25)) << degrees;
    }
    InstitutionDashboard* d = open();
    test::pump(20);
    CentreBadge* badge = d->badge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->size(), QSize(280, 280));
    EXPECT_EQ(badge->notificationsAction()->pos(), avatarOrbitPosition(120));
    EXPECT_EQ(badge->settingsAction()->pos(), avatarOrbitPosition(90));
    EXPECT_EQ(badge->editAction()->pos(), avatarOrbitPosition(60));
    EXPECT_EQ(badge->notificationsAction()->toolTip(), u"Notifications");
    EXPECT_EQ(badge->settingsAction()->toolTip(), u"Settings");
    EXPECT_EQ(badge->editAction()->toolTip(), u"Edit Centre");

    // "Edit Centre" opens the centre editor; a tap beside it closes it.
    badge->editAction()->click();
    test::pump(20);
    auto* editor = d->findChild<QWidget*>(QStringLiteral("centre-editor-layer"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The point is close to the layer's corner, away from the editor itself, so it counts as a tap
    // beside it.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
    test::pump(20);
    // The layer must be gone from the dashboard's children and not merely hidden, or the next
    // opening would find the old one.
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("centre-editor-layer")), nullptr);

    // "Settings": opens at 34 % and drags between 24 % and 48 %.
    badge->settingsAction()->click();
    test::pump(20);
    CentreSettingsSheet* sheet = d->settingsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.34);
    // One pixel of tolerance, because 34 % of the height need not be a whole number.
    EXPECT_NEAR(sheet->panel()->height(), sheet->height() * 0.34, 1);
    // A negative distance drags upwards and makes the sheet taller. A full height would ask for
    // 134 %, so the result shows the upper limit of 48 %; the drag back down by as much stops at
    // 24 %.
    sheet->dragBy(-sheet->height());
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.48);
    sheet->dragBy(sheet->height());
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.24);
    EXPECT_NEAR(sheet->panel()->height(), sheet->height() * 0.24, 1);

    // The mode already chosen stores nothing; the other is stored and the sheet stays.
    ASSERT_EQ(look->mode(), shared::DashboardViewMode::colourful);
    ASSERT_TRUE(harness->click(QStringLiteral("centre-settings-colourful")));
    test::pump(20);
    // An absent value, not one equal to the default: choosing the current mode must leave the
    // preference unwritten.
    EXPECT_FALSE(prefs->getString(shared::DashboardViewModeController::kKey).has_value());
    ASSERT_TRUE(harness->click(QStringLiteral("centre-settings-classic")));
    test::pump(20);
    EXPECT_EQ(look->mode(), shared::DashboardViewMode::classic);
    EXPECT_EQ(prefs->getString(shared::DashboardViewModeController::kKey).value_or(QString()),
              shared::dashboardViewModeName(shared::DashboardViewMode::classic));
    EXPECT_NE(d->settingsSheet(), nullptr);
}

TEST_F(CentreSettingsTest, LogOutTwiceSignsOutOnceAndAFailureSaysSoAndStays) {
    InstitutionDashboard* d = open();
    test::pump(20);
    // A failing sign-out: one attempt for two taps, the reason shown, still on the dashboard.
    signOutFails = true;
    // Both calls are made before either is awaited. The first runs as far as the 50 ms pause, so
    // the second finds a sign-out already under way.
    auto first = d->logoutInstitution();
    auto second = d->logoutInstitution();
    EXPECT_TRUE(d->controller().state().loggingOut);
    // The second task is awaited first to show that it ends by itself and does not start another
    // attempt.
    test::runTask(std::move(second));
    test::runTask(std::move(first));
    EXPECT_EQ(signOuts, 1);
    // The flag must be cleared after a failure as well, or the later log out from the sheet would
    // be ignored.
    EXPECT_FALSE(d->controller().state().loggingOut);
    EXPECT_TRUE(d->lastSnackBar().startsWith(QStringLiteral("Could not sign out: ")))
        << d->lastSnackBar().toStdString();
    // Longer than the bare prefix, so some reason follows it.
    EXPECT_GT(d->lastSnackBar().size(), QStringLiteral("Could not sign out: ").size());
    // Through the settings sheet once it works.
    signOutFails = false;
    d->openSettingsSheet();
    test::pump(20);
    ASSERT_TRUE(harness->click(QStringLiteral("centre-settings-logout")));
    // The total is 2 because the failed attempt above was already counted as 1.
    ASSERT_TRUE(test::waitUntil([&] { return signOuts == 2; }, 5000));
    // Twice the length of one sign-out, so that an unwanted third attempt would have shown itself
    // before the count is checked again.
    test::pump(100);
    EXPECT_EQ(signOuts, 2);
}

TEST_F(CentreSettingsTest, TheSettingsPagesOpenByName) {
    const ui::ScreenRegistry registry = app::appScreens();
    EXPECT_NE(registry.find(QStringLiteral("DesktopUpdatesScreen")), nullptr);
    const ui::ScreenBuilder* legal = registry.find(QStringLiteral("LegalPoliciesScreen"));
    ASSERT_NE(legal, nullptr);
    // The builder hands back a raw pointer and the page has no parent here, so the test takes
    // ownership.
    std::unique_ptr<QWidget> page((*legal)(ui::ScreenContext{}, {}));
    ASSERT_NE(page, nullptr);
    // Opened from the sheet, it offers the way back.
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("settings-page-back")), nullptr);
}

TEST_F(CentreSettingsTest, TheInboxScreenMarksTheOpenedItemReadButNotAReport) {
    // The report comes second and is opened first, so the list of reads can be checked while it
    // must still be empty.
    out.gateway.setActivityInbox(Json::parse(R"([
        {"id":"c1","type":"catchup_home_completed","isNew":true,"title":"Maya finished",
         "createdAt":"2026-12-28T06:40:00"},
        {"id":"p1","type":"report_shared","isNew":true,"destination":"report"}])"));
    InstitutionDashboard* d = open();
    test::pump(20);
    std::optional<QVariantMap> closedWith;
    int closes = 0;
    // Uses the dashboard's own inbox, not a new one, so the reads go through the repository the
    // badge listens to. The callback captures locals by reference; they are declared before the
    // screen and therefore outlive it.
    notifications::ActivityInboxScreen screen(true, d->controller().notifications()->sharedInbox(),
                                              [&](std::optional<QVariantMap> item) {
                                                  closedWith = item;
                                                  ++closes;
                                              });
    // The screen starts its own load, so the test can only wait for the items to appear.
    ASSERT_TRUE(test::waitUntil([&] { return screen.items().size() == 2; }, 5000));
    // Its time as the family home shows times: no seconds.
    QPushButton* row = nullptr;
    // The items can be there before their rows are built, hence a second wait for the button.
    ASSERT_TRUE(test::waitUntil([&] {
        row = screen.findChild<QPushButton*>(QStringLiteral("activity-inbox-item-0"));
        return row != nullptr;
    }));
    auto* time = row->findChild<QLabel*>(QStringLiteral("inbox-row-time"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->text(), QStringLiteral("Mon, 28 Dec · 06:40"));
    screen.openItem(1);
    ASSERT_TRUE(test::waitUntil([&] { return closes == 1; }, 5000));
    EXPECT_EQ(closedWith->value(QStringLiteral("id")).toString(), u"p1");
    // The report closed the screen with its item but sent no read.
    EXPECT_TRUE(out.gateway.inboxReads().isEmpty());
    // The same screen object is still usable after reporting its first close, so the second item
    // takes the count to 2.
    screen.openItem(0);
    ASSERT_TRUE(test::waitUntil([&] { return closes == 2; }, 5000));
    EXPECT_EQ(closedWith->value(QStringLiteral("id")).toString(), u"c1");
    EXPECT_EQ(out.gateway.inboxReads(), QStringList{QStringLiteral("c1")});
}

// Built outside its scope, as the family's page is, and kept open while the language changes.
TEST_F(CentreSettingsTest, TheInboxTakesTheLanguageOfItsScopeAndFollowsItsChanges) {
    out.gateway.setActivityInbox(Json::parse(R"([
        {"id":"c1","type":"catchup_home_completed","isNew":true,
         "createdAt":"2026-12-28T06:40:00"}])"));
    InstitutionDashboard* d = open();
    test::pump(20);
    ui::TessalyLanguageScope scope(nullptr, {QStringLiteral("af"), nullptr});
    scope.resize(900, 700);
    scope.show();
    // Made without a parent on purpose: at this moment no language scope surrounds it, and it can
    // learn the language only when it is placed in one below.
    auto* screen = new notifications::ActivityInboxScreen(
        true, d->controller().notifications()->sharedInbox(), [](std::optional<QVariantMap>) {});
    // The scope owns the screen from here on and deletes it when the test ends, so there is no
    // delete.
    screen->setParent(&scope);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->items().size() == 1; }, 5000));
    // Looks the widgets up at each call, because a change of language replaces the rows and a kept
    // pointer would dangle. While there is no row the third text is empty, which the wait below
    // relies on.
    const auto shown = [&] {
        auto* row = screen->findChild<QPushButton*>(QStringLiteral("activity-inbox-item-0"));
        return QStringList{
            screen->findChild<QLabel*>(QStringLiteral("activity-inbox-title"))->text(),
            screen->findChild<QPushButton*>(QStringLiteral("activity-inbox-back"))->text(),
            row ? row->findChild<QLabel*>(QStringLiteral("inbox-row-time"))->text() : QString()};
    };
    // Title and back button exist from the start, but the row does not, so comparing at once could
    // meet an empty time.
    ASSERT_TRUE(test::waitUntil([&] { return !shown()[2].isEmpty(); }));
    EXPECT_EQ(shown(), (QStringList{"Kennisgewings", "← Terug", "Ma., 28 Des. · 06:40"}));
    // The screen is neither rebuilt nor reopened; its title, back button and row time must all
    // change in place.
    test::runTask(scope.select(QStringLiteral("en")));
    const QStringList english{"Notifications", "← Back", "Mon, 28 Dec · 06:40"};
    // The rows made before go on the next turn of the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return shown() == english; }))
        << shown().join(u'|').toStdString();
}

TEST(InboxTimes, ANoticesTimeReadsAsTheFamilyHomesTimesInEitherLanguage) {
    // The 12 seconds are there to be dropped: both labels must end in 06:40. In Afrikaans the
    // short day and month names carry a full stop, in English they do not.
    const QDateTime at(QDate(2026, 12, 28), QTime(6, 40, 12), Qt::LocalTime);
    EXPECT_EQ(notifications::inboxTimeLabel(at, false), QStringLiteral("Mon, 28 Dec · 06:40"));
    EXPECT_EQ(notifications::inboxTimeLabel(at, true), QStringLiteral("Ma., 28 Des. · 06:40"));
}

} // namespace
