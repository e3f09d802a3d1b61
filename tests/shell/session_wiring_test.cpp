/*
 * Runs the JWT start-up module, the local sign-out steps and the session link against an in-memory
 * secure store. The store is installed as the process-wide default, so the code under test reads
 * and writes the same map the tests fill and inspect. Coroutines are driven to their end by
 * test::runTask, so each expectation sees a finished result. Scope changes, preferences and
 * session auth are reached through static accessors too, so what a test sets there can outlast it.
 */
#include "app/api/api_errors.h"
#include "app/auth/auth_controller.h"
#include "app/config/gateway_config.h"
#include "app/core/http/http_client.h"
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/main/jwt_startup.h"
#include "app/main/startup_links.h"
#include "app/services/secure_store.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/session/session_link.h"
#include "app/session/session_scope.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Keeps its own reference to the store so that a test can fill values or switch on read failures
// after it is installed. The destructor takes the store out again; the preferences instance stays
// until the next test replaces it.
struct StoreFixture {
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    StoreFixture() {
        Preferences::setInstance(makeMemoryPreferences());
        setDefaultSecureStorage(secure);
    }
    ~StoreFixture() { setDefaultSecureStorage(nullptr); }
};

} // namespace

TEST(SessionWiring, TheJwtModuleRestoresItsStoredPairOnTheLegacyClient) {
    StoreFixture f;
    f.secure->values = {{s("jwt_access_token"), s("h.p.s")},
                        {s("jwt_refresh_token"), s("refresh")},
                        {s("jwt_access_expires_at"),
                         QDateTime::currentDateTime().addSecs(3600).toString(Qt::ISODate)}};
    const auto module = std::make_shared<app::JwtAuthStartup>();
    app::JwtAuthStartup& jwt = *module;
    jwt.buildConfig();
    jwt.buildModule();
    EXPECT_EQ(jwt.client()->options().baseUrl, config::BackendUrls::current().apiBaseUrl);
    EXPECT_EQ(jwt.client()->interceptors().size(), 1u);
    // Attached before the restore, so the count of one covers the whole of initFromStorage.
    QSignalSpy changed(&jwt, &app::AuthStartupLink::changed);
    // Loading holds until the first restore ends, which lets a listener tell "not restored yet"
    // from "signed out".
    EXPECT_TRUE(jwt.isLoading());
    test::runTask(jwt.initFromStorage());
    EXPECT_TRUE(jwt.isAuthenticated());
    EXPECT_FALSE(jwt.isLoading());
    EXPECT_EQ(changed.count(), 1);

    test::runTask(jwt.clearStorage());
    EXPECT_FALSE(f.secure->values.contains(s("jwt_access_token")));

    // The sign-out's JWT step signs out the module's controller, and nothing once it is gone.
    const auto steps = app::sessionCleanupSteps(nullptr, module.get());
    // Clearing the storage removed the saved pair but left the module authenticated in memory; the
    // sign-out step below ends that.
    EXPECT_TRUE(jwt.isAuthenticated());
    test::runTask(steps.signOutJwt());
    EXPECT_FALSE(jwt.isAuthenticated());
    auto gone = std::make_unique<app::JwtAuthStartup>();
    // The step is made while the module lives and run after it is destroyed, so it may not rely on
    // the raw pointer it was given.
    const auto stepsOfGone = app::sessionCleanupSteps(nullptr, gone.get());
    gone.reset();
    EXPECT_NO_THROW(test::runTask(stepsOfGone.signOutJwt()));
}

TEST(SessionWiring, AnUnreadableStoreRestoresNoTokensWithoutFailing) {
    StoreFixture f;
    f.secure->failReads = {s("*")};
    app::JwtAuthStartup jwt;
    jwt.buildConfig();
    jwt.buildModule();
    // runTask rethrows what the coroutine throws, so getting past this line shows that the read
    // failure was absorbed.
    test::runTask(jwt.initFromStorage());
    EXPECT_FALSE(jwt.isAuthenticated());
}

TEST(SessionWiring, TheSessionLinkSpeaksForTheGateAndTheScopeRevision) {
    Preferences::setInstance(makeMemoryPreferences());
    // The counters are static, and the exact counts below need them to start from zero.
    SessionScopeChanges::resetForTests();
    app::GatewaySessionLink link;
    QSignalSpy gate(&link, &app::SessionLink::gateChanged);
    Q_EMIT TessalySessionAuth::instance().changed();
    EXPECT_EQ(gate.count(), 1);
    EXPECT_FALSE(link.sessionRejected());
    EXPECT_FALSE(link.playerRejected());

    SessionScopeChanges::beginCredentialChange();
    EXPECT_EQ(link.credentialChangeCount(), 1);
    SessionScopeChanges::endCredentialChange();
    EXPECT_EQ(link.credentialChangeCount(), 0);
    link.setProtectedReturnPending(true);
    EXPECT_TRUE(SessionScopeChanges::protectedReturnPending());
    link.setProtectedReturnPending(false);

    link.requireStartupValidation();
    EXPECT_TRUE(TessalySessionAuth::instance().validationRequired());
    setDefaultSecureStorage(std::make_shared<plugins::MemorySecureStorage>());
    EXPECT_TRUE(
        test::runTask(link.secondarySessionEndedRequiresLogin())); // no gateway token stored
    EXPECT_EQ(test::runTask(link.currentGatewayToken()), std::nullopt);
    setDefaultSecureStorage(nullptr);
}

TEST(GatewaySessionLinkTest, RecognisesTheLegacyExpiryAlsoInsideAFailedRequest) {
    app::GatewaySessionLink link;
    const auto expired = std::make_exception_ptr(
        api::AuthExpiredException(s("Session expired. Please log in again.")));
    EXPECT_TRUE(link.isAuthExpired(expired));
    const http::HttpError wrapped(http::FailureKind::BadResponse, s("401"), http::HttpRequest{});
    EXPECT_FALSE(link.isAuthExpired(std::make_exception_ptr(wrapped)));
    // The text "401" alone is no expiry. The same failure counts once withError has attached the
    // expiry as its cause.
    EXPECT_TRUE(link.isAuthExpired(std::make_exception_ptr(wrapped.withError(expired))));
    EXPECT_FALSE(link.isAuthExpired(std::make_exception_ptr(TessalyException(s("other")))));
    // Rethrowing a null exception_ptr is undefined, so null has to be answered before anything is
    // unwrapped.
    EXPECT_FALSE(link.isAuthExpired(nullptr));
}
