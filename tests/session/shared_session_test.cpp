// The process-wide session holder after a sign-in and after a restart that restores the saved
// session, through the application's own composition against the development back-end.

#include "app/core/utf8_text.h"
#include "app/main/app_services.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "tests/auth_screen/sign_in_road.h"
#include "tests/support/printers.h"

namespace tessaly::test {
namespace {

using SharedSession = SignInRoad;

// The fields screens read from the holder; the role may differ between the gateway's mapping
// and the saved record's.
struct Seen {
    bool bound = false;
    bool authenticated = false;
    QString userId;
    std::optional<QString> centreId;
    std::optional<QString> tenantName;
    std::optional<QString> logoUrl;
};

Seen seen() {
    Seen out;
    const SessionManager* manager = SessionRuntime::manager();
    if (!manager)
        return out;
    out.bound = true;
    out.authenticated = manager->session().isAuthenticated();
    out.userId = manager->session().userId();
    out.centreId = manager->session().centreId();
    if (const auto& config = manager->tenantConfig()) {
        out.tenantName = config->name;
        out.logoUrl = config->branding.logoUrl;
    }
    return out;
}

// A new run: the same stores, nothing in memory, and start-up's binding before the first screen.
void restart(SignInRoad& f) {
    f.harness.reset();
    f.navigator = nullptr;
    SessionRuntime::resetForTests();
    test::runTask(app::bindSavedSession());
}

TEST_F(SharedSession, ASignInAndTheRestoreOfItsSavedSessionFillTheSharedHolder) {
    struct Row {
        const char* kind;
        bool centre;
        const char* home;
    };
    for (const Row& row : {Row{"family", false, "/parentDashboard"},
                           Row{"centre staff", true, "/institutionDashboard"}}) {
        SCOPED_TRACE(row.kind);
        const devbackend::DevAccount a = account(row.kind);
        test::runTask(app::bindSavedSession()); // as start-up does: nothing saved yet
        openRoute(s("/apiLogin"));
        signIn(row.centre, a.email, a.password);
        ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s(row.home); }, 20000));
        const Seen signedIn = seen();
        ASSERT_TRUE(signedIn.bound);
        EXPECT_TRUE(signedIn.authenticated);
        EXPECT_FALSE(signedIn.userId.isEmpty());
        EXPECT_TRUE(SessionRuntime::manager()->ready());
        EXPECT_EQ(signedIn.tenantName, a.centreName);
        if (!row.centre) // the development back-end brands only the family's centre
            EXPECT_TRUE(signedIn.logoUrl && !signedIn.logoUrl->isEmpty());

        restart(*this);
        openRoute(s("/apiLogin"));
        ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s(row.home); }, 20000));
        test::pump(50);
        const Seen restored = seen();
        ASSERT_TRUE(restored.bound);
        EXPECT_TRUE(restored.authenticated);
        EXPECT_EQ(restored.centreId, signedIn.centreId);
        EXPECT_EQ(restored.tenantName, signedIn.tenantName);
        EXPECT_EQ(restored.logoUrl, signedIn.logoUrl);
        if (!row.centre) // the family's saved record keeps the gateway's user id
            EXPECT_EQ(restored.userId, signedIn.userId);

        harness.reset();
        navigator = nullptr;
        test::resetProcessState();
        secure->values.clear();
        setDefaultSecureStorage(secure);
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
        app = *app::AppServices::standard();
    }
}

// What start-up binds from what a previous run kept, without the server.
TEST_F(SharedSession, StartUpBindsTheSavedSessionWithTheKeptCentreConfiguration) {
    const Json kept{{"uid", "parent-uid-1"},
                    {"activeTenantId", "tenant-riverside"},
                    {"centreId", "riverside"},
                    {"tenantConfig",
                     {{"name", "Riverside Reading Centre"},
                      {"branding", {{"logoUrl", "assets/images/centre_badge.png"}}},
                      {"modules", {{"lessonsEnabled", "0"}}}}}};
    struct Row {
        const char* name;
        bool savedSession;
        bool keptProfile;
        bool authenticated;
        std::optional<QString> logoUrl;
    };
    for (const Row& row : {
             Row{"saved family session and kept profile", true, true, true,
                 s("assets/images/centre_badge.png")},
             Row{"saved session, nothing kept from the gateway", true, false, true, std::nullopt},
             Row{"signed out: nothing saved, nothing kept", false, false, false, std::nullopt},
         }) {
        SCOPED_TRACE(row.name);
        SessionRuntime::resetForTests();
        SessionStorage storage;
        test::runTask(storage.clear());
        session::ActiveTenantStore& tenants = session::ActiveTenantStore::instance();
        test::runTask(tenants.clear());
        if (row.savedSession) {
            api::AuthSession saved;
            saved.token = s("legacy-token");
            saved.role = s("parent");
            saved.franchiseSlug = s("riverside");
            saved.userSlug = s("parent-uid-1");
            saved.guardianId = s("guardian-1");
            test::runTask(storage.write(saved));
        }
        if (row.keptProfile)
            test::runTask(tenants.applyProfile(kept));

        test::runTask(app::bindSavedSession());
        const SessionManager* manager = SessionRuntime::manager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->session().isAuthenticated(), row.authenticated);
        EXPECT_FALSE(manager->ready());
        const auto& config = manager->tenantConfig();
        EXPECT_EQ(config ? std::optional<QString>(config->branding.logoUrl) : std::nullopt,
                  row.logoUrl);
        if (row.authenticated) {
            EXPECT_EQ(manager->session().userId(), s("parent-uid-1"));
            EXPECT_EQ(manager->session().guardianId(), s("guardian-1"));
            // The kept configuration's modules count for the restored session too.
            EXPECT_EQ(manager->session().capabilities().contains(AppCapability::launchLessons),
                      !row.keptProfile);
        }
        // Bound once: a second call keeps the holder the screens already read.
        test::runTask(app::bindSavedSession());
        EXPECT_EQ(SessionRuntime::manager(), manager);
    }
}

} // namespace
} // namespace tessaly::test
