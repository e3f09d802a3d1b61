/*
 * Covers the parent dashboard from its plain rule functions through its store and activity inbox
 * to the development backend. The rule tests pass JSON maps or database rows to free functions and
 * compare the results, while the store test builds its table by hand in a temporary database. The
 * inbox tests steer the fixture through shared fields: inboxItems, postsFail and inboxGate shape
 * the gateway's answers, and posts records the calls it accepted. The last tests call the
 * development handlers directly and feed their answers to the same task, notice and invoice rules,
 * so sample data and rules have to stay in step.
 */
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/features/public/parent_notification_rules.h"
#include "app/services/device_token_service.h"
#include "tests/parent_dashboard/dashboard_fixture.h"
#include "tools/dev_backend/dev_parent.h"
#include "tools/dev_backend/dev_problem_reports.h"

namespace tessaly::parent {
namespace {

using test::pump;
using test::runTask;
using test::waitUntil;

// Slugs are matched after trimming and without regard to case, so "kiran", " KIRAN " and the local
// "Kiran" are one learner. Of two server rows for the same learner the later one wins, a row with
// a blank slug is dropped, and student_slug serves where slug is missing. Four server rows and one
// local row therefore give two learners.
TEST(GuardianRules, MergeKeepsLocalColumnsUnderServerValuesAndAppendsTheRest) {
    const QList<Json> server = {Json{{"slug", "kiran"}, {"name", "Kiran A"}},
                                Json{{"slug", " KIRAN "}, {"name", "Kiran B"}},
                                Json{{"slug", ""}, {"name", "No slug"}},
                                Json{{"student_slug", "maya"}, {"name", "Maya"}}};
    const QList<Json> local = {Json{{"slug", "Kiran"}, {"name", "Old"}, {"school_grade", "3"}}};
    const QList<Json> merged = mergeGuardianLearners(server, local);
    // A hard assertion, because the next checks index both elements.
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(json::toQString(json::member(merged[0], "name")), QStringLiteral("Kiran B"));
    // The server rows carry no school_grade, so the "3" can only come from the local map. A merge
    // that replaced the whole map would lose it.
    EXPECT_EQ(json::toQString(json::member(merged[0], "school_grade")), QStringLiteral("3"));
    EXPECT_EQ(dashboardStudentSlug(merged[1]), QStringLiteral("maya"));
    EXPECT_EQ(mergeGuardianLearners(server, {}).size(), 2);
    // Duplicates collapse here too. The later spelling is the one returned, trimmed but with its
    // capitals kept.
    EXPECT_EQ(guardianLearnerSlugs(server), (QStringList{"KIRAN", "maya"}));
}

// Learners and players are read from differently keyed maps into the same record type. A learner's
// slug falls back to studentNumber. A player's slug is its id as text, and playerSlug puts
// "arcade_player:" before it, so id 5 gives "5" and "arcade_player:5".
TEST(FamilyChildRecord, ReadsWhatTheCardsShowFromEitherKindOfMap) {
    const struct {
        const char* name;
        Json row;
        bool isStudent;
        const char* slug;
        const char* playerSlug;
        // Empty when the map has no usable name: a name of blanks counts as none, and a player's
        // screen_name wins over its name.
        std::optional<const char*> shownName;
        // Read from school_grade before grade. "Grade R" becomes 0, which is a real grade and must
        // stay distinct from no value; "13" is out of range and becomes no value.
        std::optional<int> grade;
    } cases[] = {
        {"learner by slug", Json{{"slug", " kiran "}, {"name", " Kiran "}, {"grade", "3"}}, true,
         "kiran", "kiran", "Kiran", 3},
        {"learner by student number, school grade first",
         Json{{"studentNumber", "S-9"}, {"school_grade", "Grade R"}, {"grade", "5"}}, true, "S-9",
         "S-9", std::nullopt, 0},
        {"blank name, grade out of range", Json{{"slug", "a"}, {"name", "  "}, {"grade", "13"}},
         true, "a", "a", std::nullopt, std::nullopt},
        {"player with a whole-number id",
         Json{{"id", 5}, {"screen_name", "Zee"}, {"name", "Ignored"}}, false, "5",
         "arcade_player:5", "Zee", std::nullopt},
        {"player with a text id", Json{{"id", "7"}, {"cloud_id", "c-7"}}, false, "7",
         "arcade_player:7", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const FamilyChild child = c.isStudent ? learnerFromJson(c.row) : playerFromJson(c.row);
        EXPECT_EQ(child.isStudent(), c.isStudent) << c.name;
        EXPECT_EQ(child.slug(), QString::fromUtf8(c.slug)) << c.name;
        EXPECT_EQ(child.playerSlug(), QString::fromUtf8(c.playerSlug)) << c.name;
        EXPECT_EQ(child.name(), c.shownName
                                    ? std::optional<QString>(QString::fromUtf8(*c.shownName))
                                    : std::nullopt)
            << c.name;
        EXPECT_EQ(child.schoolGrade(), c.grade) << c.name;
        // Trimming and fallbacks apply to the accessors alone. The stored map still holds " kiran
        // " with its blanks, so keys the record does not interpret survive a round trip.
        EXPECT_EQ(familyChildMap(child), c.row) << c.name << ": the map goes on whole";
    }
    // playerId needs a JSON number. The text "5" gives no playerId, although a text id still works
    // as a slug in the table above.
    const FamilyChild numbered = playerFromJson(Json{{"id", 5}});
    EXPECT_EQ(numbered.playerId(), std::optional<qint64>(5));
    EXPECT_FALSE(playerFromJson(Json{{"id", "5"}}).playerId());
    EXPECT_EQ(playerFromJson(Json{{"id", "7"}, {"cloud_id", "c-7"}}).cloudId(),
              std::optional<QString>("c-7"));
    // A notice's slug and name replace the learner's own, the rest of the map kept.
    const FamilyChild renamed =
        learnerFromJson(Json{{"slug", "kiran"}, {"name", "Kiran"}, {"avatar", "a.png"}})
            .renamed(QStringLiteral("kiran-2"), QStringLiteral("K"));
    EXPECT_EQ(renamed.slug(), "kiran-2");
    EXPECT_EQ(renamed.name(), std::optional<QString>("K"));
    EXPECT_EQ(renamed.avatar(), std::optional<QString>("a.png"));
}

// Three outcomes must stay apart: no table or no row gives no binding, a row with a NULL remote_id
// gives a binding without a remote id, and a filled row gives both.
TEST(DashboardStore, APlayersCloudBindingIsItsTextRemoteIdOnly) {
    test::TempDatabase files;
    DbParentDashboardStore store(files.helper());
    // The result is unused. The helper does a read first, so the DROP below comes after whatever
    // that read sets up and the first lookup really finds no table.
    runTask(files.helper().getParentById(0));
    files.exec(QStringLiteral("DROP TABLE IF EXISTS arcade_cloud_bindings"));
    EXPECT_FALSE(runTask(store.arcadeCloudBinding(QStringLiteral("arcade_player:1"))))
        << "no table, no binding";
    files.exec(QStringLiteral("CREATE TABLE arcade_cloud_bindings (student_slug TEXT, owner_key "
                              "TEXT, remote_id TEXT)"));
    // Player 1 has a remote id, player 2 has a row with NULL, and player 3, looked up last, has no
    // row.
    files.exec(QStringLiteral("INSERT INTO arcade_cloud_bindings VALUES ('arcade_player:1', 'o', "
                              "'remote-1'), ('arcade_player:2', 'o', NULL)"));
    const auto bound = runTask(store.arcadeCloudBinding(QStringLiteral("arcade_player:1")));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->remoteId, std::optional<QString>("remote-1"));
    const auto unbound = runTask(store.arcadeCloudBinding(QStringLiteral("arcade_player:2")));
    // The binding itself has to be present before its missing remote id means anything.
    ASSERT_TRUE(unbound);
    EXPECT_FALSE(unbound->remoteId);
    EXPECT_FALSE(runTask(store.arcadeCloudBinding(QStringLiteral("arcade_player:3"))));
}

// Most of these rules are fallback chains, so each check places a value that must be passed over
// beside, or instead of, the one that should win.
TEST(GuardianRules, NamesAvatarKeysAndFirstText) {
    EXPECT_EQ(combineGuardianName(Json{{"parent_name", "Ann"}, {"parent_surname", " Lee "}}),
              std::optional<QString>(QStringLiteral("Ann Lee")));
    // A guardian_name alone gives no combined name, unlike the parent_name and parent_surname pair
    // above.
    EXPECT_FALSE(combineGuardianName(Json{{"guardian_name", "Ann"}}));
    // The first list holds only a "guardian" entry, which is not taken as the display name, so the
    // search goes on to parentFullName in the second list.
    EXPECT_EQ(resolveGuardianDisplayName({Json{{"guardian", "Centre One"}}},
                                         {Json{{"parentFullName", "Linked Parent"}}}),
              std::optional<QString>(QStringLiteral("Linked Parent")));
    // The id comes first, then the trimmed, lower-cased name, then the word default. Changing this
    // format would change the key under which an avatar is looked up.
    EXPECT_EQ(guardianAvatarKey(12, std::nullopt), QStringLiteral("guardian_avatar_12"));
    EXPECT_EQ(guardianAvatarKey(std::nullopt, Json{{"name", "  Ann Lee "}}),
              QStringLiteral("guardian_avatar_ann lee"));
    EXPECT_EQ(guardianAvatarKey(std::nullopt, std::nullopt),
              QStringLiteral("guardian_avatar_default"));
    // Null and blank text are skipped, while a number counts as text: 42 is reached before "x" and
    // returned as "42".
    EXPECT_EQ(firstNonEmptyString({Json(nullptr), Json("  "), Json(42), Json("x")}),
              std::optional<QString>(QStringLiteral("42")));
    EXPECT_EQ(dashboardStudentSlug(Json{{"studentNumber", 1007}}), QStringLiteral("1007"));
    // Role names are compared without regard to case, as the mixed spellings show.
    for (const char* role : {"guardian", "Parent", "public_parent", "AFFILIATED_PARENT"})
        EXPECT_TRUE(isGuardianRole(QString::fromUtf8(role))) << role;
    EXPECT_FALSE(isGuardianRole(QStringLiteral("centre_admin")));
}

// A local database row is reshaped into the keys used for remote tasks: created_at becomes
// assigned_at, and franchise_id moves into the payload as franchise_slug. The id gets the prefix
// "local-", so row 4 becomes "local-4".
TEST(LocalCatchupTask, HasTheServicesShape) {
    const QVariantMap row{{"id", 4},
                          {"student_slug", "kiran"},
                          {"status", "viewed"},
                          {"created_at", "c"},
                          {"day", "Mon"},
                          {"slot", " "},
                          {"franchise_id", "riverside"}};
    const Json t = taskFromLocalCatchup(row);
    EXPECT_EQ(json::toQString(json::member(t, "id")), QStringLiteral("local-4"));
    EXPECT_EQ(json::toQString(json::member(t, "assigned_at")), QStringLiteral("c"));
    // The row has no target, so this is the default.
    EXPECT_EQ(json::toQString(json::member(t, "target")), QStringLiteral("home"));
    // A status of "viewed" still counts as new.
    EXPECT_TRUE(json::member(t, "is_new").get<bool>());
    const Json& payload = json::member(t, "payload");
    EXPECT_TRUE(json::present(payload, "day"));
    // The slot holds one blank, so it does not count as present, while day does.
    EXPECT_FALSE(json::present(payload, "slot"));
    EXPECT_EQ(json::toQString(json::member(payload, "franchise_slug")),
              QStringLiteral("riverside"));
    // An empty row still gives a usable task: the id is plain "local" without a dash, and the
    // status falls back to "assigned".
    EXPECT_EQ(json::toQString(json::member(taskFromLocalCatchup({}), "id")),
              QStringLiteral("local"));
    EXPECT_EQ(json::toQString(json::member(taskFromLocalCatchup({}), "status")),
              QStringLiteral("assigned"));
}

// One row of the tap table. The scope is JSON text for a list with the user at index 0 and the
// tenant at index 1; what follows does not affect the match in these rows.
struct TapCase {
    const char* name;
    QVariantMap tap;
    // No value means there is no current scope, and then nothing matches.
    std::optional<QString> scope;
    bool matches;
};

class TapScope : public ::testing::TestWithParam<TapCase> {};

// The tenant must be equal. A recipientUid in the tap must also equal the scope's user, but a tap
// without one matches on the tenant alone. Scope text that is not a list or does not parse answers
// false instead of throwing.
TEST_P(TapScope, Matches) {
    EXPECT_EQ(DeviceTokenService::tapMatchesScope(GetParam().tap, GetParam().scope),
              GetParam().matches);
}

// The last argument turns each row's name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there and needs the names to be unique, hence "otherTenant" and not
// "other tenant".
INSTANTIATE_TEST_SUITE_P(
    Table, TapScope,
    ::testing::Values(
        TapCase{"tenant", {{"tenantId", "t1"}}, QStringLiteral("[\"u1\",\"t1\",null]"), true},
        TapCase{"recipient",
                {{"tenantId", "t1"}, {"recipientUid", "u1"}},
                QStringLiteral("[\"u1\",\"t1\",\"c\"]"),
                true},
        TapCase{"otherRecipient",
                {{"tenantId", "t1"}, {"recipientUid", "u2"}},
                QStringLiteral("[\"u1\",\"t1\"]"),
                false},
        TapCase{"otherTenant", {{"tenantId", "t2"}}, QStringLiteral("[\"u1\",\"t1\"]"), false},
        TapCase{"noScope", {{"tenantId", "t1"}}, std::nullopt, false},
        TapCase{"notAList", {{"tenantId", "t1"}}, QStringLiteral("{\"a\":1}"), false},
        TapCase{"broken", {{"tenantId", "t1"}}, QStringLiteral("[\"u1\""), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the process-wide instance, so it also relies on no earlier test having left a tap there.
TEST(DeviceTaps, NoTapEverArrivesOnTheDesktop) {
    EXPECT_EQ(DeviceTokenService::instance().tapCount(), 0);
    EXPECT_FALSE(DeviceTokenService::instance().pendingTap());
}

class FamilyInbox : public test_support::DashboardTest {};

// Marking a notice read has to survive a failed post. The receipt stays pending, makes later loads
// show the notice as read, and is sent again on a controller refresh.
TEST_F(FamilyInbox, AReadReceiptWaitsUntilTheGatewayTookIt) {
    inboxItems = {Json{{"id", "n1"}, {"destination", "schedule"}}};
    inbox = makeInbox();
    EXPECT_FALSE(inbox->institution());
    runTask(inbox->load());
    postsFail = true;
    // The caller still sees the failure; keeping the receipt does not hide it.
    EXPECT_THROW(runTask(inbox->markRead(QStringLiteral("n1"))), TessalyException);
    EXPECT_EQ(inbox->pendingReceipts(), QStringList{"n1"});
    // A later load already shows it read.
    const QList<QVariantMap> again = runTask(inbox->load(true));
    ASSERT_EQ(again.size(), 1);
    // The gateway's own item never gained a readAt, so the value comes from the pending receipt
    // laid over the answer.
    EXPECT_TRUE(again[0].contains(QStringLiteral("readAt")));

    postsFail = false;
    notifications::ActivityInboxController controller(
        *inbox, [] { return SessionScopeChanges::revision(); });
    runTask(controller.refresh(true));
    // Exactly one entry, which shows that the failed attempt was not recorded and that the refresh
    // sent the pending receipt once.
    EXPECT_EQ(posts, QStringList{"/app/activity-inbox/n1/read"});
    EXPECT_TRUE(inbox->pendingReceipts().isEmpty());
    EXPECT_TRUE(controller.loaded());

    // Marking the same notice again does post again, and a successful post leaves nothing pending.
    runTask(inbox->markRead(QStringLiteral("n1")));
    EXPECT_EQ(posts.size(), 2);
    EXPECT_TRUE(inbox->pendingReceipts().isEmpty());
}

// Refreshes that arrive during a read do not start reads of their own. A forced one is remembered
// and leads to one more read afterwards, however the two forced calls here overlap.
TEST_F(FamilyInbox, TheControllerReadsOnceAtATimeAndKeepsAForcedRequest) {
    inbox = makeInbox();
    // The closed gate holds the first read open, so the other two calls are sure to arrive while
    // it is running.
    inboxGate = std::make_shared<async::Gate>();
    notifications::ActivityInboxController controller(
        *inbox, [] { return SessionScopeChanges::revision(); });
    auto first = controller.refresh(false);
    auto second = controller.refresh(true);
    auto third = controller.refresh(true);
    // True before anything is awaited, so refresh starts its work when called and not when its
    // task is run.
    EXPECT_TRUE(controller.reading());
    inboxGate->open();
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    // Waits for the follow-up read as well, which may outlast the three tasks.
    ASSERT_TRUE(waitUntil([&] { return !controller.reading(); }));
    // One read for the first call and one shared by both forced calls.
    EXPECT_EQ(controller.reads(), 2);

    SessionScopeChanges::sessionChanged(true); // the scope moved: nothing more
    // The revision callback now gives another value than when the controller was made, so even a
    // forced refresh reads nothing and the count stays at 2.
    runTask(controller.refresh(true));
    EXPECT_EQ(controller.reads(), 2);
}

// A viewed document is announced through an object shared by the whole process, so a notice from
// another scope, or from none, must not reach its listeners.
TEST_F(FamilyInbox, ADocumentViewedTellsOnlyTheCurrentScope) {
    inbox = makeInbox();
    auto& shared = notifications::ActivityInboxRepository::opened();
    int heard = 0;
    // Declared after heard and therefore destroyed before it. That ends the connection, so the
    // shared object cannot call the lambda once the counter is gone.
    QObject context;
    QObject::connect(&shared, &notifications::ActivityInboxOpened::documentViewedChanged, &context,
                     [&] { ++heard; });
    inbox->notifyDocumentViewed(QStringLiteral("[\"someone\",\"else\"]"));
    inbox->notifyDocumentViewed(std::nullopt);
    EXPECT_EQ(heard, 0);
    inbox->notifyDocumentViewed(scope);
    EXPECT_EQ(shared.documentViewed(), scope);
    // Setting an equal value would not be seen as a change, so the property is cleared and set
    // again. That makes two signals, three with the first.
    inbox->notifyDocumentViewed(scope); // again: none, then the scope
    EXPECT_EQ(heard, 3);
}

} // namespace
} // namespace tessaly::parent

namespace tessaly::parent {
namespace {

// Copies a JSON list into a QList. Without a key the answer itself is the list, as with the inbox;
// tasks and invoices sit under a named key.
QList<Json> devList(const Json& answer, const char* key = nullptr) {
    const Json& list = key ? json::member(answer, key) : answer;
    QList<Json> out;
    for (const Json& item : list)
        out.append(item);
    return out;
}

// The steps share one DevParent, because marking a notice read has to show in the next inbox
// answer.
TEST(DevelopmentParentData, TheDemoFamilyHasWhatTheHomeShows) {
    devbackend::DevParent dev;
    const QStringList learners{QStringLiteral("kiran-naidoo"), QStringLiteral("maya-naidoo")};
    // A fixed day is passed in, so the sample data does not shift with the clock.
    const QDate today(2026, 12, 18);
    const auto tasks =
        dev.handle(QStringLiteral("GET"), QStringLiteral("/v1/app/catchup-assignments"),
                   QStringLiteral("guardian-1"), learners, today);
    const HomeTaskLists lists = splitHomeTasks(devList(tasks.body, "items"), {});
    ASSERT_EQ(lists.active.size(), 1);
    EXPECT_EQ(json::toQString(json::member(lists.active[0], "studentSlug")),
              QStringLiteral("kiran-naidoo"));
    ASSERT_EQ(lists.completed.size(), 1);

    const auto inbox = dev.handle(QStringLiteral("GET"), QStringLiteral("/v1/app/activity-inbox"),
                                  QStringLiteral("guardian-1"), learners, today);
    QStringList fresh;
    for (const Json& notice : devList(inbox.body))
        if (isParentNewNotification(notice))
            fresh.append(json::toQString(json::member(notice, "destination")));
    // The order is checked too: the report notice comes first, which the first() check after the
    // read call depends on.
    EXPECT_EQ(fresh, (QStringList{"report", "invoice", "lesson", "schedule"}));
    EXPECT_EQ(dev.handle(QStringLiteral("POST"),
                         QStringLiteral("/v1/app/activity-inbox/notice-report-kiran/read"),
                         QStringLiteral("guardian-1"), learners, today)
                  .status,
              200);
    const auto again = dev.handle(QStringLiteral("GET"), QStringLiteral("/v1/app/activity-inbox"),
                                  QStringLiteral("guardian-1"), learners, today);
    EXPECT_FALSE(isParentNotificationUnread(devList(again.body).first()));

    // Kiran's list: the new invoice is kept, the pending one is not for parents.
    const auto invoices =
        dev.handle(QStringLiteral("GET"), QStringLiteral("/v1/app/students/kiran-naidoo/invoices"),
                   QStringLiteral("guardian-1"), learners, today);
    QList<invoices::ParentInvoice> visible;
    for (const Json& object : devList(invoices.body, "invoices")) {
        const auto invoice =
            invoices::ParentInvoice::fromJson(object, QStringLiteral("kiran-naidoo"));
        // Decided by the parsed invoice and not by the backend, which sends both kinds.
        if (invoice.visibleToParent())
            visible.append(invoice);
    }
    ASSERT_EQ(visible.size(), 1);
    EXPECT_TRUE(visible[0].hasNewNotice());
    // The slug "other" is not among the learners passed in, so the answer is 404 and not an empty
    // list.
    EXPECT_EQ(dev.handle(QStringLiteral("GET"), QStringLiteral("/v1/app/students/other/invoices"),
                         QStringLiteral("guardian-1"), learners, today)
                  .status,
              404);
    EXPECT_TRUE(devbackend::DevParent::handles(QStringLiteral("POST"),
                                               QStringLiteral("/mappings/guardian/attach")));

    Json config{{"name", "Centre"}, {"branding", Json::object()}, {"modules", Json::object()}};
    // Changes the given configuration in place; the flag lands inside the existing modules object.
    devbackend::DevParent::addTenantConfig(config);
    EXPECT_TRUE(json::member(json::member(config, "modules"), "rosterEnabled").get<bool>());
}

// A report needs a description and a body that is a JSON object. Text is trimmed before it is
// kept.
TEST(DevBackendProblemReports, KeepsAReportWithADescriptionAndRefusesABlankOne) {
    devbackend::DevProblemReports reports;
    EXPECT_TRUE(devbackend::DevProblemReports::handles(QStringLiteral("POST"),
                                                       QStringLiteral("/v1/app/problem-reports")));
    EXPECT_FALSE(devbackend::DevProblemReports::handles(QStringLiteral("GET"),
                                                        QStringLiteral("/v1/app/problem-reports")));
    EXPECT_EQ(reports.handle(QStringLiteral("guardian-1"), Json{{"context", "Home"}}).status, 400);
    EXPECT_EQ(reports.handle(QStringLiteral("guardian-1"), Json::array()).status, 400);
    const auto sent = reports.handle(QStringLiteral("guardian-1"),
                                     Json{{"context", " You "}, {"description", " The bell "}});
    EXPECT_EQ(sent.status, 201);
    // The two refused reports left nothing behind.
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_EQ(reports.reports()[0].context, "You");
    EXPECT_EQ(reports.reports()[0].description, "The bell");
    EXPECT_EQ(reports.reports()[0].account, "guardian-1");
}

} // namespace
} // namespace tessaly::parent
