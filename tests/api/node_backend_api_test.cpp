#include "app/api/api_errors.h"
#include "app/api/node_backend_api.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeResponse;

namespace {

struct NodeFixture : ApiFixture {
    NodeFixture() { tokens->node = QStringLiteral("node-token"); }
    NodeBackendApi api() {
        NodeApiClient::Options o;
        o.config = config();
        o.links = links();
        return NodeBackendApi(std::make_shared<NodeApiClient>(o));
    }
};

ApiException apiError(auto task) {
    try {
        test::runTask(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    ADD_FAILURE() << "expected ApiException";
    return ApiException(std::nullopt, {});
}

} // namespace

TEST(NodeApi, WithoutATokenNothingIsSent) {
    NodeFixture f;
    f.tokens->node.reset();
    auto api = f.api();
    const ApiException e = apiError(api.getCatchupAssignments());
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(e.message(), "App session missing.");
    EXPECT_TRUE(f.server.requests().isEmpty());

    // skipNodeAuth goes out without a bearer.
    f.server.on("GET", "/v1/app/public", FakeResponse::json(200, Json::object()));
    test::runTask(api.client().client().get("/public", {}, {{"skipNodeAuth", true}}));
    EXPECT_FALSE(f.server.requests().first().header("Authorization"));
}

TEST(NodeApi, FailuresBecomeApiExceptionsWithTheMappedMessage) {
    NodeFixture f;
    f.server.on("GET", "/v1/app/timetable/profiles", FakeResponse::text(404, "no"));
    f.server.on("GET", "/v1/app/schedule-requests", FakeResponse::text(404, "no"));
    f.server.on("GET", "/v1/app/therapists",
                FakeResponse::text(404, "Cannot GET /v1/app/therapists"));
    f.server.on("POST", "/v1/app/xp/add", FakeResponse::json(500, Json{{"error", "db down"}}));
    auto api = f.api();
    EXPECT_EQ(apiError(api.getTimetableProfilesBundle("f1")).message(),
              "Node request failed. Please try again.");
    EXPECT_EQ(apiError(api.getScheduleRequests()).message(),
              "Feature unavailable on this backend.");
    EXPECT_EQ(apiError(api.getTherapists("f1")).message(), "Feature unavailable on this backend.");
    const ApiException xp = apiError(api.postXpAdd("s1", 5));
    EXPECT_EQ(xp.statusCode(), 500);
    EXPECT_EQ(xp.message(), "db down");
    EXPECT_EQ(xp.body()->value("error", ""), "db down");
    EXPECT_EQ(f.server.requests().first().header("Authorization"), "Bearer node-token");
}

TEST(NodeApi, BodiesCarryOnlyTheMembersGiven) {
    NodeFixture f;
    f.server.fallback([](const test::RecordedRequest&) {
        return FakeResponse::json(200, Json{{"ok", true}});
    });
    auto api = f.api();

    test::runTask(api.postXpAdd("s1", 5));
    EXPECT_EQ(f.server.requests().last().json().dump(), R"({"studentSlug":"s1","xp":5})");

    NodeBackendApi::RosterCatchup catchup;
    catchup.studentSlug = "s1";
    catchup.day = "mon";
    catchup.slot = "09:00";
    catchup.target = "home";
    test::runTask(api.postRosterCatchup(catchup));
    EXPECT_EQ(
        f.server.requests().last().json().dump(),
        R"({"studentSlug":"s1","day":"mon","slot":"09:00","target":"home","taskType":"catchup_lesson",)"
        R"("lessonId":"mon:09:00:s1"})");

    test::runTask(api.postRosterMove("s1", "a", "b"));
    EXPECT_EQ(f.server.requests().last().json().dump(),
              R"({"studentSlug":"s1","fromSlot":"a","toSlot":"b"})");

    test::runTask(api.putTimetableProfile("f1", Json{{"franchiseId", "old"}, {"name", "T"}}, "p1"));
    const auto put = f.server.requests().last();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/v1/app/timetable/profiles/p1");
    EXPECT_EQ(put.json().dump(), R"({"franchiseId":"f1","name":"T"})");

    test::runTask(api.getCatchupAssignments());
    const auto list = f.server.requests().last();
    EXPECT_EQ(list.query.queryItems().size(), 4) << "only the device keys";

    test::runTask(api.postLessonCompletion(Json{{"score", 3}}, "s 1"));
    EXPECT_EQ(f.server.requests().last().rawTarget.section(u'?', 0, 0),
              "/v1/app/students/s%201/lesson-completions");
}

TEST(NodeApi, ClassSessionListFallsBackOnlyForMissingRoutes) {
    NodeFixture f;
    const Json sessions{{"class_sessions", Json::array({Json{{"id", 1}}, 2, Json{{"id", 3}}})}};
    f.server.on("GET", "/v1/app/franchise/f 1/class_sessions", FakeResponse::json(200, sessions));
    auto api = f.api();

    f.server.queue("GET", "/v1/app/class-session/list", FakeResponse::json(405, Json::object()));
    EXPECT_EQ(test::runTask(api.getClassSessions(" f 1 ")).size(), 2u);
    EXPECT_EQ(f.server.requestsTo("/v1/app/class-session/list")
                  .first()
                  .query.queryItemValue("franchiseId"),
              "f 1");
    EXPECT_EQ(f.server.requestsTo("/v1/app/franchise/f 1/class_sessions")
                  .first()
                  .query.queryItemValue("franchiseId"),
              "f 1");

    f.server.clearRequests();
    f.server.queue("GET", "/v1/app/class-session/list", FakeResponse::json(500, Json::object()));
    EXPECT_EQ(apiError(api.getClassSessions("f 1")).statusCode(), 500);
    f.server.queue("GET", "/v1/app/class-session/list", FakeResponse::json(404, Json::object()));
    EXPECT_EQ(apiError(api.getClassSessions("  ")).statusCode(), 404);
    EXPECT_EQ(f.server.requestsTo("/v1/app/franchise/f 1/class_sessions").size(), 0);
}

TEST(NodeApi, ItemsAreTheObjectsOfTheKnownLists) {
    EXPECT_EQ(NodeBackendApi::extractItems(Json::parse(R"({"items":[1,{"a":1},"x"]})")).size(), 1u);
    EXPECT_EQ(
        NodeBackendApi::extractItems(Json::parse(R"({"items":{},"class_sessions":[{}]})")).size(),
        1u);
    EXPECT_EQ(NodeBackendApi::extractItems(Json::parse(R"({"data":[{}]})")).size(), 0u);
}
