/*
 * Checks the parent home from its wording rules up to the rendered widgets. The fixture tests lay
 * out learners, tenant, tasks, inbox rows or schedule rows first, then call load(), which starts a
 * controller over them, and then view(), which dereferences that controller and so must come
 * second. They compare the worlds, attention items and input that the view derives, and run an
 * item's onOpen to see which entry lands in the shared `opened` log. The other tests call free
 * functions or put a promo or start sheet straight into a widget harness.
 */
#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/parent_dashboard/parent_home_view.h"
#include "app/screens/parent_dashboard/player_start_sheet.h"
#include "app/screens/parent_dashboard/vessa_dravek_promo.h"
#include "app/ui/snack_bar.h"
#include "tests/parent_dashboard/dashboard_fixture.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QToolButton>

namespace tessaly::parent {
namespace {

using test::runTask;
using test::waitUntil;
using test_support::DashboardTest;
using test_support::learner;
using test_support::studentDto;

// Adds a tenant and an action log to the dashboard fixture, whose learners, rows, clock and
// controller the tests here use directly.
class ParentHomeViewTest : public DashboardTest {
protected:
    // A test changes this before load(). The centre name here differs from the "Riverside Reading"
    // the tests expect, so an assertion on the name also shows which source it came from.
    std::optional<ParentTenantContext> tenant = [] {
        ParentTenantContext c;
        c.tenantId = QStringLiteral("t-riverside");
        c.tenantName = QStringLiteral("Riverside");
        c.centreId = QStringLiteral("riverside");
        c.centreName = QStringLiteral("Riverside Reading Centre");
        return c;
    }();
    // One entry for each action run, in call order: "notice:<id>", "<route> <studentId>
    // <sharedOnly>" or "calendar <day> <slug>".
    QStringList opened;

    // The dashboard loaded with the learners, tenant and inbox the test laid out.
    ParentDashboardController& load() {
        ParentDashboardDeps d = deps();
        // The callbacks below capture this copy, so changing `tenant` after load() does not reach
        // a controller that is already running.
        const std::optional<ParentTenantContext> context = tenant;
        // A coroutine lambda reads its captures through the closure object. The body finishes
        // without suspending; with a co_await added, the closure would have to outlive the task.
        d.cachedTenant = [context](SessionData) -> QCoro::Task<std::optional<ParentTenantContext>> {
            co_return context;
        };
        // The refresh result is not optional, so a test that empties `tenant` gets no cached
        // tenant but a default context with empty ids from the refresh.
        d.refreshTenant = [context](SessionData) -> QCoro::Task<ParentTenantContext> {
            co_return context.value_or(ParentTenantContext{});
        };
        dashboard =
            std::make_unique<ParentDashboardController>(std::move(d), ParentDashboardArgs{});
        // The opener is in place before start() and completes at once, so opening a notice leaves
        // nothing pending.
        dashboard->setActivityOpener([](ParentNotice) -> QCoro::Task<void> { co_return; }, [] {});
        dashboard->start();
        // These are EXPECTs because ASSERT macros return void and cannot be used in a function
        // that returns a value. A failed wait is therefore reported, but the test goes on.
        EXPECT_TRUE(waitReady());
        // The inbox is waited for separately from the dashboard's readiness, as the attention list
        // and the unread count are drawn from it.
        EXPECT_TRUE(waitUntil([this] { return dashboard->homeInbox().loaded(); }));
        return *dashboard;
    }

    // The actions capture the fixture, not the view. Tests keep a world from a temporary view()
    // and run its actions later, so nothing a world holds may refer back to the view that made it.
    ParentHomeView view(ParentHomeContext context = {}) {
        ParentHomeActions a;
        a.openAttention = [this](const ParentNotice& notice) {
            opened << QStringLiteral("notice:") +
                          json::readString(noticeMap(notice), {"id"}).value_or("");
        };
        // Arguments are logged as text: a true `sharedOnly` becomes "true" and a missing one an
        // empty string, as in "/reportCard kiran true".
        a.pushNamed = [this](const QString& route, const QVariantMap& args) {
            opened << route + QLatin1Char(' ') + args.value("studentId").toString() +
                          QLatin1Char(' ') + args.value("sharedOnly").toString();
        };
        // An absent day or learner is written as "-", so a call without a learner can be told from
        // one with an empty slug.
        a.openCalendar = [this](std::optional<QDate> day, std::optional<QString> slug) {
            opened << QStringLiteral("calendar ") + (day ? day->toString(Qt::ISODate) : "-") +
                          QLatin1Char(' ') + slug.value_or("-");
        };
        // A test that sets its own time keeps it; otherwise the view uses the fixture's clock,
        // which the dates of the schedule rows are measured against.
        if (context.now.isNull())
            context.now = clock;
        return ParentHomeView(*dashboard, std::move(context), std::move(a));
    }

    static QStringList titles(const QList<family::FamilyAttention>& items) {
        QStringList out;
        for (const auto& item : items)
            out << item.title;
        return out;
    }
    static QStringList actionIds(const family::LearningWorld& world) {
        QStringList out;
        for (const auto& action : world.actions)
            out << action.id;
        return out;
    }
};

// Zero has its own sentence, one takes the singular and the larger counts the plural. Zero and one
// are also checked in Afrikaans.
TEST(ParentHomeRules, TheProviderStatusLineCountsTheLinkedChildren) {
    const struct {
        int linked;
        bool afrikaans;
        const char* line;
    } cases[] = {
        {0, false, "Connected · No learners linked yet"},
        {1, false, "1 child connected"},
        {2, false, "2 children connected"},
        {6, false, "6 children connected"},
        {1, true, "1 kind gekoppel"},
        {0, true, "Gekoppel · Nog geen leerders gekoppel nie"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(providerStatusLine(c.linked, c.afrikaans), QString::fromUtf8(c.line))
            << c.linked << " " << c.afrikaans;
}

// An error outranks the saved-players hint: with error, ready and saved all set, the refresh
// message is expected. `ready` picks between "couldn't refresh" and "couldn't load", and `saved`
// alone gives the hint to connect.
TEST(ParentHomeRules, TheStatusNoticeFollowsTheRefresh) {
    const struct {
        bool error, ready, saved, afrikaans;
        std::optional<const char*> notice;
    } cases[] = {
        {false, true, false, false, std::nullopt},
        {false, true, true, false,
         "Showing your last confirmed players. Connect to refresh linked learners."},
        {true, true, false, false, "Couldn’t refresh. Showing your last loaded details."},
        {true, true, true, false, "Couldn’t refresh. Showing your last loaded details."},
        {true, false, false, false, "Couldn’t load your family. Please try again."},
        {true, false, false, true, "Kon nie jou gesin laai nie. Probeer asseblief weer."},
    };
    for (const auto& c : cases) {
        const std::optional<QString> notice =
            parentHomeNotice(c.error, c.ready, c.saved, c.afrikaans);
        // A missing notice is checked apart from the text. In the other branch "(none)" stands in
        // for a missing notice, so the failure message shows that nothing came back.
        if (!c.notice)
            EXPECT_FALSE(notice);
        else
            EXPECT_EQ(notice.value_or("(none)"), QString::fromUtf8(*c.notice));
    }
}

TEST(ParentHomeRules, ModulesAreOnWithoutConfigurationAndTheNameSkipsIds) {
    const ParentWorldModules none = parentWorldModules(std::nullopt);
    EXPECT_TRUE(none.lessons && none.schedule && none.reports);
    TenantConfig config;
    // Switching evaluations off takes away reports and leaves lessons and schedule on.
    config.modules.evaluationsEnabled = false;
    const ParentWorldModules some = parentWorldModules(config);
    EXPECT_TRUE(some.lessons && some.schedule);
    EXPECT_FALSE(some.reports);

    ParentTenantContext c;
    c.tenantId = QStringLiteral("t-1");
    c.centreId = QStringLiteral("c-1");
    c.centreName = QStringLiteral("c-1"); // an id is no name
    c.tenantName = QStringLiteral("  Riverside ");
    // The name falls through its sources in turn: the centre record's name is blank, the context's
    // centre name equals its id, so the tenant name is used, trimmed from "  Riverside " to
    // "Riverside".
    EXPECT_EQ(parentLearningWorldName(centreFromJson(Json{{"name", " "}}), c, false), "Riverside");
    EXPECT_EQ(parentLearningWorldName(centreFromJson(Json{{"name", "Hill Centre"}}), c, false),
              "Hill Centre");
    // Now the tenant name equals its id as well, which leaves no usable name and brings out the
    // general wording.
    c.tenantName = QStringLiteral("t-1");
    EXPECT_EQ(parentLearningWorldName(std::nullopt, c, false), "Your learning provider");
    // Without a context the key is a fixed one; with a context it is the tenant id and centre id
    // joined by a colon.
    EXPECT_EQ(parentLearningWorldKey(std::nullopt), "current:linked");
    EXPECT_EQ(parentLearningWorldKey(c), "t-1:c-1");
    // Without a configuration the accent is plain sky blue.
    EXPECT_EQ(parentWorldAccent(std::nullopt), QColor::fromRgba(0xFF9BDCFF));
}

TEST_F(ParentHomeViewTest, TheProviderWorldCountsTheLinkedLearners) {
    const struct {
        QList<api::StudentDto> learners;
        const char* status;
    } cases[] = {
        {{studentDto(learner("kiran", "Kiran"))}, "1 child connected"},
        {{studentDto(learner("kiran", "Kiran")), studentDto(learner("maya", "Maya"))},
         "2 children connected"},
        {{}, "Connected · No learners linked yet"},
    };
    for (const auto& c : cases) {
        // The learners are set before load(), since the controller reads them while it starts.
        students.students = c.learners;
        load();
        const std::vector<family::LearningWorld> worlds = view().worlds();
        ASSERT_EQ(worlds.size(), 1u);
        EXPECT_EQ(worlds[0].status, QString::fromUtf8(c.status));
        EXPECT_EQ(worlds[0].key, "t-riverside:riverside");
        EXPECT_EQ(worlds[0].name, "Riverside Reading");
        // Expected order: one "child:" row per learner in list order, then schedule, invoices and
        // details. With no learners those last three remain, so the provider's world is still
        // usable.
        QStringList expected;
        for (const api::StudentDto& s : c.learners)
            expected << QStringLiteral("child:") + s.slug;
        expected << "schedule"
                 << "invoices"
                 << "details";
        EXPECT_EQ(actionIds(worlds[0]), expected);
        // The old controller is destroyed before the next pass changes the learners, so it never
        // runs beside its successor.
        dashboard.reset();
        test::pump(5);
    }
}

TEST_F(ParentHomeViewTest, APublicOrCentrelessContextShowsNoWorldAndNoSchedule) {
    // Each pair breaks one condition and keeps the other valid: a public tenant with a real
    // centre, then a real tenant with a blank centre. Both ids are assigned on every pass, so
    // nothing carries over from the one before.
    for (const auto& [tenantId, centreId] :
         {std::pair{"public", "riverside"}, std::pair{"t-riverside", " "}}) {
        tenant->tenantId = QString::fromLatin1(tenantId);
        tenant->centreId = QString::fromLatin1(centreId);
        load();
        ParentHomeView v = view();
        EXPECT_TRUE(v.worlds().empty()) << tenantId;
        // An empty onOpenSchedule is how the input says that no schedule is offered.
        EXPECT_FALSE(v.input().onOpenSchedule) << tenantId;
        dashboard.reset();
        test::pump(5);
    }
}

TEST_F(ParentHomeViewTest, OnlyNewNoticesOfExactlyOneLearnerAreListedAndCounted) {
    // This completed task is what makes the lesson notice "l1" below out of date, through its
    // assignmentId "done-1".
    homeTasks = {Json{
        {"id", "done-1"}, {"studentSlug", "kiran"}, {"status", "completed"}, {"completed", true}}};
    inboxItems = {
        Json{{"id", "r1"}, {"destination", "report"}, {"studentSlug", "kiran"}},
        // Nobody, and both learners: neither belongs to exactly one.
        Json{{"id", "r2"}, {"destination", "report"}, {"studentSlug", "nobody"}},
        Json{{"id", "r3"},
             {"destination", "invoice"},
             {"studentAliases", Json::array({"kiran", "maya"})}},
        Json{{"id", "i1"}, {"destination", "invoice"}, {"studentSlug", "maya"}},
        Json{{"id", "s1"}, {"destination", "schedule"}, {"studentSlug", "maya"}},
        // A finished lesson's notice goes; an open one stays.
        Json{{"id", "l1"},
             {"destination", "lesson"},
             {"studentSlug", "kiran"},
             {"assignmentId", "done-1"}},
        Json{{"id", "l2"},
             {"destination", "lesson"},
             {"studentSlug", "kiran"},
             {"assignmentId", "open-2"}},
        // Read already, and a result notice: never listed.
        Json{{"id", "r4"},
             {"destination", "report"},
             {"studentSlug", "maya"},
             {"readAt", "2026-12-17T10:00:00Z"}},
        Json{{"id", "x1"}, {"destination", "lesson_result"}, {"studentSlug", "maya"}},
    };
    // Rows become new unless they carry a readAt, so "r4" stays read. The result notice "x1" does
    // become new, which shows that it is left out for its kind and not for being read.
    for (Json& item : inboxItems)
        if (!item.contains("readAt"))
            item["isNew"] = true;
    load();
    ParentHomeView v = view();
    const QList<family::FamilyAttention> items = v.attention();
    // Of nine rows five drop out: r2 and r3 for their learners, l1 as finished, r4 as read and x1
    // as a result. That leaves r1, i1, s1 and l2.
    EXPECT_EQ(titles(items),
              (QStringList{"New report for Kiran", "A shared invoice is available",
                           "A schedule update for Maya", "A home lesson for Kiran"}));
    EXPECT_EQ(items[0].id, "inbox:r1");
    EXPECT_EQ(items[0].detail, "Kiran");
    EXPECT_EQ(items[0].category, family::FamilyAttentionCategory::report);
    EXPECT_TRUE(items[0].unread);
    // The count matches the four listed items, although five further rows were stored and four of
    // those are marked new.
    EXPECT_EQ(v.input().unreadCount, 4);
    items[3].onOpen();
    EXPECT_EQ(opened, QStringList{"notice:l2"});
    // The result notice raises Maya's provider without a listed update.
    EXPECT_TRUE(dashboard->providerNeedsAttention(QStringLiteral("maya")));
}

TEST_F(ParentHomeViewTest, TheComingCentreLessonsFollowTheNoticesAndOpenTheCalendarAtTheirDay) {
    // Calendar rows as the home schedule holds them: one tomorrow with a blank title and a
    // description, one this afternoon whose learner name is no text, one already over.
    const auto row = [](const char* key, const char* day, const char* start) {
        return Json{
            {"id", key},
            {"key", key},
            {"kind", "lesson"},
            {"source", "learning"},
            {"day", day},
            {"timing",
             {{"date", day}, {"allDay", false}, {"recurrence", "none"}, {"startTime", start}}},
            {"lesson", {{"status", "scheduled"}}}};
    };
    // The rows are given out of time order, with tomorrow's first, so the expected titles also
    // prove that the lessons are sorted by their start.
    Json tomorrow = row("k-2", "2026-12-19", "10:00");
    tomorrow["title"] = "  ";
    tomorrow["linkedStudentName"] = "Kiran";
    tomorrow["linkedStudentId"] = "kiran";
    tomorrow["description"] = "Bring a book";
    Json today = row("k-1", "2026-12-18", "15:00");
    today["title"] = "Reading club";
    // A number in place of the name must give an empty detail and not fail. This row has no
    // linkedStudentId either, so its calendar entry ends in "-".
    today["linkedStudentName"] = 7;
    scheduleRows = {tomorrow, today, row("k-0", "2026-12-17", "15:00")};
    inboxItems = {Json{{"id", "r1"}, {"destination", "report"}, {"studentSlug", "kiran"}}};
    inboxItems[0]["isNew"] = true;
    load();
    // The schedule arrives separately from what load() waits for; without this wait the lessons
    // could still be absent from the attention list.
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeSchedule() != nullptr; }));

    ParentHomeView v = view();
    const QList<family::FamilyAttention> items = v.attention();
    EXPECT_EQ(titles(items),
              (QStringList{"New report for Kiran", "Reading club", "Upcoming activity"}));
    ASSERT_EQ(items.size(), 3);
    // The expected times come from the same placement function, so this checks that the view
    // passes start, end and label on unchanged. Two of the three rows are placed, as the one from
    // the 17th is over.
    const QList<family::ParentHomeOccurrence> placed =
        family::ParentHomeOccurrence::upcoming(scheduleRows, clock);
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(items[1].id, "schedule:k-1");
    EXPECT_EQ(items[1].detail, "");
    EXPECT_EQ(items[2].id, "schedule:k-2");
    // U+2068 and U+2069 isolate each part, so a right-to-left name or description cannot reorder
    // its neighbour or the dot between them.
    EXPECT_EQ(items[2].detail, "\u2068Kiran\u2069 · \u2068Bring a book\u2069");
    // The notice takes index 0, so lesson i of `placed` is item i + 1.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i + 1].startsAt, placed[i].start);
        EXPECT_EQ(items[i + 1].endsAt, placed[i].end);
        EXPECT_EQ(items[i + 1].timeLabel, placed[i].timeLabel(false));
        EXPECT_EQ(items[i + 1].category, family::FamilyAttentionCategory::schedule);
        EXPECT_FALSE(items[i + 1].unread);
    }
    // Opened in reverse order to show that each item carries its own day and learner, whatever its
    // place in the list.
    items[2].onOpen();
    items[1].onOpen();
    EXPECT_EQ(opened, (QStringList{"calendar 2026-12-19 kiran", "calendar 2026-12-18 -"}));
}

TEST_F(ParentHomeViewTest, TheChildWorldFollowsTheModulesAndOpensSharedReports) {
    load();
    const FamilyChild kiran = dashboard->students().first();
    family::LearningWorld world = view().childWorld(kiran);
    // No configuration was given, so the modules count as on and all three rows appear.
    EXPECT_EQ(actionIds(world), (QStringList{"reports", "schedule", "invoices"}));
    // The learner's slug is appended to the provider's key, which keeps the worlds of two children
    // at one centre apart.
    EXPECT_EQ(world.key, "t-riverside:riverside:kiran");
    EXPECT_EQ(world.status, "Connected learning");
    EXPECT_EQ(world.actions[0].subtitle, "Shared progress for Kiran");
    EXPECT_EQ(world.actions[2].subtitle, "From Riverside Reading");
    // The trailing "true" is sharedOnly: from here the parent reaches the reports in their shared
    // form.
    world.actions[0].onOpen();
    EXPECT_EQ(opened, QStringList{"/reportCard kiran true"});

    ParentHomeContext off;
    TenantConfig config;
    config.activeTenantId = QStringLiteral("t-riverside");
    // Evaluations off removes the reports row and the roster off removes the schedule row.
    // Invoices depend on neither flag, so that row is left alone.
    config.modules.evaluationsEnabled = false;
    config.modules.rosterEnabled = false;
    off.tenantConfig = config;
    EXPECT_EQ(actionIds(view(off).childWorld(kiran)), QStringList{"invoices"});
}

TEST_F(ParentHomeViewTest, TheChildWorldWritesItsRowsAgainInTheOtherLanguage) {
    load();
    family::LearningWorld world = view().childWorld(dashboard->students().first());
    ASSERT_TRUE(world.relabel);
    // Flattens a world into its status followed by title and subtitle of each action, here 1 + 3 ×
    // 2 = 7 strings, so one comparison covers every label and its order.
    const auto rows = [](const family::LearningWorld& w) {
        QStringList out{w.status};
        for (const auto& a : w.actions)
            out << a.title << a.subtitle;
        return out;
    };
    const QStringList english = rows(world);
    // The world is handed to its own relabel function, which rewrites the labels in place. Names
    // of learner and centre stay as they are; only the words around them change.
    world.relabel(world, QStringLiteral("af"));
    EXPECT_EQ(rows(world),
              (QStringList{"Gekoppelde leerwerk", "Verslae", "Gedeelde vordering vir Kiran",
                           "Rooster", "Lestye vir Kiran", "Fakture", "Van Riverside Reading"}));
    // Back to English, the rows read as the world was made; what the actions open is untouched.
    world.relabel(world, QStringLiteral("en"));
    EXPECT_EQ(rows(world), english);
    world.actions[0].onOpen();
    EXPECT_EQ(opened, QStringList{"/reportCard kiran true"});
}

TEST_F(ParentHomeViewTest, EveryLearnerIsAChildWithItsWorld) {
    // The second learner has a slug and nothing else, and must still become a child with a world.
    students.students = {studentDto(learner("kiran", "Kiran")), studentDto(Json{{"slug", "anon"}})};
    load();
    ParentHomeView v = view();
    const QList<family::FamilyChildSummary> children = v.children();
    ASSERT_EQ(children.size(), 2);
    // Looked up by id, so the test does not depend on the order in which the children are
    // returned.
    QHash<QString, family::FamilyChildSummary> byId;
    for (const auto& child : children)
        byId.insert(child.id, child);
    ASSERT_TRUE(byId.contains("student:kiran") && byId.contains("student:anon"));
    // The centre record's name comes before the tenant's names.
    EXPECT_EQ(byId["student:kiran"].subtitle, "Riverside Reading");
    EXPECT_TRUE(byId["student:anon"].world);
    const family::ParentFamilyHomeInput in = v.input();
    EXPECT_FALSE(in.notice);
    EXPECT_FALSE(in.playersLoading);
    EXPECT_FALSE(in.playersFailed);
    EXPECT_TRUE(in.onOpenSchedule);
}

TEST_F(ParentHomeViewTest, TheScreenShowsOnlyProgressUntilTheParentIsSetUp) {
    students.students = {};
    auto* screen = new ParentDashboardScreen(deps(), {}, {});
    test::WidgetHarness h(screen, QSize(900, 720));
    // The set-up waits for the event loop's next turn: until then, the progress page alone.
    EXPECT_TRUE(screen->showsProgress());
    EXPECT_EQ(screen->home(), nullptr);
    ASSERT_TRUE(waitUntil([screen] { return screen->dashboard().adultContextReady(); }));
    // The rebuild is run directly once the adult context is ready, so the checks below do not
    // depend on when the screen would refresh itself.
    screen->rebuild();
    EXPECT_FALSE(screen->showsProgress());
    ASSERT_NE(screen->home(), nullptr);
    // The object name carries the session scope's revision, so a home built under one scope can be
    // told from a home built under another.
    EXPECT_EQ(screen->home()->objectName(),
              QStringLiteral("parent-family-") + QString::number(SessionScopeChanges::revision()));
}

TEST(VessaDravekPromoCard, BenefitsStartClosedAndOpenInPlace) {
    test::WidgetHarness h(new VessaDravekPromo([] {}, QStringLiteral("Enrol")), QSize(900, 720));
    auto* promo = static_cast<VessaDravekPromo*>(h.widget());
    EXPECT_FALSE(promo->benefitsOpen());
    // The closed card must keep the benefits out of the visible text, not just report itself as
    // closed.
    EXPECT_FALSE(h.visibleText().contains("Scientific Evaluation"));
    ASSERT_TRUE(h.click("promo-benefits-toggle"));
    EXPECT_TRUE(promo->benefitsOpen());
    EXPECT_TRUE(h.visibleText().contains("Proven Results"));
    EXPECT_TRUE(h.visibleText().contains("Enrol through app — coming soon"));
    // A look at the card (PARENT_HOME_SHOTS=<folder>).
    if (const QString shots = qEnvironmentVariable("PARENT_HOME_SHOTS"); !shots.isEmpty())
        h.grab().save(shots + QStringLiteral("/promo-900.png"));
}

TEST(VessaDravekPromoCard, AWebsiteThatDoesNotOpenSaysSo) {
    // A bare host gains the https scheme and a "/" path. Blank text and a host containing a space
    // give no address at all.
    EXPECT_EQ(VessaDravekPromo::websiteAddress(QStringLiteral("centre.example"))->toString(),
              "https://centre.example/");
    EXPECT_FALSE(VessaDravekPromo::websiteAddress(QStringLiteral(" ")));
    EXPECT_FALSE(VessaDravekPromo::websiteAddress(QStringLiteral("bad host/x")));
    // The launcher can end in three ways: true, false or an exception. The last two must look the
    // same to the user.
    const struct {
        const char* name;
        std::function<QCoro::Task<bool>(QUrl)> launcher;
        bool failed;
    } cases[] = {
        {"opened", [](QUrl) -> QCoro::Task<bool> { co_return true; }, false},
        {"no browser", [](QUrl) -> QCoro::Task<bool> { co_return false; }, true},
        {"launcher throws",
         [](QUrl) -> QCoro::Task<bool> {
             throw TessalyException(QStringLiteral("no launcher"));
             // Never reached, but it makes the lambda a coroutine. Without it the exception would
             // leave the call itself instead of being raised when the task is awaited.
             co_return true;
         },
         true},
    };
    for (const auto& c : cases) {
        auto* page = new QWidget;
        // The promo is not given this host; the two share only the parent page, and the message
        // still has to arrive here.
        auto* host = new ui::SnackBarHost(page);
        auto* promo = new VessaDravekPromo([] {}, QStringLiteral("Enrol"), page);
        test::WidgetHarness h(page, QSize(900, 720));
        QStringList seen;
        promo->setLauncher([&seen, &c](QUrl url) {
            seen << url.toString();
            return c.launcher(url);
        });
        // Runs the task to its end, so the launcher has answered and any message is set before the
        // checks.
        runTask(promo->openWebsite());
        // Exactly one address is expected in each case, so a failed launch is not tried again.
        EXPECT_EQ(seen, QStringList{"https://www.vessadravek.example/"}) << c.name;
        EXPECT_EQ(host->currentText(),
                  c.failed ? QStringLiteral("Could not open the website. Please try again.")
                           : QString())
            << c.name;
    }
}

// The sheet reports choices and leaves closing to its owner: after all three clicks, the close
// button included, it is still visible.
TEST(PlayerStartSheetCard, ChoicesRunTheirCallbacksAndTheSheetStays) {
    QStringList ran;
    test::WidgetHarness h(new PlayerStartSheet([&] { ran << "create"; }, [&] { ran << "connect"; },
                                               [&] { ran << "close"; }),
                          QSize(560, 400));
    EXPECT_TRUE(h.visibleText().contains("Ready for lift-off?"));
    EXPECT_TRUE(h.visibleText().contains("PLAY & EXPLORE"));
    ASSERT_TRUE(h.click("start-choice-create"));
    ASSERT_TRUE(h.click("start-choice-connect"));
    ASSERT_TRUE(h.click("start-sheet-close"));
    EXPECT_EQ(ran, (QStringList{"create", "connect", "close"}));
    EXPECT_TRUE(h.widget()->isVisible());
    EXPECT_EQ(h.find<QToolButton>("start-sheet-close")->toolTip(), "Close");
    // The picture is written only when the variable is set, so an ordinary run leaves no files
    // behind.
    if (const QString shots = qEnvironmentVariable("PARENT_HOME_SHOTS"); !shots.isEmpty())
        h.grab().save(shots + QStringLiteral("/start-sheet.png"));
    // Too little room scrolls instead of squeezing the choices.
    h.resize(QSize(360, 200));
    EXPECT_TRUE(h.find<QWidget>("start-sheet-scroll"));
}

} // namespace
} // namespace tessaly::parent
