#include "app/api/api_errors.h"
#include "app/api/gateway_client.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeResponse;

namespace {

struct GatewayFixture : ApiFixture {
    std::unique_ptr<GatewayClient> client() {
        GatewayClient::Options o;
        o.config = config();
        o.links = links();
        return std::make_unique<GatewayClient>(o);
    }
};

template <class E> E expectThrow(auto task) {
    try {
        test::runTask(std::move(task));
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "expected the error";
    throw std::runtime_error("no error");
}

} // namespace

TEST(GatewayClient, ApiPathsGoToTheHostRootOthersBelowV1) {
    GatewayFixture f;
    f.tokens->main = QStringLiteral(" a.b.c ");
    f.server.on("GET", "/api/profile", FakeResponse::json(200, Json{{"uid", "u1"}}));
    f.server.on("GET", "/v1/app/bootstrap", FakeResponse::json(200, Json{{"ok", true}}));
    auto client = f.client();

    EXPECT_EQ(test::runTask(client->getProfile())["uid"], "u1")
        << "a token with no claims reads /api/profile";
    EXPECT_EQ(test::runTask(client->getJson("/app/bootstrap", {{"deviceId", "mine"}}))["ok"], true);

    const auto profile = f.server.requestsTo("/api/profile").first();
    EXPECT_EQ(profile.header("Authorization"), "Bearer a.b.c");
    EXPECT_EQ(profile.header("device_uuid"), ApiFixture::kDeviceId);
    const auto boot = f.server.requestsTo("/v1/app/bootstrap").first();
    EXPECT_EQ(boot.query.allQueryItemValues("deviceId"), QStringList{"mine"});
    EXPECT_EQ(boot.query.queryItemValue("device_id"), ApiFixture::kDeviceId);
}

TEST(GatewayClient, WithoutATokenRequestsGoUnauthenticatedAndTheProfileIsRefused) {
    GatewayFixture f;
    f.server.on("GET", "/v1/app/x", FakeResponse::json(200, Json::object()));
    auto client = f.client();
    test::runTask(client->getJson("/app/x"));
    EXPECT_FALSE(f.server.requests().first().header("Authorization"));
    EXPECT_EQ(expectThrow<StateError>(client->getProfile()).message(),
              "Missing tessalyJwt for /api/profile request");
    EXPECT_EQ(f.server.requests().size(), 1);
}

TEST(GatewayClient, FirebaseProfilesMustMatchTheSignedInAccount) {
    GatewayFixture f;
    f.tokens->main =
        test::jwtWith(Json{{"loginMode", "firebase"}, {"uid", "u1"}, {"tenantId", "t1"}});
    auto client = f.client();

    f.server.queue(
        "GET", "/v1/app/bootstrap",
        FakeResponse::json(
            200, Json{{"tenantId", "t1"}, {"centreId", "c1"}, {"parentDisplayName", "Ann"}}));
    const Json profile = test::runTask(client->getProfile());
    EXPECT_EQ(profile["uid"], "u1");
    EXPECT_EQ(profile["loginMode"], "firebase");
    EXPECT_EQ(profile["activeTenantId"], "t1");
    EXPECT_EQ(profile["tenantIds"], Json::array({"t1"}));
    EXPECT_EQ(profile["centreId"], "c1");
    EXPECT_EQ(profile["displayName"], "Ann");
    EXPECT_EQ(f.server.count("GET", "/api/profile"), 0);

    f.server.queue("GET", "/v1/app/bootstrap", FakeResponse::json(200, Json{{"tenantId", "t2"}}));
    EXPECT_EQ(expectThrow<StateError>(client->getProfile()).message(),
              "The verified profile did not match the signed-in account.");

    // A sign-in that replaces the token while the bootstrap loads.
    f.server.on("GET", "/v1/app/bootstrap", [&](const test::RecordedRequest&) {
        f.tokens->main =
            test::jwtWith(Json{{"loginMode", "firebase"}, {"uid", "u2"}, {"tenantId", "t1"}});
        return FakeResponse::json(200, Json{{"tenantId", "t1"}});
    });
    EXPECT_EQ(expectThrow<StateError>(client->getProfile()).message(),
              "Account changed while loading the Tessaly profile.");
}

TEST(GatewayClient, AnswersOutside2xxRaiseWithAPrintedBodyCutAt300) {
    GatewayFixture f;
    f.server.on("GET", "/v1/app/students", FakeResponse::text(503, QByteArray(301, 'x')));
    auto client = f.client();
    const auto e = expectThrow<GatewayHttpException>(client->getJsonList("/app/students"));
    EXPECT_EQ(e.statusCode(), 503);
    EXPECT_EQ(e.method(), "GET");
    EXPECT_EQ(e.path(), "/app/students");
    EXPECT_EQ(e.message(),
              "GatewayHttpException(503 GET /app/students): " + QString(300, u'x') + "...");
    EXPECT_EQ(f.gate->reports.size(), 0) << "no bearer, nothing to report";
}

TEST(GatewayClient, ListsUnwrapTheKnownMembers) {
    const struct {
        const char* body;
        size_t size;
    } cases[] = {
        {R"([{"a":1},2,{"b":2}])", 2},        {R"({"data":[{"a":1}]})", 1},
        {R"({"rows":[{"a":1},{"b":1}]})", 2}, {R"({"items":"text","data":[{"a":1}]})", 1},
        {R"({"other":[{"a":1}]})", 0},        {"  ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GatewayClient::decodeListOrItems(c.body).size(), c.size) << c.body;
    EXPECT_THROW(GatewayClient::decodeMap("{oops"), TessalyException);
    EXPECT_EQ(GatewayClient::decodeMap("[1]"), Json::object());
}

TEST(GatewayClient, SettingsSnapshotNeverThrows) {
    GatewayFixture f;
    f.tokens->main = QStringLiteral("a.b.c");
    f.server.on(
        "GET", "/v1/app/student-settings/s 1/x",
        FakeResponse::json(200, Json{{"settings", Json{{"k", 1}}}, {"settingsUpdatedAtMs", "42"}}));
    f.server.on("GET", "/v1/app/student-settings/bad",
                FakeResponse::json(200, Json{{"settings", 3}}));
    f.server.on("GET", "/v1/app/student-settings/down", FakeResponse::json(500, Json::object()));
    auto client = f.client();

    const auto snapshot = test::runTask(client->getStudentSettingsSnapshot(" s 1/x "));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->settings, Json({{"k", 1}}));
    EXPECT_EQ(snapshot->updatedAtMs, 42);
    EXPECT_EQ(f.server.requests().first().rawTarget.section(u'?', 0, 0),
              "/v1/app/student-settings/s%201%2Fx");
    for (const char* slug : {"bad", "down", "  ", ".."})
        EXPECT_FALSE(test::runTask(client->getStudentSettingsSnapshot(slug))) << slug;
}
