// A family's device as the demo runs it: the system keyring in a private D-Bus session, the
// family sign-in on the development back-end, a restart that restores it, then the outbox.
#include "app/core/utf8_text.h"
#include "app/session/session_scope.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"
#include "plugins/keychain_secure_storage.h"
#include "tests/auth_screen/sign_in_road.h"
#include "tests/support/private_keyring.h"

#include <gtest/gtest.h>

using namespace tessaly;
using test::SignInRoad;

namespace {

// Only inside the private session: outside it the test runs this binary again in one.
class FamilyDevice : public SignInRoad {
public:
    void SetUp() override {
        if (test::insidePrivateKeyring())
            SignInRoad::SetUp();
    }
    std::shared_ptr<plugins::SecureStorage> secureStore() const override { return keyring; }

    std::shared_ptr<plugins::SecureStorage> keyring =
        std::make_shared<plugins::KeychainSecureStorage>(s("Tessaly-test-family"));
};

} // namespace

// After a restart the family's sign-in is restored, and what the device queues still reaches
// the centre: the restore keeps the affiliation the family's sign-in stored.
TEST_F(FamilyDevice, AfterARestartTheOutboxStillDeliversAHomeLesson) {
    if (!test::insidePrivateKeyring()) {
        test::runInsidePrivateKeyring(
            s("FamilyDevice.AfterARestartTheOutboxStillDeliversAHomeLesson"));
        return;
    }
    const devbackend::DevAccount family = account("family");
    openRoute(s("/apiLogin"));
    signIn(false, family.email, family.password);
    ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s("/parentDashboard"); }, 20000));
    ASSERT_EQ(prefs().getBool(session::AffiliationStore::kKey), true);

    // A new start: the screens go, the preferences, the database and the keyring stay.
    harness.reset();
    navigator = nullptr;
    openRoute(s("/apiLogin"));
    ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s("/parentDashboard"); }, 20000))
        << navigator->routeNames().join(u' ').toStdString();
    EXPECT_EQ(prefs().getBool(session::AffiliationStore::kKey), true);

    auto& outbox = sync::NodeSyncService::instance();
    outbox.setSyncScopeSource(defaultSyncScopeResolver());
    const Json body{{"assignmentId", "assignment-home-maya"},
                    {"result", {{"studentSlug", "maya-naidoo"}, {"target", "home"}}}};
    requests.clear();
    const bool sent = test::runTask(outbox.sendOrQueue(s("assignment-home-maya"), s("assignment"),
                                                       sync::ops::kCatchupComplete, body));
    EXPECT_TRUE(sent);
    EXPECT_TRUE(
        requests.contains(s("POST /v1/app/catchup-assignments/assignment-home-maya/completed 200")))
        << requests.join(u'\n').toStdString();
}
