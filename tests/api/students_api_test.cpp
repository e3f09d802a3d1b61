/*
 * Fetches student lists through StudentsApi against two fake servers, a gateway and a legacy one,
 * and checks which of them is asked, in what order and when the search stops. The fixture builds
 * the API over both servers, collects its debug log and clears the state that StudentsApi shares
 * between instances. Tests set the tokens first, then register answers, call fetch and compare the
 * slugs and the recorded requests. The last test checks the masking of bearers directly.
 */
#include "app/api/api_errors.h"
#include "app/api/students_api.h"
#include "app/core/log.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::FakeResponse;

namespace {

// The reset is static and runs both before and after each test, so what one test taught
// StudentsApi about the servers cannot change the requests of the next.
struct RosterFixture : test::ApiFixture {
    QStringList log;
    std::shared_ptr<StudentsApi> api;
    RosterFixture() {
        StudentsApi::resetForTests();
        ApiClient::Options o;
        o.config = config();
        o.links = links();
        auto client = std::make_shared<ApiClient>(o.config.legacyBaseUrl, o);
        api = std::make_shared<StudentsApi>(client, StudentsApi::Options{config(), links(), {}});
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    ~RosterFixture() {
        // The sink captures this fixture, so it must be removed before the log list is destroyed;
        // a later log line would otherwise write to a dead object.
        setDebugLogSink({});
        StudentsApi::resetForTests();
    }
    StudentFetchResult fetch(const char* centre, const char* role, const char* user) {
        return test::runTask(api->fetchStudentsForRole(centre, role, user));
    }
    static QStringList slugs(const QList<StudentDto>& list) {
        QStringList out;
        for (const auto& s : list)
            out << s.slug;
        return out;
    }
};

// Three entries that give two students: the number 7 is not an object and is skipped, and the last
// entry has no slug, so its student number "n2" stands in.
const Json kTwo{{"data", {{{"slug", "s1"}}, 7, {{"studentNumber", "n2"}}}}};

} // namespace

TEST(StudentsApi, AMissingGatewayListIsNotAskedAgain) {
    RosterFixture f;
    f.tokens->node = QStringLiteral("n.o.de");
    f.tokens->legacy = QStringLiteral("legacy-bearer-secret-123");
    f.server.on("GET", "/v1/app/students", FakeResponse::text(404, "Cannot GET /v1/app/students"));
    f.legacyServer.on("GET", "/api/franchise/c1/students", FakeResponse::json(200, kTwo));
    EXPECT_EQ(RosterFixture::slugs(f.fetch("c1", "teacher", "u1").students),
              (QStringList{"s1", "n2"}));
    EXPECT_EQ(RosterFixture::slugs(f.fetch("c1", "teacher", "u1").students),
              (QStringList{"s1", "n2"}));
    // Two fetches but one gateway request: the first 404 is remembered and the second fetch goes
    // to the legacy server directly.
    EXPECT_EQ(f.server.count("GET", "/v1/app/students"), 1);
    EXPECT_EQ(f.server.requests().first().query.queryItemValue("centreId"), "c1");
    EXPECT_EQ(f.server.requests().first().header("Authorization"), "Bearer n.o.de");
    // The two fragments are the first 9 and the last 12 characters of the legacy token, so a log
    // line that shortens the token to its head or tail fails as well.
    for (const QString& line : f.log) {
        EXPECT_FALSE(line.contains("legacy-be")) << line.toStdString();
        EXPECT_FALSE(line.contains("r-secret-123")) << line.toStdString();
    }
}

TEST(StudentsApi, AGatewayAnswerWithoutLearnersIsTheResult) {
    RosterFixture f;
    f.tokens->main = QStringLiteral("a.b.c");
    f.tokens->legacy = QStringLiteral("legacy");
    f.server.on("GET", "/v1/app/students", FakeResponse::json(200, Json{{"items", Json::array()}}));
    // An empty list with status 200 is a valid answer. Falling back here would show legacy
    // students that the gateway did not report.
    EXPECT_TRUE(f.fetch("c1", "parent", "u1").students.isEmpty());
    EXPECT_TRUE(f.legacyServer.requests().isEmpty());
}

TEST(StudentsApi, GuardianPathsFallThroughOnlyOnTheListedStatuses) {
    RosterFixture f;
    f.tokens->legacy = QStringLiteral("legacy");
    f.legacyServer.on("GET", "/api/guardian/g1/students", FakeResponse::json(404, Json{}));
    f.legacyServer.on("GET", "/api/guardians/g1/students", FakeResponse::json(200, kTwo));
    // The 404 on the singular path leads on to the plural one. The role is written with a capital
    // here and still selects the guardian paths.
    const auto result = f.fetch("", "Guardian", "g1");
    EXPECT_EQ(RosterFixture::slugs(result.guardianStudents), (QStringList{"s1", "n2"}));
    EXPECT_EQ(result.students.first().toJson()["student_slug"], "s1");

    f.legacyServer.on("GET", "/api/guardian/g2/students",
                      FakeResponse::json(401, Json{{"message", "Session expired"}}));
    EXPECT_ANY_THROW(f.fetch("", "parent", "g2"));
    EXPECT_EQ(f.legacyServer.count("GET", "/api/guardians/g2/students"), 0) << "a 401 stops";

    // As a path segment, ".." would point the request at a different address, so the id is refused
    // with an exception.
    EXPECT_THROW(test::runTask(f.api->getGuardianStudents("..")), InvalidRequestException);
}

TEST(StudentsApi, AGuardianWithoutLinkedLearnersGetsTheCentreRoster) {
    RosterFixture f;
    f.tokens->legacy = QStringLiteral("legacy");
    f.legacyServer.on("GET", "/api/guardian/g1/students", FakeResponse::json(200, Json::array()));
    f.legacyServer.on("GET", "/api/franchise/c1/students", FakeResponse::json(200, kTwo));
    const auto withCentre = f.fetch("c1", "public_parent", "g1");
    EXPECT_TRUE(withCentre.usedFranchiseFallback);
    EXPECT_EQ(withCentre.students.size(), 2);
    // Same empty guardian list, but without a centre there is no roster to ask for, so the result
    // stays empty and the fallback flag stays off.
    const auto without = f.fetch("", "public_parent", "g1");
    EXPECT_FALSE(without.usedFranchiseFallback);
    EXPECT_TRUE(without.students.isEmpty());
}

TEST(StudentsApi, BearersInTheLogAreRedacted) {
    // The scheme stays readable and only the length of the token is given: "abcdefghij" has 10
    // characters.
    EXPECT_EQ(StudentsApi::maskAuthorization("Bearer abcdefghij"), "Bearer <redacted, 10 chars>");
    EXPECT_EQ(StudentsApi::maskAuthorization(""), "");
}
