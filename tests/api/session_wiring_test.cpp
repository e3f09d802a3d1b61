#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/api/node_api_client.h"
#include "app/session/session_manager.h"
#include "app/session/tenant/franchise_scope.h"
#include "tests/auth/session_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"

using namespace tessaly;
using namespace tessaly::api;
using test::FakeHttpServer;
using test::FakeResponse;

namespace {

// The clients on their default links: the real token store, validity gate and scope revision.
class SessionWiringTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        test::runTask(
            prefs->setString("install_device_id", "0f8fad5b-d9cb-469f-a165-70867728950e"));
    }
    BackendConfig config() const {
        return {legacy.baseUrl() + "/api", server.baseUrl(), server.baseUrl()};
    }

    FakeHttpServer server;
    FakeHttpServer legacy;
};

} // namespace

TEST_F(SessionWiringTest, NodeCallsUseTheStoredBearerAndSendNothingWithoutOne) {
    server.on("GET", "/v1/app/xp/s1", FakeResponse::json(200, Json{{"xp", 3}}));
    NodeApiClient::Options o;
    o.config = config();
    o.links = test::applicationLinks();
    NodeApiClient client(o);
    try {
        test::runTask(client.getJson("/xp/s1"));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.message(), "App session missing.");
    }
    EXPECT_TRUE(server.requests().isEmpty());

    const QString token = test::accountToken("u1", "t1");
    test::runTask(TokenStore().saveNodeToken(token));
    test::runTask(client.getJson("/xp/s1"));
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer " + token);
}

TEST_F(SessionWiringTest, AProtected401IsConfirmedWithTheServerAndRejectsTheSessionOnce) {
    int cleared = 0;
    TessalySessionAuth::Options gateOptions;
    gateOptions.gatewayApiBase = [this]() -> QString { return server.baseUrl() + "/v1"; };
    gateOptions.sessionClearer = [&cleared]() -> QCoro::Task<void> {
        ++cleared;
        co_return;
    };
    TessalySessionAuth::resetInstanceForTests(gateOptions);
    const QString token = test::accountToken("u1", "t1");
    test::runTask(TokenStore().saveToken(token));

    server.on("GET", "/v1/app/students", FakeResponse::json(401, Json{{"message", "revoked"}}));
    server.on("GET", "/v1/app/bootstrap", FakeResponse::json(401, Json::object()));
    GatewayApiClient::Options o;
    o.config = config();
    o.links = test::applicationLinks();
    GatewayApiClient client(o);
    EXPECT_THROW(test::runTask(client.getStudents("c1")), http::HttpError);
    EXPECT_EQ(server.count("GET", "/v1/app/bootstrap"), 1) << "the gate asked the server once";
    EXPECT_TRUE(TessalySessionAuth::instance().isRejected());
    EXPECT_EQ(cleared, 1);

    // A request marked skipAuth is never shown to the gate.
    server.clearRequests();
    EXPECT_THROW(test::runTask(client.postMap("/app/students", Json::object(), true)),
                 http::HttpError);
    EXPECT_EQ(server.count("GET", "/v1/app/bootstrap"), 0);
}

TEST_F(SessionWiringTest, LegacyRequestsRefuseWhileOnlyAGatewaySessionExists) {
    test::runTask(TokenStore().saveToken(test::accountToken("u1", "t1")));
    ApiClient::Options o;
    o.config = config();
    o.links = test::applicationLinks();
    ApiClient client(o.config.legacyBaseUrl, o);
    try {
        test::runTask(client.client().get("/students"));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 428);
    }
    EXPECT_TRUE(legacy.requests().isEmpty());

    test::runTask(client.setToken("legacy-opaque"));
    legacy.on("GET", "/api/students", FakeResponse::json(200, Json::array()));
    test::runTask(client.client().get("/students"));
    EXPECT_EQ(legacy.requests().first().header("Authorization"), "Bearer legacy-opaque");
}

TEST_F(SessionWiringTest, FranchiseScopeReadsTheBoundSession) {
    EXPECT_TRUE(session::currentFranchiseSessionIds().centreId.isEmpty()) << "no session bound";
    auto manager = std::make_shared<SessionManager>(std::make_shared<SessionStorage>());
    AppSession::Fields fields;
    fields.userId = "u1";
    fields.role = UserRole::institutionStaff;
    fields.activeTenantId = " t1 ";
    fields.centreId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    fields.isAuthenticated = true;
    manager->applyGatewaySession(AppSession(fields), std::nullopt);
    SessionRuntime::bind(manager);
    EXPECT_EQ(session::resolveFranchiseAliasIds("centre-slug"),
              (QStringList{"0f8fad5b-d9cb-469f-a165-70867728950e", "centre-slug", "t1"}));
}

// Nothing falls back to the application's own token store or gate.
TEST_F(SessionWiringTest, AClientWithoutItsLinksIsRefused) {
    auto withoutGate = test::applicationLinks();
    withoutGate.gate.reset();
    for (const SessionLinks& links : {SessionLinks{}, withoutGate}) {
        NodeApiClient::Options node{.config = config(), .links = links};
        EXPECT_THROW(NodeApiClient{node}, MissingLinksError);
        GatewayApiClient::Options gateway{.config = config(), .links = links};
        EXPECT_THROW(GatewayApiClient{gateway}, MissingLinksError);
        GatewayClient::Options light{.config = config(), .links = links};
        EXPECT_THROW(GatewayClient{light}, MissingLinksError);
        ApiClient::Options legacy{.config = config(), .links = links};
        EXPECT_THROW(ApiClient(legacy.config.legacyBaseUrl, legacy), MissingLinksError);
    }
}
