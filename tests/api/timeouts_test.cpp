/*
 * Runs the API clients against servers that accept requests but never answer, and checks that each
 * client gives up after its own limit with its own kind of exception. The fixture supplies tokens
 * and the hanging servers. The first test calls four clients in turn and then counts requests to
 * prove that none was repeated. The second covers the two flows that do send more than one
 * request: login, which tries several addresses, and device deactivation, which tries again
 * without the bearer.
 */
#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/api/device_lifecycle_service.h"
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/api/node_api_client.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using namespace std::chrono_literals;
using test::ApiFixture;
using test::FakeResponse;

namespace {

// Only the third limit, for receiving, is short. The servers accept the connection at once and
// then stay silent, so this is the limit that runs out.
const http::Timeouts kShort{2s, 2s, 150ms};

// The fallback answers every path that has no registration of its own, so a test need not list the
// addresses a client will try. Both tokens are set so that the clients have credentials to send.
struct HangingFixture : ApiFixture {
    HangingFixture() {
        tokens->main = QStringLiteral("h.p.s");
        tokens->legacy = QStringLiteral("legacy");
        server.fallback([](const test::RecordedRequest&) { return FakeResponse::hang(); });
        legacyServer.fallback([](const test::RecordedRequest&) { return FakeResponse::hang(); });
    }
};

} // namespace

TEST(Timeouts, EachClientFailsAfterItsOwnLimitAndNamesTheStep) {
    HangingFixture f;

    GatewayApiClient::Options g;
    g.config = f.config();
    g.links = f.links();
    g.timeouts = kShort;
    GatewayApiClient gateway(g);
    try {
        test::runTask(gateway.getMap("/app/bootstrap"));
        // Reached only when the call returns normally. FAIL records the failure and leaves the
        // test, so a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const http::HttpError& e) {
        // This client lets the transport error through unchanged. Its message holds the full
        // address, including the /v1 prefix that the client added to the path.
        EXPECT_EQ(e.kind(), http::FailureKind::ReceiveTimeout);
        EXPECT_TRUE(e.message().startsWith("Receiving timed out: GET " + f.server.baseUrl() +
                                           "/v1/app/bootstrap"))
            << e.message().toStdString();
    }

    NodeApiClient::Options n;
    n.config = f.config();
    n.links = f.links();
    n.timeouts = kShort;
    NodeApiClient node(n);
    try {
        test::runTask(node.getJson("/xp/s1"));
        FAIL();
    } catch (const ApiException& e) {
        // Here the transport error is wrapped: the kind is kept, the text is made fit for users,
        // and the status is empty because no answer arrived.
        EXPECT_EQ(e.failureKind(), http::FailureKind::ReceiveTimeout);
        EXPECT_EQ(e.statusCode(), std::nullopt);
        EXPECT_EQ(e.message(), "Node request failed. Please try again.");
    }

    ApiClient::Options l;
    l.config = f.config();
    l.links = f.links();
    l.timeouts = kShort;
    ApiClient legacy(l.config.legacyBaseUrl, l);
    try {
        test::runTask(legacy.client().get("/students"));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.failureKind(), http::FailureKind::ReceiveTimeout);
        EXPECT_EQ(e.statusCode(), std::nullopt);
    }
    EXPECT_EQ(f.gate->loginQuestions, 0) << "a time-out never ends the session";

    GatewayClient::Options c;
    c.config = f.config();
    c.links = f.links();
    // One limit covers the whole step, so the exception differs from the other clients'. It names
    // the path as the caller wrote it, without the base address or prefix.
    c.timeout = 150ms;
    GatewayClient light(c);
    try {
        test::runTask(light.getJson("/app/students"));
        FAIL();
    } catch (const StepTimeoutException& e) {
        EXPECT_EQ(e.message(), "Timed out during: GET /app/students");
    }

    // Nothing above is retried.
    EXPECT_EQ(f.server.count("GET", "/v1/app/bootstrap"), 1);
    EXPECT_EQ(f.server.count("GET", "/v1/app/xp/s1"), 1);
    EXPECT_EQ(f.server.count("GET", "/v1/app/students"), 1);
    EXPECT_EQ(f.legacyServer.count("GET", "/api/students"), 1);
}

TEST(Timeouts, LoginMovesOnAfterEachAddressTimesOutAndLifecycleRetriesOnce) {
    HangingFixture f;
    ApiClient::Options l;
    l.config = f.config();
    l.links = f.links();
    l.timeouts = kShort;
    auto legacy = std::make_shared<ApiClient>(l.config.legacyBaseUrl, l);
    // Login has a limit of its own, given here separately from the limits of the client it sends
    // through.
    AuthApi auth(legacy, f.tokens, AuthApi::Options{150ms});
    try {
        test::runTask(auth.login(ApiFixture::kDeviceId, "label", "a@b.c", "pw"));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.failureKind(), http::FailureKind::ReceiveTimeout);
    }
    // Three addresses, each asked exactly once: a time-out moves login on to the next address, and
    // the error reaches the caller when none is left.
    EXPECT_EQ(f.server.count("POST", "/v1/auth/login"), 1);
    EXPECT_EQ(f.legacyServer.count("POST", "/api/auth/login"), 1);
    EXPECT_EQ(f.server.count("POST", "/auth/login"), 1);

    GatewayApiClient::Options g;
    g.config = f.config();
    g.links = f.links();
    g.timeouts = kShort;
    DeviceLifecycleService lifecycle(std::make_shared<GatewayApiClient>(g));
    // Both attempts time out, yet deactivate does not throw, so its caller can carry on while the
    // gateway is silent.
    EXPECT_NO_THROW(test::runTask(lifecycle.deactivate()));
    EXPECT_EQ(f.server.count("POST", "/v1/app/devices/deactivate"), 2)
        << "once with the bearer, once without";
}
