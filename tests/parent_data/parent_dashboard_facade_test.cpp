/*
 * Runs the parent dashboard facade against a scripted gateway, a local cloud server and a
 * temporary database, and judges it by the tasks or learners it returns and by the requests the
 * gateway counted. A fixture test scripts the gateway, gets a facade from make() and drives its
 * coroutines with runTask, or keeps a task unfinished to act while a load is in flight. The sync
 * scope and the preferences belong to the fixture, so a test can change them under a facade. The
 * merge test needs none of this, because it calls the facade's static merge functions on plain
 * JSON.
 */
#include "app/api/api_errors.h"
#include "app/api/gateway_client.h"
#include "app/features/public/parent_dashboard_facade.h"
#include "app/features/student_sync/student_store.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/roster/centre_roster_repository.h"
#include "app/services/scope_changes.h"
#include "app/session/tenant/active_tenant_store.h"
#include "tests/contract/contract_fixture.h"
#include "tests/parent_data/parent_data_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

using namespace tessaly;
using namespace tessaly::contract::test;
using parent::ParentDashboardFacade;
using tessaly::test::failureOf;
using tessaly::test::RecordedRequest;
using tessaly::test::runTask;

namespace {

const QString kTasks = QStringLiteral("/v1/app/catchup-assignments");
const QString kFacadeStudentsPath = QStringLiteral("/v1/app/students");

// The gateway and the contract's clients of ContractTest, the tenant's cloud tasks on the local
// cloud server, a real database for the learners.
class Facade : public ContractTest {
protected:
    // The database has to be open before the student store and the facade work on it. The tenant
    // goes into the preferences under the tenant store's own key, since the facade gets that store
    // and not a tenant id.
    void SetUp() override {
        ContractTest::SetUp();
        runTask(tmp.helper().open());
        roster::CentreRosterOptions o;
        o.database = &tmp.helper();
        o.session = [] { return std::optional<AppSession>(); };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        o.preferences = [this]() -> Preferences& { return *prefs; };
        students = std::make_shared<storage::StudentStore>(
            tmp.helper(), std::make_shared<roster::CentreRosterRepository>(o));
        runTask(prefs->setString(session::ActiveTenantStore::kTenantKey, kTenant));
    }
    // The facade goes first, while the servers and preferences of the base fixture still exist.
    // The scope changes are static state: without the reset, a sign-out signalled by one test
    // would carry over into the next one in the same process.
    void TearDown() override {
        facade.reset();
        SessionScopeChanges::resetForTests();
        ContractTest::TearDown();
    }

    // The fixture owns the facade and the caller gets a reference, so a task started from a bare
    // make() call still has a living facade behind it. A second call in one test would destroy the
    // facade of the first.
    ParentDashboardFacade& make() {
        api::GatewayClient::Options g;
        g.config = config();
        g.links = links();
        repositories::GatewayStudentRepository::Deps r;
        r.client = std::make_shared<api::GatewayClient>(g);
        r.tenants = &tenants;
        r.database = &tmp.helper();
        r.session = [] { return std::optional<AppSession>(); };
        r.legacySession = []() -> QCoro::Task<SessionData> { co_return SessionData(); };
        // Roster pushes are swallowed and no saved settings are found, so the learners in these
        // tests come from the gateway's replies alone.
        r.startRosterPush = [](QString, std::optional<QString>) {};
        r.loadSavedSettings = [](QString) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        ParentDashboardFacade::Deps d;
        d.backend = config();
        d.links = links();
        d.gatewayStudents = std::make_shared<repositories::GatewayStudentRepository>(r);
        d.students = students;
        d.contract = repository();
        d.cloudStore = cloudStore();
        d.tenants = &tenants;
        d.session = [] { return std::optional<AppSession>(); };
        // Both scope callbacks read the fixture's field at the moment they are called, so a change
        // to syncScope also reaches a facade that is already built.
        d.currentSyncScope = [this] { return syncScope; };
        d.resolveScope = [this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> s = syncScope;
            co_return s;
        };
        d.preferences = prefs.get();
        facade = std::make_unique<ParentDashboardFacade>(d);
        return *facade;
    }
    // A delay above 0 holds the reply back, which leaves a test time to start a second read while
    // the first is still loading.
    static FakeResponse tasks(const Json& items, int delayMs = 0) {
        FakeResponse r = FakeResponse::json(200, Json{{"items", items}});
        r.delayMs = delayMs;
        return r;
    }
    static QStringList titles(const QList<Json>& list) {
        QStringList out;
        for (const Json& t : list)
            out << json::toQString(t["title"]);
        return out;
    }

    // Members are destroyed in reverse order, so the database must stay declared above the store
    // and the facade that use it. The tenant store can take prefs here because the base class part
    // is built before these members.
    tessaly::test::TempDatabase tmp;
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<storage::StudentStore> students;
    // The scope is a JSON array kept as text, with the tenant in second place and the centre in
    // third.
    std::optional<QString> syncScope = QStringLiteral(R"(["u1","t1","c1"])");
    std::unique_ptr<ParentDashboardFacade> facade;
};

TEST_F(Facade, TwoReadsWithinTheMaximumAgeMakeOneRequestOfNormalisedTasks) {
    // The item mixes cases worth normalising: a padded slug, camelCase names, a day found only in
    // the payload, and no title, type or creation time.
    gateway.on("GET", kTasks,
               tasks({{{"id", "a1"},
                       {"studentSlug", " kim "},
                       {"status", "sent"},
                       {"assignedAt", "2026-12-01T08:00:00"},
                       {"payload", {{"day", "2026-12-02"}}},
                       {"slot", "09:00"},
                       {"extra", 1}}}));
    auto& f = make();
    const auto first = runTask(f.fetchIdentityHomeTasks());
    const auto second = runTask(f.fetchIdentityHomeTasks());
    EXPECT_EQ(gateway.count("GET", kTasks), 1);
    ASSERT_EQ(second.tasks.size(), 1);
    // The slug and the new flag come out under both spellings, and the slug is trimmed from " kim
    // " to "kim". Absent fields are filled: created_at with null, the type and the title with
    // fixed defaults.
    const Json& t = first.tasks[0];
    EXPECT_EQ(t["student_slug"], "kim");
    EXPECT_EQ(t["studentSlug"], "kim");
    EXPECT_EQ(t["status"], "sent");
    EXPECT_EQ(t["assigned_at"], "2026-12-01T08:00:00");
    EXPECT_EQ(t["created_at"], nullptr);
    EXPECT_EQ(t["task_type"], "catchup_lesson");
    EXPECT_EQ(t["title"], "Home lesson requested");
    EXPECT_EQ(t["day"], "2026-12-02") << "from the payload";
    EXPECT_EQ(t["slot"], "09:00") << "the item's own";
    // The item brings no flag of its own, yet with status "sent" it comes out as new. The unknown
    // field "extra" passes through untouched.
    EXPECT_EQ(t["is_new"], true);
    EXPECT_EQ(t["isNew"], true);
    EXPECT_EQ(t["extra"], 1);
}

TEST_F(Facade, WithoutASyncScopeEveryReadLoads) {
    // With no scope, the same two reads that shared one request in the test above cost two.
    syncScope.reset();
    gateway.on("GET", kTasks, tasks(Json::array()));
    auto& f = make();
    runTask(f.fetchIdentityHomeTasks());
    runTask(f.fetchIdentityHomeTasks());
    EXPECT_EQ(gateway.count("GET", kTasks), 2);
}

TEST_F(Facade, AForcedReadDuringALoadLoadsOnceMoreForBothReaders) {
    // The queued reply serves the first request, 150 ms late, and the standing one serves whatever
    // comes after it. The titles therefore tell which load a reader was given.
    gateway.queue("GET", kTasks, tasks({{{"id", "a1"}, {"title", "first"}}}, 150));
    gateway.on("GET", kTasks, tasks({{{"id", "a1"}, {"title", "second"}}}));
    auto& f = make();
    auto plain = f.fetchIdentityHomeTasks();
    // Waiting for the server to count the first request makes sure the forced read arrives during
    // that load and not before it.
    ASSERT_TRUE(tessaly::test::waitUntil([&] { return gateway.count("GET", kTasks) == 1; }));
    auto forced = f.fetchIdentityHomeTasks(true);
    // The plain reader started first but must not get the outdated "first". Both wait for the
    // reload, and the total of 2 shows that they share it.
    EXPECT_EQ(titles(runTask(std::move(plain)).tasks), QStringList{"second"});
    EXPECT_EQ(titles(runTask(std::move(forced)).tasks), QStringList{"second"});
    EXPECT_EQ(gateway.count("GET", kTasks), 2);
}

TEST_F(Facade, ASignOutDuringALoadFailsTheRead) {
    // The handler signals the sign-out after the request has arrived and before its reply leaves.
    // The reply itself is a good 200, so the failure can come only from the account change.
    gateway.on("GET", kTasks, [](const RecordedRequest&) {
        SessionScopeChanges::sessionChanged(false);
        return tasks(Json::array());
    });
    EXPECT_EQ(failureOf(make().fetchIdentityHomeTasks()), "Account changed");
}

TEST_F(Facade, GatewayDownMergesTheContractCatchupsWithTheTenantsCloudTasks) {
    gateway.on("GET", kTasks, FakeResponse::json(503, Json::object()));
    // Both contract entries fall on 2026-12-10. The cloud copy of as-1 has that same time, so the
    // contract's title stays, while the cloud copy of as-2 is a day later and replaces the
    // contract's.
    contract::CatchupDto tie;
    tie.slug = "as-1";
    tie.studentSlug = "kim";
    tie.day = "2026-12-10";
    tie.title = "contract tie";
    contract::CatchupDto older = tie;
    older.slug = "as-2";
    older.title = "contract older";
    older.status = "completed";
    run(localCache()->saveCatchups(kCentre, {tie, older}));
    // The upper-case document id checks that ids are matched without regard to case; otherwise
    // AS-1 and as-1 would show up as two tasks.
    putJson("tenants/t1/catchupAssignments/AS-1",
            Json{{"title", "cloud tie"}, {"assignedAt", "2026-12-10T00:00:00"}});
    putJson("tenants/t1/catchupAssignments/as-2",
            Json{{"title", "cloud later"}, {"assignedAt", "2026-12-11T00:00:00"}});
    // This one has no partner in the contract and must survive the merge with its empty title as
    // it is.
    putJson("tenants/t1/catchupAssignments/zz-blank-1", Json{{"title", ""}});

    const auto answer = runTask(make().fetchIdentityHomeTasks());
    EXPECT_EQ(titles(answer.tasks), (QStringList{"contract tie", "cloud later", ""}));
    EXPECT_EQ(answer.tasks[0]["is_new"], true);
    EXPECT_EQ(answer.tasks[0]["payload"]["day"], "2026-12-10");
    EXPECT_EQ(answer.tasks[0]["task_type"], "catchup_lesson");
}

TEST(ParentDashboardMerge, KeysAndTimesDecideWhichCopyStays) {
    const Json blankA = {{"title", " "}, {"payload", Json::object()}};
    const Json blankB = {{"student_slug", ""}, {"day", ""}, {"title", "x"}};
    // Without an id the key is five parts joined by four bars: student, day, slot, type and title.
    // The blank title is trimmed away, so five empty parts leave just the bars.
    EXPECT_EQ(ParentDashboardFacade::mergeKey(blankA), "||||");
    // An id replaces the five parts, and notification_id goes before id. It is trimmed and
    // lower-cased, so " N1 " becomes "n1".
    EXPECT_EQ(ParentDashboardFacade::mergeKey(Json{{"notification_id", " N1 "}, {"id", "x"}}),
              "n1");
    EXPECT_EQ(ParentDashboardFacade::mergeKey(Json{{"studentSlug", "Kim"},
                                                   {"payload", {{"day", "D"}, {"slot", "S"}}},
                                                   {"taskType", "T"},
                                                   {"title", "Ti"}}),
              "kim|d|s|t|ti");

    // The later time wins for each key. For "a" the tenant's 2026-12-03 beats 2026-12-01, and for
    // "b" the unparsable time loses to 2026-12-02. The two blank tasks meet on "||||", where the
    // contract's 2026-12-05 beats a copy without a time.
    const QList<Json> contract = {
        Json{{"id", "a"}, {"title", "contract a"}, {"assigned_at", "2026-12-01"}},
        Json{{"title", ""}, {"created_at", "2026-12-05"}},
        Json{{"id", "b"}, {"title", "contract b"}, {"assigned_at", "bad time"}}};
    const QList<Json> tenant = {
        Json{{"id", "B"}, {"title", "tenant b"}, {"assigned_at", "2026-12-02"}},
        Json{{"id", "A"}, {"title", "tenant a"}, {"assigned_at", "2026-12-03"}}, blankA};
    QStringList got;
    for (const Json& t : ParentDashboardFacade::mergeTasks(contract, tenant))
        got << json::toQString(t["title"]);
    // The last title is "" and not " ", which shows that the contract's blank copy stayed. The
    // result follows the order of the tenant list: b, a, blank.
    EXPECT_EQ(got, (QStringList{"tenant b", "tenant a", ""}))
        << "an unparsable time is 0; the blank tasks share one key";
    // With one side empty, the three tasks of the other side all come back.
    EXPECT_EQ(ParentDashboardFacade::mergeTasks({}, tenant).size(), 3);
    EXPECT_EQ(ParentDashboardFacade::mergeTasks(contract, {}).size(), 3);
    EXPECT_EQ(ParentDashboardFacade::mergeKey(blankB), "||||x");
}

TEST_F(Facade, LearnersFollowTheRole) {
    // The expected learners are checked in both the student list and the guardian list. The
    // request count proves that the first two rows are settled without asking the gateway.
    struct Case {
        const char* role;
        QString centre;
        QStringList learners;
        int studentRequests;
    };
    // A parent role with the centre "public" or a blank centre has no learners to ask for, and
    // padding or capitals in the role make no difference. A guardian with an empty centre still
    // asks once.
    const Case cases[] = {
        {"parent", "public", {}, 0},
        {" Public_Parent ", " ", {}, 0},
        {"parent", "c1", {"linked"}, 1},
        {"guardian", "", {"linked"}, 1},
        {"institution_staff", "c1", {"listed"}, 1},
    };
    auto& f = make();
    for (const Case& c : cases) {
        // One facade and one gateway serve all rows, so the log is emptied to make the count
        // belong to the current row.
        gateway.clearRequests();
        gateway.on("GET", kFacadeStudentsPath, [](const RecordedRequest& r) {
            // The linked list asks with the tenant only; the staff list with the centre too.
            const bool linked = !r.query.hasQueryItem("franchiseId");
            return FakeResponse::json(200, Json::array({{{"slug", linked ? "linked" : "listed"}}}));
        });
        SessionData s;
        s.isAuthenticated = true;
        s.role = c.role;
        s.franchiseId = c.centre;
        s.userSlug = "mom";
        // The stored centre is the same in every row, so the differences between rows come from
        // the session's role and centre.
        runTask(prefs->setString(session::ActiveTenantStore::kCentreKey, QStringLiteral("c1")));
        const auto r = runTask(f.fetchStudentsForSession(s, {}));
        EXPECT_EQ(tessaly::test::slugsOf(r.students), c.learners) << c.role;
        EXPECT_EQ(tessaly::test::slugsOf(r.guardianStudents), c.learners) << c.role;
        EXPECT_TRUE(r.franchiseStudents.isEmpty());
        EXPECT_EQ(gateway.count("GET", kFacadeStudentsPath), c.studentRequests) << c.role;
    }
}

TEST_F(Facade, TheViewedMarkGoesAsOneSegmentAndInvalidatesEvenWhenRefused) {
    gateway.on("GET", kTasks, tasks(Json::array()));
    // The fake gateway matches the decoded path, so the route is written with a plain slash. Only
    // the raw target below can show that the id travelled as the single segment a%2F1.
    gateway.on("POST", "/v1/app/catchup-assignments/a/1/viewed",
               FakeResponse::json(200, Json::object()));
    auto& f = make();
    runTask(f.fetchIdentityHomeTasks());
    runTask(f.markHomeTaskViewed(QStringLiteral("a/1")));
    ASSERT_EQ(gateway.count("POST", "/v1/app/catchup-assignments/a/1/viewed"), 1);
    EXPECT_TRUE(
        gateway.requestsTo("/v1/app/catchup-assignments/a/1/viewed")[0].rawTarget.startsWith(
            "/v1/app/catchup-assignments/a%2F1/viewed?"));
    runTask(f.fetchIdentityHomeTasks());
    EXPECT_EQ(gateway.count("GET", kTasks), 2) << "the mark made the tasks stale";

    // An id of ".." would read as a step up in the path, so it is refused with an exception before
    // a request is made.
    EXPECT_THROW(runTask(f.markHomeTaskViewed(QStringLiteral(".."))), api::InvalidRequestException);
    runTask(f.fetchIdentityHomeTasks());
    EXPECT_EQ(gateway.count("GET", kTasks), 3) << "a refused mark invalidates too";
    // Three reads of the tasks and one viewed mark make the four requests.
    EXPECT_EQ(gateway.requests().size(), 4) << "nothing was sent for the refused id";
}

TEST_F(Facade, AfterDisposeHomeTasksAreRefusedAndTheTransportIsClosed) {
    // The first read gets a real answer, so a loaded result already exists when the next request
    // hangs.
    gateway.queue("GET", kTasks, tasks(Json::array()));
    gateway.on("GET", kTasks, FakeResponse::hang());
    auto& f = make();
    runTask(f.fetchIdentityHomeTasks());
    EXPECT_TRUE(f.homeTaskTransportOpen());
    // The read has to be forced: a plain one within the maximum age would be answered without a
    // request, and nothing would be in flight at dispose().
    auto pending = f.fetchIdentityHomeTasks(true);
    ASSERT_TRUE(tessaly::test::waitUntil([&] { return gateway.count("GET", kTasks) == 2; }));
    f.dispose();
    EXPECT_FALSE(f.homeTaskTransportOpen());
    EXPECT_NE(failureOf(std::move(pending)), "") << "the load in flight ends, with no fallback";
    // A read begun after dispose() fails with the fixed disposed text, whereas for the load cut
    // off above just some failure text is required.
    EXPECT_EQ(failureOf(f.fetchIdentityHomeTasks()), ParentDashboardFacade::kDisposed);
}

} // namespace
