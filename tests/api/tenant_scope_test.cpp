/*
 * Checks how the active tenant and centre are derived from a profile, kept in preferences and read
 * back by a later store, and how franchise ids and the affiliation flag are resolved. The store
 * tests apply a profile, directly or fetched through the gateway client, and then compare the
 * returned context with the stored keys. In-memory preferences stand for the disk, so two stores
 * over the same object act as two runs of the app. The scope functions are checked with plain
 * values.
 */
#include "app/api/gateway_client.h"
#include "app/core/preferences.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/session/tenant/franchise_scope.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::session;
using test::FakeResponse;

TEST(ActiveTenantStore, AProfileBecomesThePersistedContext) {
    auto prefs = makeMemoryPreferences();
    // The store gets a plain pointer and does not own the preferences, so prefs is declared first
    // and outlives it.
    ActiveTenantStore store(prefs.get());
    QSignalSpy changed(&store, &ActiveTenantStore::changed);

    // A profile may name a single tenant and use snake case: "t1" becomes both the active tenant
    // and a list of one, and the franchise slug serves as the centre.
    const auto context = test::runTask(store.applyProfile(
        Json{{"tenant_id", "t1"}, {"franchise_slug", "centre-1"}, {"name", "x"}}));
    EXPECT_EQ(context.tenantId, "t1");
    EXPECT_EQ(context.tenantIds, QStringList{"t1"});
    EXPECT_EQ(context.centreId, "centre-1");
    // The kept profile is completed with the derived values under the camel case keys, although
    // the input had only tenant_id.
    EXPECT_EQ((*context.me)["activeTenantId"], "t1");
    EXPECT_EQ((*context.me)["tenantIds"], Json::array({"t1"}));
    EXPECT_EQ(prefs->getString(ActiveTenantStore::kTenantKey), "t1");
    EXPECT_EQ(prefs->getString(ActiveTenantStore::kCentreKey), "centre-1");
    EXPECT_EQ(changed.count(), 2) << "hydration and the profile";

    // The empty id is dropped, which leaves t2 and t3, and the first of these becomes active. A
    // centre of blanks counts as none.
    const auto second = test::runTask(
        store.applyProfile(Json{{"tenantIds", Json::array({"", "t2", "t3"})}, {"centreId", "  "}}));
    EXPECT_EQ(second.tenantIds, (QStringList{"t2", "t3"}));
    EXPECT_EQ(second.tenantId, "t2");
    EXPECT_FALSE(prefs->containsKey(ActiveTenantStore::kCentreKey))
        << "a blank centre removes the key";

    // A new run hydrates what was kept; a store without preferences is refused.
    EXPECT_THROW(ActiveTenantStore{nullptr}, api::MissingLinksError);
    ActiveTenantStore nextRun(prefs.get());
    test::runTask(nextRun.ensureHydrated());
    EXPECT_EQ(nextRun.current().tenantId, "t2");
    EXPECT_EQ(nextRun.current().tenantIds, (QStringList{"t2", "t3"}));
}

TEST(ActiveTenantStore, ClearCountsAsHydrationAndBadStoredProfilesAreIgnored) {
    auto prefs = makeMemoryPreferences();
    // The stored profile is valid JSON but an array, not an object. It is ignored without losing
    // the tenant id, which is kept under its own key.
    test::runTask(prefs->setString(ActiveTenantStore::kProfileKey, "[1,2]"));
    test::runTask(prefs->setString(ActiveTenantStore::kTenantKey, "t9"));
    ActiveTenantStore store(prefs.get());
    test::runTask(store.ensureHydrated());
    EXPECT_EQ(store.current().tenantId, "t9");
    EXPECT_FALSE(store.current().me);

    test::runTask(store.clear());
    // After clear, hydration has nothing left to do: the context must stay empty and the old
    // tenant must not come back.
    test::runTask(store.ensureHydrated());
    EXPECT_EQ(store.current(), ActiveTenantContext{});
    EXPECT_FALSE(prefs->containsKey(ActiveTenantStore::kTenantKey));
}

TEST(ActiveTenantStore, RefreshFromMeAppliesTheGatewayProfile) {
    test::ApiFixture f;
    f.tokens->main = QStringLiteral("a.b.c");
    // The profile lies under /api on the gateway server, not under the /v1 prefix of the app
    // paths.
    f.server.on("GET", "/api/profile",
                FakeResponse::json(200, Json{{"tenantId", "t5"}, {"centreId", "c5"}}));
    api::GatewayClient::Options o;
    o.config = f.config();
    o.links = f.links();
    api::GatewayClient client(o);
    ActiveTenantStore store(f.prefs.get());
    EXPECT_EQ(test::runTask(store.refreshFromMe(client)).centreId, "c5");
}

TEST(FranchiseScope, CanonicalIdsAndAliases) {
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const FranchiseSessionIds session{uuid, QStringLiteral("tenant-1")};
    // A slug is not canonical, so the session's UUID wins. A requested id that is itself a UUID is
    // returned unchanged, with its letter case kept.
    EXPECT_EQ(resolveCanonicalFranchiseId("centre-slug", session), uuid);
    EXPECT_EQ(resolveCanonicalFranchiseId(uuid.toUpper(), session), uuid.toUpper());
    EXPECT_EQ(resolveCanonicalFranchiseId(" ", session), uuid);
    // Without a UUID in the session the tenant id is next. With an empty session the requested
    // value is returned as it is, so "slug" stays "slug" and empty stays empty.
    EXPECT_EQ(resolveCanonicalFranchiseId("", FranchiseSessionIds{"", "tenant-1"}), "tenant-1");
    EXPECT_EQ(resolveCanonicalFranchiseId("", FranchiseSessionIds{}), "");
    EXPECT_EQ(resolveCanonicalFranchiseId("slug", FranchiseSessionIds{}), "slug");
    // The canonical id comes first, then the requested one, then the tenant id.
    EXPECT_EQ(resolveFranchiseAliasIds("centre-slug", session),
              (QStringList{uuid, "centre-slug", "tenant-1"}));
}

TEST(AffiliationStore, FalseOnAFreshInstallation) {
    // AffiliationStore uses the process-wide preferences, so the test installs an empty set to act
    // as a fresh installation.
    Preferences::setInstance(makeMemoryPreferences());
    EXPECT_FALSE(AffiliationStore::isAffiliated());
    test::runTask(AffiliationStore::setAffiliated(true));
    EXPECT_TRUE(AffiliationStore::isAffiliated());
    test::runTask(AffiliationStore::clear());
    EXPECT_FALSE(AffiliationStore::isAffiliated());
}
