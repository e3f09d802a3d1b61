/*
 * Checks how ApiClient picks a bearer and turns refused requests into error types, using fake
 * servers, tokens and gate. The fixture builds a client for the legacy or the gateway address, and
 * run() turns the exception a request ends in into a plain value that the tests can compare. The
 * tests then look at the side effects: whether the legacy token was cleared, the unauthorized
 * callback fired and the gate was asked.
 */
#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeResponse;

namespace {

// The callback captures the fixture, so the fixture has to outlive its clients. The tests ensure
// this by declaring it first.
struct LegacyFixture : ApiFixture {
    int unauthorized = 0;
    std::shared_ptr<ApiClient> client(QString base = {}) {
        ApiClient::Options o;
        o.config = config();
        o.links = links();
        o.onUnauthorized = [this] { ++unauthorized; };
        // An empty base means the legacy back-end; passing the gateway's address gives a client
        // whose requests go there instead.
        return std::make_shared<ApiClient>(base.isEmpty() ? config().legacyBaseUrl : base, o);
    }
};

// Unchanged stands for a plain HttpError that reached the caller without being mapped to one of
// the other types.
enum class Outcome { InvalidCredentials, Api, AuthExpired, Unchanged };

struct Caught {
    Outcome outcome{};
    std::optional<int> status;
    QString message;
};

// Handlers are tried from top to bottom, so a type derived from another must stay above it. If the
// request succeeds, the test is marked failed and a default value comes back, whose outcome reads
// as InvalidCredentials.
Caught run(QCoro::Task<http::HttpResponse> task) {
    try {
        test::runTask(std::move(task));
    } catch (const InvalidCredentialsException& e) {
        return {Outcome::InvalidCredentials, 401, e.message()};
    } catch (const ApiException& e) {
        return {Outcome::Api, e.statusCode(), e.message()};
    } catch (const AuthExpiredException& e) {
        return {Outcome::AuthExpired, std::nullopt, e.message()};
    } catch (const http::HttpError& e) {
        return {Outcome::Unchanged, e.statusCode(), e.message()};
    }
    ADD_FAILURE() << "the request should have failed";
    return {};
}

} // namespace

// The text and code of the answer weigh as much as its status: a 500 saying "Expired token here"
// ends the session, while a 403 saying "Your session expired" stays an ordinary API error. A 401
// ends it unless the request went out with skipAuth.
TEST(LegacyClient, RefusalsMapToTheirErrorTypes) {
    const struct {
        const char* name;
        const char* path;
        int status;
        Json body;
        bool skipAuth;
        Outcome outcome;
        const char* message;
        bool expiryHandled;
    } cases[] = {
        {"bad credentials on login", "/auth/login", 401, Json{{"message", "Invalid Credentials"}},
         true, Outcome::InvalidCredentials,
         "User not recognised by our system, or email and password is wrong.", false},
        {"another 401 on login", "/auth/login", 401, Json{{"message", "Locked"}}, true,
         Outcome::Api, "Locked", false},
        {"403 session expired", "/students", 403, Json{{"message", "Your session expired"}}, false,
         Outcome::Api, "Your session expired", false},
        {"500 expired token", "/students", 500, Json{{"error", "Expired token here"}}, false,
         Outcome::AuthExpired, "Expired token here", true},
        {"BAD_TOKEN code", "/students", 400, Json{{"message", "x"}, {"code", "BAD_TOKEN"}}, false,
         Outcome::AuthExpired, "x", true},
        {"401 with skipAuth", "/students", 401, Json{{"message", "nope"}}, true, Outcome::Api,
         "nope", false},
        {"plain 401", "/students", 401, Json{{"message", "nope"}}, false, Outcome::AuthExpired,
         "nope", true},
        {"non-map body", "/students", 500, Json("oops"), false, Outcome::Api,
         "Request failed. Please try again.", false},
    };
    for (const auto& c : cases) {
        // A new fixture for each case starts the counters at zero and brings back the token that
        // an earlier case cleared.
        LegacyFixture f;
        f.tokens->legacy = QStringLiteral("legacy-token");
        f.legacyServer.on("POST", QStringLiteral("/api") + c.path,
                          FakeResponse::json(c.status, c.body));
        auto client = f.client();
        ApiClient::PostOptions options;
        if (c.skipAuth)
            options.extra.insert("skipAuth", true);
        const Caught caught = run(client->postJson(c.path, Json::object(), options));
        EXPECT_EQ(caught.outcome, c.outcome) << c.name;
        EXPECT_EQ(caught.message, QString::fromUtf8(c.message)) << c.name;
        // An expired session carries no status in Caught, so the status is compared for API errors
        // alone.
        if (c.outcome == Outcome::Api) {
            EXPECT_EQ(caught.status, c.status) << c.name;
        }
        // Handling an expiry is three effects that go together: the gate is asked once, the
        // callback fires once and the legacy token is cleared. Otherwise none of them may happen.
        EXPECT_EQ(f.gate->loginQuestions, c.expiryHandled ? 1 : 0) << c.name;
        EXPECT_EQ(f.unauthorized, c.expiryHandled ? 1 : 0) << c.name;
        EXPECT_EQ(f.tokens->legacy.has_value(), !c.expiryHandled) << c.name;
        const auto sent = f.legacyServer.requests().first();
        // The token is stored in every case, so a missing header is due to skipAuth.
        EXPECT_EQ(sent.header("Authorization").has_value(), !c.skipAuth) << c.name;
    }
}

TEST(LegacyClient, ExpiryLeavesTheSessionWhenAGatewayLoginRemainsOrTheScopeMoved) {
    LegacyFixture f;
    f.tokens->legacy = QStringLiteral("legacy-token");
    f.legacyServer.on("GET", "/api/students",
                      FakeResponse::json(401, Json{{"message", "expired"}}));
    auto client = f.client();

    // The gate says that no new login is needed, so the caller gets the expiry error but the token
    // stays.
    f.gate->requiresLogin = false;
    EXPECT_EQ(run(client->client().get("/students")).outcome, Outcome::AuthExpired);
    EXPECT_TRUE(f.tokens->legacy) << "a gateway session remains: nothing is cleared";
    EXPECT_EQ(f.unauthorized, 0);

    // The gate would now ask for a login, which leaves the credential change as the one reason to
    // keep the token.
    f.gate->requiresLogin = true;
    f.scope->changing = true;
    EXPECT_EQ(run(client->client().get("/students")).outcome, Outcome::AuthExpired);
    EXPECT_TRUE(f.tokens->legacy) << "a sign-in under way is not undone";
    EXPECT_EQ(f.unauthorized, 0);
}

TEST(LegacyClient, WithoutALegacyBearerNothingIsSent) {
    LegacyFixture f;
    f.legacyServer.on("GET", "/api/students", FakeResponse::json(200, Json::array()));
    auto client = f.client();

    // The main token has three parts like a JWT, so it cannot stand in for the legacy bearer. The
    // client makes the 428 itself; the server sees no request.
    f.tokens->main = QStringLiteral("h.p.s");
    const Caught unavailable = run(client->client().get("/students"));
    EXPECT_EQ(unavailable.outcome, Outcome::Api);
    EXPECT_EQ(unavailable.status, 428);
    EXPECT_EQ(unavailable.message, "Legacy Corvanta session unavailable for this request.");

    // With no token of either kind the session counts as over, and the callback fires.
    f.tokens->main.reset();
    const Caught expired = run(client->client().get("/students"));
    EXPECT_EQ(expired.outcome, Outcome::AuthExpired);
    EXPECT_EQ(expired.message, "Session expired. Please log in again.");
    EXPECT_EQ(f.unauthorized, 1);
    EXPECT_TRUE(f.legacyServer.requests().isEmpty());

    // A main token that is not a JWT serves as the legacy bearer.
    f.tokens->main = QStringLiteral("opaque");
    // Called without run(), because this request is expected to succeed.
    test::runTask(client->client().get("/students"));
    EXPECT_EQ(f.legacyServer.requests().last().header("Authorization"), "Bearer opaque");
}

TEST(LegacyClient, GatewayRequestsCarryTheGatewayBearerAndTheirRejectionsPassToTheGate) {
    LegacyFixture f;
    f.tokens->main = QStringLiteral("h.p.s");
    f.tokens->legacy = QStringLiteral("legacy-token");
    f.server.on("GET", "/v1/app/roster",
                FakeResponse::json(401, Json{{"message", "expired token"}}));
    auto client = f.client(f.server.baseUrl());
    const Caught caught = run(client->client().get("/v1/app/roster"));
    // The body says "expired token", which on the legacy back-end would end the session. From the
    // gateway the error passes through as it is.
    EXPECT_EQ(caught.outcome, Outcome::Unchanged);
    EXPECT_EQ(caught.status, 401);
    EXPECT_EQ(f.server.requests().first().header("Authorization"), "Bearer h.p.s");
    // The gate is told which token was refused, so it can judge that token and not a later one.
    EXPECT_EQ(f.gate->reports, QStringList{"reject h.p.s"});
    EXPECT_EQ(f.gate->loginQuestions, 0) << "the legacy session is not ended for a gateway refusal";
}
