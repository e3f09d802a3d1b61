#include "app/api/api_errors.h"
#include "app/api/gateway_api_client.h"
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/api/path_segment.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeResponse;

namespace {

const QStringList kHeaders{"x-device-id",   "device-id",   "x-deviceid",
                           "x-device-uuid", "device_uuid", "deviceUuid"};
const QStringList kKeys{"deviceId", "device_id", "deviceUuid", "device_uuid"};

struct StampFixture : ApiFixture {
    StampFixture() {
        tokens->main = test::jwtWith(Json{{"uid", "u1"}, {"tenantId", "t1"}});
        server.on("POST", "/v1/app/echo", FakeResponse::json(200, Json::object()));
        server.on("GET", "/v1/app/echo", FakeResponse::json(200, Json::object()));
    }
    std::shared_ptr<NodeApiClient> node() {
        NodeApiClient::Options o;
        o.config = config();
        o.links = links();
        return std::make_shared<NodeApiClient>(o);
    }
};

} // namespace

TEST(DeviceStamp, HeadersAreAlwaysOverwrittenQueryKeysOnlyAddedWhenMissing) {
    StampFixture f;
    auto client = f.node();
    http::HttpRequest r = client->client().newRequest("GET", "/echo?device_id=mine");
    r.query = {{"deviceUuid", "theirs"}};
    for (const QString& h : kHeaders)
        r.headers.set(h, "stale");
    test::runTask(client->client().fetch(r));

    const auto& got = f.server.requests().last();
    for (const QString& h : kHeaders)
        EXPECT_EQ(got.header(h), ApiFixture::kDeviceId) << h.toStdString();
    EXPECT_EQ(got.query.allQueryItemValues("device_id"), QStringList{"mine"});
    EXPECT_EQ(got.query.allQueryItemValues("deviceUuid"), QStringList{"theirs"});
    EXPECT_EQ(got.query.allQueryItemValues("deviceId"), QStringList{ApiFixture::kDeviceId});
    EXPECT_EQ(got.query.allQueryItemValues("device_uuid"), QStringList{ApiFixture::kDeviceId});
}

TEST(DeviceStamp, MapBodiesAreStampedTextBodiesAreNot) {
    StampFixture f;
    auto client = f.node();

    // A map sent on the client directly keeps the caller's keys and gains the missing ones.
    test::runTask(client->client().post("/echo", Json{{"device_id", "mine"}, {"x", 1}}));
    const Json stamped = f.server.requests().last().json();
    EXPECT_EQ(stamped["device_id"], "mine");
    EXPECT_EQ(stamped["x"], 1);
    for (const char* key : {"deviceId", "deviceUuid", "device_uuid"})
        EXPECT_EQ(stamped[key], ApiFixture::kDeviceId.toStdString()) << key;

    // postJson encodes the map as text first: it travels as the caller wrote it.
    test::runTask(client->postJson("/echo", Json{{"x", 1}}));
    EXPECT_EQ(f.server.requests().last().json().dump(), R"({"x":1})");

    // The gateway application client stamps headers and query but never bodies.
    GatewayApiClient::Options o;
    o.config = f.config();
    o.links = f.links();
    GatewayApiClient gateway(o);
    test::runTask(gateway.postMap("/app/echo", Json{{"x", 1}}));
    const auto& got = f.server.requests().last();
    EXPECT_EQ(got.json().dump(), R"({"x":1})");
    EXPECT_EQ(got.header("x-device-id"), ApiFixture::kDeviceId);
    EXPECT_EQ(got.query.queryItemValue("deviceId"), ApiFixture::kDeviceId);
}

TEST(PathSegment, OrdinarySlugsStayAndEverythingElseIsOneEncodedSegmentOrRefused) {
    EXPECT_EQ(pathSegment("student_42-a.b~c"), "student_42-a.b~c");
    EXPECT_EQ(pathSegment("a/b"), "a%2Fb");
    EXPECT_EQ(pathSegment("a?b#c"), "a%3Fb%23c");
    EXPECT_EQ(pathSegment("100%"), "100%25");
    EXPECT_EQ(pathSegment("../x"), "..%2Fx");
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_THROW(pathSegment(bad), InvalidRequestException) << bad.toStdString();
}

TEST(PathSegment, IdsReachTheServerAsOneSegmentAndBadOnesAreNeverSent) {
    StampFixture f;
    f.server.fallback(
        [](const test::RecordedRequest&) { return FakeResponse::json(200, Json::object()); });
    NodeBackendApi api(f.node());

    test::runTask(api.getXp("a/b?c=1"));
    test::runTask(api.markCatchupAssignmentViewed("../../admin"));
    test::runTask(api.deleteClassSession("x/../y", "f1"));
    const auto& r = f.server.requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].rawTarget.section(u'?', 0, 0), "/v1/app/xp/a%2Fb%3Fc%3D1");
    EXPECT_EQ(r[1].rawTarget.section(u'?', 0, 0),
              "/v1/app/catchup-assignments/..%2F..%2Fadmin/viewed");
    EXPECT_EQ(r[2].rawTarget.section(u'?', 0, 0), "/v1/app/class-session/x%2F..%2Fy");

    EXPECT_THROW(test::runTask(api.getXp("..")), ApiException);
    EXPECT_THROW(test::runTask(api.removeCatchupAssignment("")), ApiException);
    EXPECT_THROW(test::runTask(api.postLessonCompletion(Json::object(), ".")), ApiException);
    EXPECT_EQ(f.server.requests().size(), 3) << "a refused id sends nothing";
}
