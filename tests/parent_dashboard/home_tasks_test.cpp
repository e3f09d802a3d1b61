/*
 * Checks how home lessons are sorted into active and completed, and when the dashboard refreshes
 * them and the data around them: family players, invoices, outbox, home schedule and attention
 * marks. The first tests call splitHomeTasks() directly, without a controller. The others open a
 * real dashboard on the shared fixture, let the first load settle, note the counters, trigger a
 * refresh and compare. Because refreshes run asynchronously, a test waits for a counter or
 * revision to move, then pumps a little longer to show that nothing more follows.
 */
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "tests/parent_dashboard/dashboard_fixture.h"

namespace tessaly::parent {
namespace {

using test::pump;
using test::runTask;
using test::waitUntil;
using test_support::DashboardTest;

// A null slug leaves the learner key out altogether, which is not the same as an empty one.
Json task(const char* id, const char* slug, const char* status, const char* at) {
    Json t{{"id", id}, {"status", status}, {"assigned_at", at}};
    if (slug)
        t["studentSlug"] = slug;
    return t;
}

// Keeps the order of the list, so comparing ids also checks the sorting.
QStringList idsOf(const QList<Json>& tasks) {
    QStringList out;
    for (const Json& t : tasks)
        out.append(homeTaskId(t));
    return out;
}

struct SplitCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    QList<Json> tasks;
    // Task id to submission state, "pending" or "submitted" in these tests.
    QHash<QString, QString> outbox;
    QStringList active;
    QStringList completed;
};

class HomeTaskSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(HomeTaskSplit, ListsOfOneAnswer) {
    const SplitCase& c = GetParam();
    const HomeTaskLists lists = splitHomeTasks(c.tasks, c.outbox);
    EXPECT_EQ(idsOf(lists.active), c.active);
    EXPECT_EQ(idsOf(lists.completed), c.completed);
    // Splitting an answer does not mark it as the device's copy.
    EXPECT_FALSE(lists.fromCache);
}

// In the first row " KIRAN " counts as kiran, so three tasks belong to one learner and the newest,
// of 3 December, is kept; the older two land in neither list. Without a learner key nothing is
// grouped, so b and a both stay, newest first. Of the completed ones d3 has no date and comes
// last, and its completed flag is enough without a status. In the last row the created_at of x, 5
// December, beats the assigned_at of y, 4 December, and assignmentId serves as the id.
INSTANTIATE_TEST_SUITE_P(
    Table, HomeTaskSplit,
    ::testing::Values(SplitCase{"newestOfOneLearnerWhateverTheCase",
                                {task("old", "kiran", "assigned", "2026-12-01T08:00:00Z"),
                                 task("new", " KIRAN ", "sent", "2026-12-03T08:00:00Z"),
                                 task("mid", "Kiran", "viewed", "2026-12-02T08:00:00Z")},
                                {},
                                {"new"},
                                {}},
                      SplitCase{"withoutALearnerKeyAllStay",
                                {task("a", nullptr, "assigned", "2026-12-01T08:00:00Z"),
                                 task("b", nullptr, "", "2026-12-02T08:00:00Z")},
                                {},
                                {"b", "a"},
                                {}},
                      SplitCase{"cancelledIsInNeither",
                                {task("c", "maya", "cancelled", "2026-12-01T08:00:00Z")},
                                {},
                                {},
                                {}},
                      SplitCase{"aPendingCompletionIsDoneAlready",
                                {task("p", "kiran", "assigned", "2026-12-01T08:00:00Z")},
                                {{"p", "pending"}},
                                {},
                                {"p"}},
                      SplitCase{"allCompletedAreKept",
                                {task("d1", "maya", "completed", "2026-12-01T08:00:00Z"),
                                 task("d2", "maya", "submitted", "2026-12-02T08:00:00Z"),
                                 Json{{"id", "d3"}, {"studentSlug", "maya"}, {"completed", true}}},
                                {},
                                {},
                                {"d2", "d1", "d3"}},
                      SplitCase{"createdAtWhenNotAssigned",
                                {Json{{"assignmentId", "x"},
                                      {"student_slug", "zara"},
                                      {"created_at", "2026-12-05T08:00:00Z"}},
                                 task("y", "zara", "assigned", "2026-12-04T08:00:00Z")},
                                {},
                                {"x"},
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both outbox states move a task to the completed list, but only "submitted" rewrites its status:
// s becomes "completed", while p keeps "started" and is flagged as pending. The two have the same
// time, so the indexes below rely on the input order being kept for equal times.
TEST(HomeTaskOutbox, ASentCompletionMarksTheTaskCompleted) {
    const HomeTaskLists lists =
        splitHomeTasks({task("s", "kiran", "assigned", "2026-12-01T08:00:00Z"),
                        task("p", "maya", "started", "2026-12-01T08:00:00Z")},
                       {{"s", "submitted"}, {"p", "pending"}});
    ASSERT_EQ(lists.completed.size(), 2);
    EXPECT_EQ(json::toQString(json::member(lists.completed[0], "status")),
              QStringLiteral("completed"));
    EXPECT_FALSE(json::member(lists.completed[0], "submissionPending").get<bool>());
    EXPECT_EQ(json::toQString(json::member(lists.completed[1], "status")),
              QStringLiteral("started"));
    EXPECT_TRUE(json::member(lists.completed[1], "submissionPending").get<bool>());
}

class ParentDashboardHomeTasks : public DashboardTest {
protected:
    // Lays one home request straight into the table. The time serves as both assigned_at and
    // created_at, and its first ten characters are the day: "2026-12-17T08:00:00" gives
    // "2026-12-17".
    void localCatchup(const char* slug, const char* status, const char* at) {
        files.exec(QStringLiteral("INSERT INTO catchup_requests (franchise_id, day, slot, "
                                  "student_slug, target, status, assigned_at, created_at) VALUES "
                                  "('riverside', ?, '15:00', ?, 'home', ?, ?, ?)"),
                   {QString::fromUtf8(at).left(10), QString::fromUtf8(slug),
                    QString::fromUtf8(status), QString::fromUtf8(at), QString::fromUtf8(at)});
    }
};

TEST_F(ParentDashboardHomeTasks, AnUnreachableServiceShowsTheDevicesCopy) {
    homeTasksFail = true;
    open();
    ASSERT_TRUE(waitReady());
    // The revision moves even though the fetch failed, because falling back to the device's copy
    // counts as an answer. The table has no rows yet, so both lists are empty.
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeTasksRevision() >= 1; }));
    EXPECT_TRUE(dashboard->homeTasksFromCache());
    EXPECT_TRUE(dashboard->activeHomeTasks().isEmpty());
    EXPECT_TRUE(dashboard->completedHomeTasks().isEmpty());

    // The local table of every learner of the guardian stands in.
    const qint64 parentId = *dashboard->resolveParentId();
    // Has no WHERE clause on purpose of the setup: every learner in the file becomes this
    // guardian's.
    files.exec(QStringLiteral("UPDATE students SET parent_id = ?"), {parentId});
    runTask(files.helper().getDoAtHomeAssignmentsForParent(parentId, {}));
    localCatchup("kiran", "assigned", "2026-12-17T08:00:00");
    localCatchup("maya", "viewed", "2026-12-16T08:00:00");
    localCatchup("maya", "completed", "2026-12-10T08:00:00");
    const int revision = dashboard->homeTasksRevision();
    const int families = family->forcedLoads;
    dashboard->refreshLiveLessonState(true);
    // The refresh runs in the background; a higher revision tells that its lists have replaced the
    // old ones.
    ASSERT_TRUE(waitUntil([&] { return dashboard->homeTasksRevision() > revision; }));
    const QList<Json> active = homeTaskMaps(dashboard->activeHomeTasks());
    // The "assigned" and the "viewed" row are active, newest first: kiran's of 17 December comes
    // before maya's of 16 December. Maya's "completed" row goes to the other list and does not
    // hide her active one.
    ASSERT_EQ(active.size(), 2);
    EXPECT_TRUE(homeTaskId(active[0]).startsWith(QStringLiteral("local-")));
    EXPECT_EQ(json::toQString(json::member(active[0], "title")),
              QStringLiteral("Home lesson requested"));
    EXPECT_EQ(json::toQString(json::member(active[0], "student_slug")), QStringLiteral("kiran"));
    EXPECT_TRUE(json::member(active[1], "isNew").get<bool>());
    ASSERT_EQ(dashboard->completedHomeTasks().size(), 1);
    EXPECT_FALSE(
        json::member(homeTaskMap(dashboard->completedHomeTasks()[0]), "is_new").get<bool>());
    pump(20);
    EXPECT_EQ(family->forcedLoads, families); // the device's copy never reloads the players
}

// With n fetches so far, the first refresh is held at the gate as n + 1. The poll tick is dropped,
// and the two forced requests merge into a single follow-up, n + 2. The last pump shows that no
// third one comes.
TEST_F(ParentDashboardHomeTasks, OneRefreshAtATimeAndOneMoreForAForcedRequest) {
    open();
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeTasksRevision() >= 1; }));
    homeTasksGate = std::make_shared<async::Gate>();
    const int fetches = homeTaskFetches;
    dashboard->refreshLiveLessonState(false);
    ASSERT_TRUE(waitUntil([&] { return homeTaskFetches == fetches + 1; }));
    dashboard->pollTick();                   // unforced: dropped
    dashboard->refreshLiveLessonState(true); // forced: kept once
    dashboard->refreshLiveLessonState(true);
    // The local pointer is needed to open the gate the held fetch waits on. The field is cleared
    // first, so the follow-up fetch finds no gate at all.
    const std::shared_ptr<async::Gate> gate = homeTasksGate;
    homeTasksGate.reset();
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return homeTaskFetches == fetches + 2; }));
    pump(50);
    EXPECT_EQ(homeTaskFetches, fetches + 2);
}

TEST_F(ParentDashboardHomeTasks, AFirstSeenSubmissionReloadsTheFamilyPlayersOnce) {
    homeTasks = {task("h1", "kiran", "assigned", "2026-12-17T08:00:00Z")};
    open();
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeTasksRevision() >= 1; }));
    // Lets player loads from the start finish, so they are not counted against the baseline taken
    // next.
    pump(20);
    const int before = family->forcedLoads;
    submissions = {{"h1", "submitted"}};
    // The first round sees h1 submitted for the first time and reloads the players. The second
    // gets the same state again and must not, so two rounds add one load.
    for (int i = 0; i < 2; ++i) {
        const int revision = dashboard->homeTasksRevision();
        dashboard->refreshLiveLessonState(true);
        ASSERT_TRUE(waitUntil([&] { return dashboard->homeTasksRevision() > revision; }));
        pump(20);
    }
    EXPECT_EQ(family->forcedLoads, before + 1);
    // The service still calls h1 "assigned"; the submission alone moves it to the completed list.
    EXPECT_TRUE(dashboard->activeHomeTasks().isEmpty());
    EXPECT_EQ(dashboard->completedHomeTasks().size(), 1);
}

// A submission refreshes the home lessons and forces a reload of the players even though the
// dashboard is not the visible route. While the protected return is pending, the same call fetches
// nothing.
TEST_F(ParentDashboardHomeTasks, ALessonSubmittedUnderKidModeRefreshesTheHome) {
    open();
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeTasksRevision() >= 1; }));
    pump(20);
    visible = false; // the child's screens lie on top
    const int fetches = homeTaskFetches;
    const int loads = family->forcedLoads;
    dashboard->onLessonSubmission();
    ASSERT_TRUE(waitUntil([&] { return homeTaskFetches == fetches + 1; }));
    EXPECT_EQ(family->forcedLoads, loads + 1);
    // Not while Kid Mode's return is pending.
    SessionScopeChanges::setProtectedReturnPending(true);
    pump(20);
    dashboard->onLessonSubmission();
    pump(20);
    EXPECT_EQ(homeTaskFetches, fetches + 1);
}

// ---- refreshers
// ----------------------------------------------------------------------------------

TEST_F(ParentDashboardHomeTasks, InvoicesAreAskedOncePerMinuteUnlessForced) {
    open();
    ASSERT_TRUE(waitReady());
    // One request per learner, so a full round for kiran and maya is two.
    ASSERT_TRUE(waitUntil([this] { return invoiceAsks.size() == 2; }));
    pump(20);
    invoiceAsks.clear();
    clock = clock.addSecs(61); // the load's own refresh was the last one
    // The second call falls within a minute of the first, so the two together make one round of
    // two requests.
    dashboard->refreshVisibleInvoiceCounts();
    dashboard->refreshVisibleInvoiceCounts();
    ASSERT_TRUE(waitUntil([this] { return invoiceAsks.size() == 2; }));
    pump(20);
    clock = clock.addSecs(30);
    dashboard->refreshVisibleInvoiceCounts();
    pump(20);
    EXPECT_EQ(invoiceAsks.size(), 2); // within 60 s of the last: nothing
    // Force passes over the minute, only 30 seconds after the last round. The flag reaches the
    // service too: entries 2 and 3 carry true, while entry 0 of the plain round carries false.
    dashboard->refreshVisibleInvoiceCounts(true);
    ASSERT_TRUE(waitUntil([this] { return invoiceAsks.size() == 4; }));
    EXPECT_TRUE(invoiceAsks[2].second);
    EXPECT_TRUE(invoiceAsks[3].second);
    EXPECT_FALSE(invoiceAsks[0].second);
}

TEST_F(ParentDashboardHomeTasks, AnInvoiceAnswerForAnotherLearnerSetIsDropped) {
    invoices::ParentInvoice fresh;
    fresh.studentSlug = QStringLiteral("kiran");
    fresh.status = QStringLiteral("approved");
    fresh.shareVersion = QStringLiteral("v1");
    fresh.isUnread = true;
    invoiceLists.insert(QStringLiteral("kiran"), {fresh});
    // Set before open(), so the very first round, asked for kiran and maya, is held.
    invoiceGate = std::make_shared<async::Gate>();
    open();
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(waitUntil([this] { return invoiceAsks.size() == 2; }));
    // A reload finds one learner less while the invoices are out.
    students.students = {test_support::studentDto(test_support::learner("kiran", "Kiran"))};
    // After this load only kiran is left, so the held round belongs to a learner set that no
    // longer applies.
    runTask(dashboard->load());
    invoiceGate->open();
    pump(50);
    EXPECT_TRUE(dashboard->invoiceNotices().isEmpty());
    // With no scope set, the whole late answer was dropped, kiran's part included, although kiran
    // is still shown.
    EXPECT_FALSE(dashboard->invoiceScope());

    invoiceGate.reset();
    // Forced because the clock has not moved since the earlier round, and a plain request could
    // fall within the minute.
    dashboard->refreshVisibleInvoiceCounts(true);
    ASSERT_TRUE(waitUntil([this] { return dashboard->invoiceScope().has_value(); }));
    EXPECT_TRUE(dashboard->invoiceNotices().value(QStringLiteral("kiran")));
    EXPECT_TRUE(dashboard->providerNeedsAttention(QStringLiteral("kiran")));
    EXPECT_EQ(dashboard->initialInvoices().size(), 1);
}

// The load drains once. A forced inbox refresh right after it does not drain again, so force does
// not shorten the interval. At 19 seconds there is still one drain; at exactly 20 the second
// follows, again with a limit of 5.
TEST_F(ParentDashboardHomeTasks, TheOutboxIsDrainedFiveRowsAtMostEvery20Seconds) {
    open();
    ASSERT_TRUE(waitReady());
    pump(50);
    ASSERT_EQ(drains, QList<int>{5});
    runTask(dashboard->refreshInbox(true));
    clock = clock.addSecs(19);
    runTask(dashboard->refreshInbox());
    EXPECT_EQ(drains.size(), 1);
    clock = clock.addSecs(1);
    runTask(dashboard->refreshInbox());
    EXPECT_EQ(drains, (QList<int>{5, 5}));
    EXPECT_TRUE(dashboard->homeInbox().loaded());
}

TEST_F(ParentDashboardHomeTasks, NoHomeScheduleBeforeTheFirstLoadEnds) {
    studentsGate = std::make_shared<async::Gate>();
    open();
    // The guardian is known at this point but the learner fetch is still held, which is the state
    // the test needs.
    ASSERT_TRUE(waitUntil([this] { return dashboard->adultContextReady(); }));
    dashboard->refreshHomeSchedule(true);
    dashboard->pollTick();
    pump(20);
    // Neither a forced refresh nor a poll tick gets through before the load ends, and the schedule
    // object has not even been made.
    EXPECT_EQ(scheduleRefreshes, 0);
    EXPECT_EQ(dashboard->homeSchedule(), nullptr);
    studentsGate->open();
    ASSERT_TRUE(waitUntil([this] { return scheduleRefreshes == 1; }));
    // The cast holds because the fixture's factory makes no other type.
    auto* schedule = static_cast<test_support::FakeHomeSchedule*>(dashboard->homeSchedule());
    ASSERT_EQ(schedule->last.size(), 2);
    EXPECT_EQ(schedule->last[0].linkedStudentId, QStringLiteral("kiran"));
    EXPECT_EQ(schedule->last[0].centreId, QStringLiteral("riverside"));
}

// Makes a player that stands for a learner of the riverside centre, the centre used by the
// fixture's session. The aliases are further slugs under which the same learner may be known.
family::FamilyPlayer familyStudent(const char* id, const char* slug, QStringList aliases = {}) {
    family::FamilyPlayer p;
    p.playerId = QString::fromUtf8(id);
    p.sourceKind = QStringLiteral("student");
    p.centreId = QStringLiteral("riverside");
    p.studentSlug = QString::fromUtf8(slug);
    p.studentAliases = std::move(aliases);
    return p;
}

// Kiran matches p1 by slug and p2 by alias, so with two candidates there is no answer. Maya
// matches p3 alone. A personal player is found when its cloud_id equals personalLocalId, so
// "cloud-9" matches and "cloud-1" does not.
TEST_F(ParentDashboardHomeTasks, AFamilyPlayerStandsForALearnerOnlyWhenItIsTheOnlyOne) {
    open();
    ASSERT_TRUE(waitReady());
    family::FamilyPlayer personal;
    personal.playerId = QStringLiteral("home-1");
    personal.sourceKind = QStringLiteral("personal");
    personal.personalLocalId = QStringLiteral("cloud-9");
    // No announce() is needed, because the lookups below read the list as it stands.
    family->list = {familyStudent("p1", "kiran"), familyStudent("p2", "other", {"kiran"}),
                    familyStudent("p3", "maya", {"maya-2"}), personal};
    const FamilyChild kiran = learnerFromJson(test_support::learner("kiran", "Kiran"));
    const FamilyChild maya = learnerFromJson(test_support::learner("maya", "Maya"));
    EXPECT_FALSE(dashboard->familyDisplayPlayer(kiran));
    ASSERT_TRUE(dashboard->familyDisplayPlayer(maya));
    EXPECT_EQ(dashboard->familyDisplayPlayer(maya)->playerId, QStringLiteral("p3"));
    EXPECT_TRUE(dashboard->familyDisplayPlayer(playerFromJson(Json{{"cloud_id", "cloud-9"}})));
    EXPECT_FALSE(dashboard->familyDisplayPlayer(playerFromJson(Json{{"cloud_id", "cloud-1"}})));
    const auto schedule = dashboard->linkedScheduleStudents();
    ASSERT_EQ(schedule.size(), 2);
    // The schedule follows the same rule: ambiguous kiran gets no aliases, while maya gets her own
    // slug followed by the alias of p3.
    EXPECT_TRUE(schedule[0].aliases.isEmpty());
    EXPECT_EQ(schedule[1].aliases, (QStringList{"maya", "maya-2"}));
}

TEST_F(ParentDashboardHomeTasks, TheAttentionSetIsRebuiltOncePerListChange) {
    // n1 is new and marks maya. n2 is new but names no learner of this family, and n3 has been
    // read, so kiran stays unmarked.
    inboxItems = {
        Json{{"id", "n1"},
             {"destination", "lesson_result"},
             {"studentSlug", "maya"},
             {"isNew", true}},
        Json{{"id", "n2"}, {"destination", "report"}, {"studentSlug", "nobody"}, {"isNew", true}},
        Json{{"id", "n3"},
             {"destination", "report"},
             {"studentSlug", "kiran"},
             {"readAt", "2026-12-17T10:00:00Z"}}};
    open();
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeInbox().loaded(); }));
    const int before = dashboard->attentionRebuilds();
    EXPECT_TRUE(dashboard->providerNeedsAttention(QStringLiteral("maya")));
    EXPECT_FALSE(dashboard->providerNeedsAttention(QStringLiteral("kiran")));
    EXPECT_FALSE(dashboard->providerNeedsAttention(QString()));
    // Three lookups, one rebuild: the set is made when it is first asked for after a change and
    // then reused. An empty slug is answered with false.
    EXPECT_EQ(dashboard->attentionRebuilds(), before + 1);
    // "lesson_result" only raises attention; it is never a new notice on its own.
    EXPECT_EQ(dashboard->unreadNotifications(), 0);
    // The same answer again keeps the set; a changed one rebuilds it once.
    runTask(dashboard->refreshInbox(true));
    EXPECT_TRUE(dashboard->providerNeedsAttention(QStringLiteral("maya")));
    EXPECT_EQ(dashboard->attentionRebuilds(), before + 1);
    // A new invoice notice for kiran changes the list. It marks kiran beside maya, costs one more
    // rebuild for the two lookups, and is the first to count as unread, so that number goes from 0
    // to 1.
    inboxItems.append(
        Json{{"id", "n4"}, {"destination", "invoice"}, {"studentSlug", "kiran"}, {"isNew", true}});
    runTask(dashboard->refreshInbox(true));
    EXPECT_TRUE(dashboard->providerNeedsAttention(QStringLiteral("kiran")));
    EXPECT_TRUE(dashboard->providerNeedsAttention(QStringLiteral("maya")));
    EXPECT_EQ(dashboard->attentionRebuilds(), before + 2);
    EXPECT_EQ(dashboard->unreadNotifications(), 1);
}

} // namespace
} // namespace tessaly::parent
