/*
 * Checks the copy of dashboards and catch-ups kept in cloud documents under the aliases of a
 * centre. Saves write to the alias paths and loads look through them, with failures logged instead
 * of thrown. Some failures set a static flag that silences later stores as well, until a new
 * sign-in or resetForTests clears it. The tests seed documents directly, act through a store, and
 * then look at documents, requests, log lines and the flag.
 */
#include "app/services/scope_changes.h"
#include "tests/contract/contract_fixture.h"

#include <QRegularExpression>

namespace tessaly::contract::test {
namespace {

using tessaly::cloud::CloudFault;
using CloudStoreTest = ContractTest;

// The student slug serves as a marker: two entries with the same slug can be told apart by it,
// which shows whose version came through.
CatchupDto storedCatchup(const QString& slug, const QString& student) {
    CatchupDto c;
    c.slug = slug;
    c.studentSlug = student;
    return c;
}

// While the cloud is not ready, loads return empty results and saves finish normally, so callers
// need no check of their own. Neither a request nor a log line may result.
TEST_F(CloudStoreTest, WithoutTheCloudNothingIsAskedOrLogged) {
    cloudReady = false;
    auto store = cloudStore();
    EXPECT_FALSE(store->isAvailable());
    server.clearRequests();
    EXPECT_FALSE(run(store->loadDashboardSnapshot(kCentre, "institution")));
    EXPECT_TRUE(run(store->loadCatchups(kCentre)).empty());
    EXPECT_TRUE(run(store->loadTenantCatchupAssignments(kTenant)).empty());
    run(store->saveDashboardSnapshot(kCentre, "institution", {}));
    run(store->saveCatchups(kCentre, {storedCatchup("a", "a")}));
    EXPECT_FALSE(run(store->loadCentreStoryOverride(kCentre, "s1")));
    run(store->saveStoryReviewEvent(Json{{"event_id", "e1"}}, kCentre));
    EXPECT_EQ(cloudRequests(), 0);
    EXPECT_TRUE(cloudLog.isEmpty()) << cloudLog.join('\n').toStdString();

    // Readiness alone is not enough: without a document store the result is the same, although the
    // function answers true.
    TessalyFirestoreStore none({nullptr, [] { return true; }, aliases()});
    EXPECT_FALSE(none.isAvailable());
    EXPECT_FALSE(run(none.loadDashboardSnapshot(kCentre, "institution")));
}

// The old document exists under the centre only. After the save both aliases have the new title,
// but the older fields can be expected only in the centre's document.
TEST_F(CloudStoreTest, DashboardMergeWriteUnderEveryAliasKeepsStoredFields) {
    auto store = cloudStore();
    Json old = DashboardSnapshotDto{}.toJson();
    old["summary"]["active_day_iso"] = "2024-05-01";
    // The key "week_day" is not set by the new snapshot, so it survives only if the save merges
    // into nested maps instead of replacing them.
    old["roster_day"] = Json{{"day", "2024-05-01"}, {"rows", Json::array()}, {"week_day", "Wed"}};
    old["teaching_spaces"] = Json::array({{{"slug", "old"}}});
    putJson(franchisePath(kCentre, "dashboards/institution"), old);

    DashboardSnapshotDto next;
    next.summary.title = "Hall";
    next.teachingSpaces.push_back(TeachingSpace{"new", "New", 4, "", ""});
    run(store->saveDashboardSnapshot(kCentre, "institution", next));

    for (const QString& alias : {kCentre, kTenant}) {
        const auto doc = stored(franchisePath(alias, "dashboards/institution"));
        // The pattern takes "2024-05-02T09:30:00.000" but not the same text with a closing "Z",
        // since the end is anchored after the milliseconds.
        ASSERT_TRUE(doc) << alias.toStdString();
        // Local time without a zone.
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")
                        .match(json::toQString((*doc)["updated_at"]))
                        .hasMatch())
            << (*doc)["updated_at"];
        EXPECT_EQ((*doc)["summary"]["title"], "Hall");
        EXPECT_EQ((*doc)["teaching_spaces"].size(), 1u) << "arrays are replaced whole";
    }
    const auto merged = stored(franchisePath(kCentre, "dashboards/institution"));
    // The new snapshot has no active day and no roster day, and their absence leaves the stored
    // values alone. An empty field therefore does not erase an older one.
    EXPECT_EQ((*merged)["summary"]["active_day_iso"], "2024-05-01");
    EXPECT_EQ((*merged)["roster_day"]["week_day"], "Wed");
    const auto read = run(store->loadDashboardSnapshot(kCentre, "institution"));
    ASSERT_TRUE(read && read->rosterDay);
    EXPECT_EQ(read->summary.activeDayIso, QString("2024-05-01"));
}

// Nothing is stored under the centre itself, so both loads have to go on to the next alias, the
// tenant.
TEST_F(CloudStoreTest, DashboardStoredUnderTheTenantIsFoundByTheCentre) {
    Json doc = DashboardSnapshotDto{}.toJson();
    doc["summary"]["title"] = "Tenant copy";
    putJson(franchisePath(kTenant, "dashboards/institution"), doc);
    putJson(franchisePath(kTenant, "dashboards/parent"), Json::object());
    auto store = cloudStore();
    EXPECT_EQ(run(store->loadDashboardSnapshot(kCentre, "institution"))->summary.title,
              "Tenant copy");
    // An existing document without data reads as all defaults.
    EXPECT_EQ(run(store->loadDashboardSnapshot(kCentre, "parent"))->summary.title, "Tessaly");
}

// The merge goes through the aliases in order, centre first. The tenant's "a" replaces the value
// of the centre's "a" but keeps its place, and "b" follows. The entry with an empty slug is
// dropped although its document is called "x": the document id does not stand in for the slug
// here.
TEST_F(CloudStoreTest, CatchupsUnionAcrossAliasesWithoutBlankSlugs) {
    auto store = cloudStore();
    run(store->saveCatchups(kCentre, {storedCatchup("a", "first"), storedCatchup("  ", "blank")}));
    EXPECT_TRUE(stored(franchisePath(kTenant, "catchups/a")));
    EXPECT_EQ(server.count("", "catchups/ "), 0);
    putJson(franchisePath(kTenant, "catchups/a"), storedCatchup("a", "later").toJson());
    putJson(franchisePath(kTenant, "catchups/b"), storedCatchup("b", "b").toJson());
    putJson(franchisePath(kTenant, "catchups/x"), storedCatchup("", "no slug").toJson());
    std::vector<std::pair<QString, QString>> got;
    for (const auto& c : run(store->loadCatchups(kCentre)))
        got.push_back({c.slug, c.studentSlug});
    EXPECT_EQ(got, (std::vector<std::pair<QString, QString>>{{"a", "later"}, {"b", "b"}}));
}

// The document id overrides an "id" field in the data, so "own" becomes "as-1", and it is added
// where the field is missing. The tenant id is trimmed before use; one that is blank after
// trimming gives an empty list without a request.
TEST_F(CloudStoreTest, TenantAssignmentsCarryTheirDocumentId) {
    putJson("tenants/t1/catchupAssignments/as-1", Json{{"id", "own"}, {"status", "open"}});
    putJson("tenants/t1/catchupAssignments/as-2", Json{{"status", "done"}});
    auto store = cloudStore();
    const auto list = run(store->loadTenantCatchupAssignments(" t1 "));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(json::dump(list[0]), R"({"id":"as-1","status":"open"})");
    EXPECT_EQ(list[1]["id"], "as-2");
    server.clearRequests();
    EXPECT_TRUE(run(store->loadTenantCatchupAssignments("  ")).empty());
    EXPECT_EQ(cloudRequests(), 0);
}

// A slash inside an id turns the six segments of the document path into seven, and a document path
// needs an even number. That write fails by itself, and the writes for the other ids go on.
TEST_F(CloudStoreTest, RefusedIdSkipsOnlyItsOwnWrite) {
    auto store = cloudStore();
    // "a/b" is an alias of its own between the canonical id and the tenant.
    run(store->saveDashboardSnapshot("a/b", "institution", {}));
    EXPECT_TRUE(stored(franchisePath(kCentre, "dashboards/institution")));
    EXPECT_TRUE(stored(franchisePath(kTenant, "dashboards/institution")));
    run(store->saveCatchups(kCentre, {storedCatchup("x/y", "bad"), storedCatchup("ok", "good")}));
    EXPECT_TRUE(stored(franchisePath(kTenant, "catchups/ok")));
    // One line comes from the dashboard under "a/b" and two from the catch-up "x/y", which is
    // refused once under the centre and once under the tenant.
    ASSERT_EQ(cloudLog.size(), 3) << cloudLog.join('\n').toStdString();
    EXPECT_TRUE(cloudLog[0].startsWith(
        QStringLiteral("\u26A0\uFE0F Tessaly Firestore dashboard save failed: invalid-argument")));
    EXPECT_TRUE(cloudLog[1].contains("catchups save failed"));
    // A bad id says nothing about the cloud's state, so it leaves the mirror on.
    EXPECT_FALSE(TessalyFirestoreStore::mirrorDisabled());
}

// Refused permission, an unavailable service and a dropped connection switch the mirror off for
// the process; an internal server error is logged but leaves it on.
TEST_F(CloudStoreTest, WhichFailuresSwitchTheMirrorOff) {
    struct Case {
        const char* name;
        std::function<void(tessaly::cloud::CloudServer&)> arrange;
        bool disables;
    };
    // The faults cover the next ten commits, so a further attempt within the same save would meet
    // them too.
    const std::vector<Case> cases = {
        {"permission", [](auto& s) { s.denyPrefix("tessaly_app/schema_v1/franchises/" + kTenant); },
         true},
        {"unavailable", [](auto& s) { s.failNext("", "commit", CloudFault::unavailable(), 10); },
         true},
        {"dropped", [](auto& s) { s.failNext("", "commit", CloudFault::drop(), 10); }, true},
        {"internal",
         [](auto& s) { s.failNext("", "commit", CloudFault::error(500, "INTERNAL", "boom"), 10); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the flag set by one case would keep the next case's save from
        // reaching the cloud at all.
        TessalyFirestoreStore::resetForTests();
        cloudLog.clear();
        // The seeded document gives the later load something to find, so an empty result there can
        // only come from the switched-off mirror.
        putJson(franchisePath(kCentre, "dashboards/institution"), DashboardSnapshotDto{}.toJson());
        auto store = cloudStore();
        c.arrange(server);
        run(store->saveDashboardSnapshot(kCentre, "institution", {}));
        ASSERT_EQ(cloudLog.size(), 1) << cloudLog.join('\n').toStdString();
        EXPECT_TRUE(cloudLog[0].startsWith(
            QStringLiteral("\u26A0\uFE0F Tessaly Firestore dashboard save failed: ")));
        EXPECT_EQ(TessalyFirestoreStore::mirrorDisabled(), c.disables);
        // Faults and denials are lifted before the load, which leaves the flag as the one thing
        // that can still hold it back.
        server.clearDenied();
        server.clearFaults();
        if (std::string(c.name) == "permission") {
            // The denial covers the tenant's path alone. The centre comes first in alias order, so
            // its document already has the new timestamp when the tenant's write is refused, and
            // nothing rolls it back.
            EXPECT_TRUE(
                stored(franchisePath(kCentre, "dashboards/institution"))->contains("updated_at"))
                << "what was written before the failure stays";
        }
        server.clearRequests();
        // A second store object shows that the flag is shared and not kept in the store that met
        // the failure.
        auto other = cloudStore();
        const auto read = run(other->loadDashboardSnapshot(kCentre, "institution"));
        EXPECT_EQ(bool(read), !c.disables);
        // Compares both ways: no request when the mirror is off, and at least one when it is on.
        EXPECT_EQ(cloudRequests() == 0, c.disables);
        EXPECT_EQ(cloudLog.size(), 1) << "a switched-off mirror stays silent";
    }
}

TEST_F(CloudStoreTest, ANewSignInTurnsTheMirrorBackOn) {
    auto store = cloudStore();
    server.denyPrefix("tessaly_app/schema_v1/franchises/" + kTenant);
    run(store->saveDashboardSnapshot(kCentre, "institution", {}));
    ASSERT_TRUE(TessalyFirestoreStore::mirrorDisabled());
    // The denial goes first; otherwise the save after the sign-in could switch the mirror off
    // again.
    server.clearDenied();

    SessionScopeChanges::beginCredentialChange();
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    EXPECT_FALSE(TessalyFirestoreStore::mirrorDisabled());
    server.clearRequests();
    // The same store object is used as before the sign-in, so it need not be rebuilt to write
    // again.
    run(store->saveDashboardSnapshot(kCentre, "institution", {}));
    EXPECT_GT(cloudRequests(), 0) << "the new session writes to the cloud again";
}

} // namespace
} // namespace tessaly::contract::test
