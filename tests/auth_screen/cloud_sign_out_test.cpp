#include "app/cloud/cloud_auth_client.h"
#include "app/core/utf8_text.h"
#include "app/features/family_kid_mode/shared_phone_session.h"
#include "app/main/startup_links.h"
#include "app/services/device_token_service.h"
#include "tests/auth/session_fixture.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <gtest/gtest.h>

namespace tessaly::app {
namespace {

using tessaly::cloud::CloudServer;

const QString kEmail = s("parent@example.org");
const QString kPassword = s("right-pass-1");

// The real cloud sign-in client against the local cloud server, its user kept in the same
// memory secure store as the session's tokens.
class CloudSignOutTest : public test::SessionTest {
protected:
    void SetUp() override {
        test::SessionTest::SetUp();
        ASSERT_TRUE(server.listen());
        server.addAccount(kEmail, kPassword, s("Parent"));
    }

    std::shared_ptr<cloud::CloudAuthClient> makeClient() const {
        cloud::CloudAuthOptions o;
        o.config.projectId = server.projectId();
        o.config.apiKey = server.apiKey();
        o.config.authOrigin = o.config.tokenOrigin = o.config.firestoreOrigin =
            QUrl(server.baseUrl());
        o.secureStore = secure;
        o.timeout = std::chrono::milliseconds(3000);
        return std::make_shared<cloud::CloudAuthClient>(std::move(o));
    }

    std::shared_ptr<cloud::CloudAuthClient> signedInClient() const {
        auto client = makeClient();
        test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword));
        EXPECT_TRUE(client->currentUser().has_value());
        return client;
    }

    int logLines(const char* part) const {
        int n = 0;
        for (const QString& line : log)
            n += line.contains(s(part)) ? 1 : 0;
        return n;
    }

    CloudServer server;
    StartupServices startup;
};

TEST_F(CloudSignOutTest, TheLocalSignOutSignsTheCloudUserOutForGood) {
    const auto client = signedInClient();
    ASSERT_TRUE(secure->values.contains(s(cloud::CloudAuthClient::kStoreKey)));
    LocalSessionCleanup::setCollaborators(sessionCleanupSteps(client, nullptr));

    test::runTask(LocalSessionCleanup::clearAuthSession());

    EXPECT_FALSE(client->currentUser().has_value());
    EXPECT_FALSE(secure->values.contains(s(cloud::CloudAuthClient::kStoreKey)));
    EXPECT_EQ(logLines("cloud sign-out"), 0) << log.join(u'\n').toStdString();
    // The next run has nobody to take back.
    const auto nextRun = makeClient();
    test::runTask(nextRun->restore());
    EXPECT_FALSE(nextRun->currentUser().has_value());
}

// A sign-out stops push registration and starts a new generation; the next sign-in enables it
// again without moving the generation, so work begun before the sign-out stays stale.
TEST_F(CloudSignOutTest, ASignInAfterASignOutEnablesPushRegistrationAgain) {
    DeviceTokenService& push = DeviceTokenService::instance();
    const int before = push.generation();
    test::runTask(LocalSessionCleanup::clearAuthSession());
    EXPECT_TRUE(push.stopped());
    EXPECT_EQ(push.generation(), before + 1);
    test::runTask(push.registerAfterLogin());
    EXPECT_FALSE(push.stopped());
    EXPECT_EQ(push.generation(), before + 1);
    test::runTask(push.registerAfterLogin());
    EXPECT_FALSE(push.stopped());
    EXPECT_EQ(push.generation(), before + 1);
}

TEST_F(CloudSignOutTest, WithoutACloudTheStepHasNothingToDoAndSaysSoOnce) {
    connectCloudSignIn(startup, nullptr);
    LocalSessionCleanup::setCollaborators(sessionCleanupSteps(nullptr, nullptr));
    test::runTask(LocalSessionCleanup::clearAuthSession());
    test::runTask(LocalSessionCleanup::clearAuthSession());
    EXPECT_EQ(logLines("no cloud is configured: nothing to sign out"), 1);
    EXPECT_EQ(logLines("cloud sign-out"), 0) << log.join(u'\n').toStdString();
    // Kid Mode's guard still runs on a locked phone, with no parent to sign out.
    lockKidMode(test::accountToken("child", "t"));
    EXPECT_NO_THROW(test::runTask(startup.isolateSharedPhone()));
}

TEST_F(CloudSignOutTest, TheParentSessionReportsAndSignsOutTheCloudUser) {
    const auto client = makeClient();
    family::CloudParentSession parent(client);
    EXPECT_FALSE(parent.hasSignedInUser());
    test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword));
    EXPECT_TRUE(parent.hasSignedInUser());
    test::runTask(parent.signOut());
    EXPECT_FALSE(parent.hasSignedInUser());
    EXPECT_FALSE(client->currentUser().has_value());
    EXPECT_THROW(family::CloudParentSession(nullptr), std::invalid_argument);
}

// On a phone Kid Mode holds, start-up's guard signs the parent's cloud user out; on one it
// does not hold, the parent stays signed in.
TEST_F(CloudSignOutTest, StartUpIsolatesASharedPhoneThroughTheCloudSignIn) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        const auto client = signedInClient();
        if (locked)
            lockKidMode(test::accountToken("child", "t"));
        connectCloudSignIn(startup, client);
        test::runTask(startup.isolateSharedPhone());
        EXPECT_EQ(client->currentUser().has_value(), !locked);
    }
}

} // namespace
} // namespace tessaly::app
