/*
 * Checks how the repository combines the gateway, the device cache and the cloud documents into
 * dashboards and catch-up lists. A load asks the gateway and merges its answer with the two
 * copies, then writes results back; 404 and, for the dashboard, 401 lead to a fallback, while
 * other failures reach the caller. A 404 also sets a static flag that stops further requests for
 * that endpoint until a new sign-in. Since several tests build a new repository for each load,
 * what carries over is in the copies and the flags.
 */
#include "app/services/scope_changes.h"
#include "tests/contract/contract_fixture.h"

namespace tessaly::contract::test {
namespace {

using RepositoryTest = ContractTest;

const QString kDashboard = QStringLiteral("/app/institution/dashboard");
const QString kCatchups = QStringLiteral("/app/catchups");
// The learner list is requested under "/v1", unlike the two paths above.
const QString kStudents = QStringLiteral("/v1/app/students");

Json space(const char* slug, const char* name) {
    return Json{{"slug", slug}, {"name", name}};
}

Json catchupJson(const char* slug, const char* student) {
    return Json{{"slug", slug}, {"student_slug", student}};
}

// Joins key and name, as in "A:gw A", so that a single comparison covers the order, the key and
// the source that won.
std::vector<QString> spaceNames(const DashboardSnapshot& s) {
    std::vector<QString> out;
    for (const auto& x : s.teachingSpaces())
        out.push_back(x.slug + ':' + x.name);
    return out;
}

// Same form for catch-ups: "a:gateway" means that the entry "a" came from the gateway.
std::vector<QString> catchupStudents(const std::vector<Catchup>& list) {
    std::vector<QString> out;
    for (const auto& c : list)
        out.push_back(c.id() + ':' + c.studentSlug());
    return out;
}

// With neither a dashboard nor learners nor copies, the result is a default snapshot, and it is
// saved to both copies like a real one.
TEST_F(RepositoryTest, MissingDashboardWithoutLearnersStoresTheDefaultAndStopsAsking) {
    gateway.on("GET", kDashboard, FakeResponse::json(404, Json{{"error", "missing"}}));
    gateway.on("GET", kStudents, FakeResponse::json(200, Json::array()));
    auto repo = repository();
    const DashboardSnapshot s = run(repo->loadInstitutionDashboard("2024-05-02", kCentre));
    EXPECT_EQ(s.summary().kind(), DashboardKind::institution);
    EXPECT_EQ(s.summary().title(), "Institution");
    EXPECT_EQ(s.summary().subtitle(), "Tessaly");
    EXPECT_EQ(s.summary().studentTotal() + s.summary().spaceTotal() + s.summary().sessionTotal() +
                  s.summary().catchupTotal(),
              0);
    // The requested day is not carried into the default summary, in contrast to the summary built
    // from learners.
    EXPECT_FALSE(s.summary().activeDayIso());
    EXPECT_TRUE(TessalyRepositoryImpl::dashboardUnavailable());

    // Read through the tenant although the load named the centre, which shows that the save went
    // to the aliases as well.
    const auto device = run(localCache()->loadDashboardSnapshot(kTenant, "institution"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->summary.title, "Institution");
    const auto cloud = stored(franchisePath(kTenant, "dashboards/institution"));
    ASSERT_TRUE(cloud);
    EXPECT_EQ((*cloud)["summary"]["title"], "Institution");

    // Another repository object does not ask again.
    run(repository()->loadInstitutionDashboard("2024-05-03", kCentre));
    EXPECT_EQ(gateway.count("GET", kDashboard), 1);
}

// The merged order is that of first appearance, going through device, cloud and gateway: B and A
// from the device, then C from the cloud. The value of A is the gateway's, because a later source
// replaces the value without moving the entry.
TEST_F(RepositoryTest, GatewayWinsPerKeyAtTheFirstPosition) {
    DashboardSnapshotDto device;
    device.teachingSpaces = {TeachingSpace{"B", "device B", 0, ""},
                             TeachingSpace{"A", "device A", 0, ""}};
    device.summary.title = "Device";
    run(localCache()->saveDashboardSnapshot(kCentre, "institution", device));
    Json cloudDoc = DashboardSnapshotDto{}.toJson();
    cloudDoc["teaching_spaces"] = Json::array({space("C", "cloud C"), space("A", "cloud A")});
    // The cloud copy has a roster day and the gateway's answer has none, so the merged snapshot
    // has none either. This field is not filled up from the copies.
    cloudDoc["roster_day"] = Json{{"day", "2024-05-01"}, {"rows", Json::array()}};
    putJson(franchisePath(kCentre, "dashboards/institution"), cloudDoc);
    gateway.on(
        "GET", kDashboard,
        FakeResponse::json(200, Json{{"summary", {{"title", "Gateway"}}},
                                     {"teaching_spaces", Json::array({space("A", "gw A")})}}));

    const DashboardSnapshot s = run(repository()->loadInstitutionDashboard("2024-05-02", kCentre));
    EXPECT_EQ(spaceNames(s), (std::vector<QString>{"B:device B", "A:gw A", "C:cloud C"}));
    EXPECT_EQ(s.summary().title(), "Gateway");
    EXPECT_FALSE(s.rosterDay()) << "the roster day is the gateway's, whole";
    // Both copies now hold the merged snapshot.
    EXPECT_EQ(
        run(localCache()->loadDashboardSnapshot(kCentre, "institution"))->teachingSpaces.size(),
        3u);
    EXPECT_EQ((*stored(franchisePath(kTenant, "dashboards/institution")))["teaching_spaces"].size(),
              3u);
}

// After a 401 the dashboard is built from the learner list and the copies. Of the four learners
// three remain: "bo" is found by "student_slug", and the one with a blank slug is dropped. The
// totals are counted from the merged lists, so the one space of the device copy gives a space
// total of 1.
TEST_F(RepositoryTest, LearnerFallbackBuildsItsOwnSummary) {
    gateway.on("GET", kDashboard, FakeResponse::text(401, ""));
    gateway.on(
        "GET", kStudents,
        FakeResponse::json(200, Json{{"items", Json::array({
                                                   {{"slug", "amy"}, {"name", " Amy "}},
                                                   {{"student_slug", "bo"}, {"levelCode", 3}},
                                                   {{"slug", "  "}, {"name", "blank"}},
                                                   {{"slug", "cy"}, {"display_name", "Cy"}},
                                               })}}));
    // With the usual ids both centres would share an alias, and the second round would start from
    // what the first one saved.
    ids = {}; // each centre is known by its own id only
    DashboardSnapshotDto device;
    device.teachingSpaces = {TeachingSpace{"A", "Room", 0, ""}};
    for (const auto& [day, centre] : {std::pair{QString("2024-05-02"), QString("centre-a")},
                                      std::pair{QString(), QString("centre-b")}}) {
        run(localCache()->saveDashboardSnapshot(centre, "institution", device));
        const DashboardSnapshot s = run(repository()->loadInstitutionDashboard(day, centre));
        ASSERT_EQ(s.students().size(), 3u);
        EXPECT_EQ(s.summary().studentTotal(), 3);
        EXPECT_EQ(s.summary().spaceTotal(), 1);
        // The summary holds the day as it was passed in, so an empty day is a present but empty
        // value and not a missing one.
        EXPECT_EQ(s.summary().activeDayIso(), day) << "even when the day is empty";
        EXPECT_EQ(s.students()[0].displayName(), " Amy ") << "the gateway's texts as they are";
        // The number 3 arrives as the text "3"; a learner without a level code has no value at
        // all.
        EXPECT_EQ(s.students()[1].levelCode(), QString("3"));
        EXPECT_FALSE(s.students()[0].levelCode());
        EXPECT_EQ(gateway.requestsTo(kStudents).last().query.queryItemValue("centreId"), centre);
        EXPECT_EQ(run(localCache()->loadDashboardSnapshot(centre, "institution"))->students.size(),
                  3u);
    }
    EXPECT_FALSE(TessalyRepositoryImpl::dashboardUnavailable()) << "a 401 sets no flag";
    // Both rounds asked the gateway, since a 401 may end with the next token and must not stop
    // later requests.
    EXPECT_EQ(gateway.count("GET", kDashboard), 2);
}

// Only some statuses lead to the copies. A 500 or a failed connection is passed on with its
// status, or without one, so the caller learns of the failure instead of getting older data.
TEST_F(RepositoryTest, OtherFailuresReachTheCallerAlthoughCopiesExist) {
    run(localCache()->saveDashboardSnapshot(kCentre, "institution", DashboardSnapshotDto{}));
    run(localCache()->saveCatchups(kCentre, {CatchupDto::fromJson(catchupJson("a", "amy"))}));
    auto unreachable = [this] {
        api::ApiClient::Options o;
        o.config = config();
        o.config.gatewayBaseUrl = QStringLiteral("http://127.0.0.1:1");
        o.links = links();
        return std::make_shared<TessalyApiClient>(
            std::make_shared<api::ApiClient>(o.config.gatewayOrigin(), o));
    };
    struct Case {
        const char* name;
        std::shared_ptr<TessalyApiClient> api;
        std::optional<int> status;
    };
    gateway.on("GET", kDashboard, FakeResponse::text(500, ""));
    gateway.on("GET", kCatchups, FakeResponse::text(500, ""));
    const std::vector<Case> cases = {{"500", apiClient(), 500},
                                     {"unreachable", unreachable(), std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The static flags are not reset between the cases. Had the 500 set one, the second case
        // would skip its request and no error would come.
        auto repo = std::make_shared<TessalyRepositoryImpl>(
            TessalyRepositoryImpl::Options{c.api, localCache(), cloudStore(), gatewayClient()});
        try {
            run(repo->loadInstitutionDashboard("", kCentre));
            ADD_FAILURE();
        } catch (const TessalyApiError& e) {
            EXPECT_EQ(e.statusCode(), c.status);
        }
        try {
            run(repo->loadCatchups(kCentre));
            ADD_FAILURE();
        } catch (const TessalyApiError& e) {
            EXPECT_EQ(e.statusCode(), c.status);
        }
    }
}

// Without the gateway the list is built from the cloud first and then the device: a and c from the
// cloud, then b. The device's version of "a" replaces the cloud's at the first place. Dashboards
// start with the device instead, so the two merges differ in order.
TEST_F(RepositoryTest, CatchupsAfterA404ComeFromTheCopiesAndWriteNothing) {
    putJson(franchisePath(kCentre, "catchups/a"), catchupJson("a", "cloud"));
    putJson(franchisePath(kCentre, "catchups/c"), catchupJson("c", "cloud"));
    run(localCache()->saveCatchups(kCentre, {CatchupDto::fromJson(catchupJson("b", "device")),
                                             CatchupDto::fromJson(catchupJson("a", "device"))}));
    const QString deviceBefore = prefs->getString("tessaly_catchups_" + kCentre).value_or("");
    gateway.on("GET", kCatchups, FakeResponse::json(404, Json::object()));

    // The first round meets the 404 and the second one the flag it left; the list has to be the
    // same both times.
    for (int call = 0; call < 2; ++call) {
        server.clearRequests();
        const auto list = run(repository()->loadCatchups(kCentre));
        EXPECT_EQ(catchupStudents(list), (std::vector<QString>{"a:device", "c:cloud", "b:device"}));
        EXPECT_EQ(server.count("POST", "commit"), 0) << "call " << call;
    }
    EXPECT_EQ(gateway.count("GET", kCatchups), 1);
    EXPECT_EQ(prefs->getString("tessaly_catchups_" + kCentre).value_or(""), deviceBefore);
    // The entry known only to the device is not passed on to the cloud, since nothing from the
    // gateway has confirmed it.
    EXPECT_FALSE(stored(franchisePath(kTenant, "catchups/b")));
}

TEST_F(RepositoryTest, ANewSignInAsksTheGatewayAgainAfterA404) {
    gateway.on("GET", kDashboard, FakeResponse::json(404, Json{{"error", "missing"}}));
    gateway.on("GET", kStudents, FakeResponse::json(200, Json::array()));
    gateway.on("GET", kCatchups, FakeResponse::json(404, Json::object()));
    // Each load gets its own repository, so between the calls only the static flags can hold
    // requests back.
    const auto load = [this] {
        run(repository()->loadInstitutionDashboard("2024-05-02", kCentre));
        run(repository()->loadCatchups(kCentre));
    };
    load();
    load();
    ASSERT_TRUE(TessalyRepositoryImpl::dashboardUnavailable());
    ASSERT_TRUE(TessalyRepositoryImpl::catchupsUnavailable());
    // One request for each of the two endpoints: the second round of loads made none.
    EXPECT_EQ(gateway.count("GET", kDashboard) + gateway.count("GET", kCatchups), 2);

    // The change of credentials clears both flags, because a 404 seen by one session need not hold
    // for the next.
    SessionScopeChanges::beginCredentialChange();
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    EXPECT_FALSE(TessalyRepositoryImpl::dashboardUnavailable());
    EXPECT_FALSE(TessalyRepositoryImpl::catchupsUnavailable());
    load();
    EXPECT_EQ(gateway.count("GET", kDashboard), 2);
    EXPECT_EQ(gateway.count("GET", kCatchups), 2);
}

// The caller and the device get the merged list of three, in the order a, b, g. The cloud gets the
// gateway's two entries, so "a" is updated there and "g" is added, while "b" stays on the device.
TEST_F(RepositoryTest, CatchupsOnSuccessSendOnlyTheGatewaysListToTheCloud) {
    putJson(franchisePath(kCentre, "catchups/a"), catchupJson("a", "cloud"));
    run(localCache()->saveCatchups(kCentre, {CatchupDto::fromJson(catchupJson("b", "device"))}));
    gateway.on(
        "GET", kCatchups,
        FakeResponse::json(200, Json{{"items", Json::array({catchupJson("a", "gateway"),
                                                            catchupJson("g", "gateway")})}}));
    const auto list = run(repository()->loadCatchups(kCentre));
    EXPECT_EQ(catchupStudents(list), (std::vector<QString>{"a:gateway", "b:device", "g:gateway"}));
    EXPECT_EQ(run(localCache()->loadCatchups(kTenant)).size(), 3u);
    EXPECT_TRUE(stored(franchisePath(kTenant, "catchups/g")));
    EXPECT_EQ((*stored(franchisePath(kTenant, "catchups/a")))["student_slug"], "gateway");
    EXPECT_FALSE(stored(franchisePath(kTenant, "catchups/b"))) << "the device's own stay local";
}

// The merge is a static function and needs no servers, hence a plain TEST without the fixture.
TEST(RepositoryMerge, BlankKeysShareOneEntryAndParentDefaults) {
    auto snap = [](std::vector<QString> slugs) {
        DashboardSnapshot::Fields f;
        // The name repeats the untrimmed slug, which makes visible from which snapshot an entry
        // was taken.
        for (const QString& s : slugs)
            f.teachingSpaces.push_back(TeachingSpace{s, s + "!", 0, ""});
        return DashboardSnapshot(std::move(f));
    };
    const auto merged = TessalyRepositoryImpl::mergeDashboardSnapshots(
        snap({" ", "x"}), std::nullopt, DashboardKind::parent, snap({"", " x "}));
    // Keys are compared after trimming, so " " and "" share the empty key, and "x" and " x " share
    // "x". The last snapshot wins with its own untrimmed text: slug " x " and name " x !" join to
    // " x : x !". Blank slugs keep an entry here, whereas catch-ups with a blank slug are dropped.
    EXPECT_EQ(spaceNames(merged), (std::vector<QString>{":!", " x : x !"}));
    // With no snapshot at all the kind alone decides the default title.
    const auto none = TessalyRepositoryImpl::mergeDashboardSnapshots(
        std::nullopt, std::nullopt, DashboardKind::parent, std::nullopt);
    EXPECT_EQ(none.summary().title(), "Parent");
    EXPECT_EQ(none.summary().kind(), DashboardKind::parent);
}

} // namespace
} // namespace tessaly::contract::test
