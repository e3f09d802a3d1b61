/*
 * Checks the login flow of AuthApi: which addresses it tries, which answers end the search, and
 * what it stores and returns. Two fake servers play the gateway and the legacy back-end, and the
 * fixture sends the same credentials each time. An answer with a token ends the search and decides
 * which bearers are written, while most failures lead on to the next address. The debug log is
 * captured as well, since it shows the attempts that login() itself does not report.
 */
#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/core/log.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeResponse;

namespace {

// Port 0 lets the system pick a free port. The probe closes when the function returns, so a
// connection to that port is then refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct LoginFixture : ApiFixture {
    QStringList log;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<AuthApi> auth;
    // A given legacy address replaces the fake server's, which lets a test point the second
    // attempt at a port where nobody listens.
    explicit LoginFixture(std::optional<QString> legacyBase = std::nullopt) {
        ApiClient::Options o;
        o.config = config();
        if (legacyBase)
            o.config.legacyBaseUrl = *legacyBase;
        o.links = links();
        client = std::make_shared<ApiClient>(o.config.legacyBaseUrl, o);
        auth = std::make_unique<AuthApi>(client, tokens);
        // The log sink is global and captures this fixture, so the destructor has to take it out
        // before the list is gone.
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    ~LoginFixture() { setDebugLogSink({}); }
    // The email carries spaces on both sides, so that a test can see it trimmed in the request.
    AuthSession login() {
        return test::runTask(
            auth->login(kDeviceId, "tessaly-linux", " ann.de-wet_smit@example.com ", "s3cret pw"));
    }
};

} // namespace

TEST(Login, TriesTheThreeAddressesInOrderWithoutABearer) {
    LoginFixture f;
    EXPECT_EQ(f.auth->loginUrls(), (QStringList{f.server.baseUrl() + "/v1/auth/login",
                                                f.legacyServer.baseUrl() + "/api/auth/login",
                                                f.server.baseUrl() + "/auth/login"}));
    // A legacy token is present on purpose: without it, the missing Authorization header checked
    // below would prove nothing.
    f.tokens->legacy = QStringLiteral("old-legacy");
    f.server.on("POST", "/v1/auth/login", FakeResponse::json(404, Json{{"message", "Not found"}}));
    f.legacyServer.on(
        "POST", "/api/auth/login",
        FakeResponse::json(200, Json{{"token", "opaque-legacy"}, {"role", "franchise_admin"}}));
    const AuthSession session = f.login();
    EXPECT_EQ(session.token, "opaque-legacy");
    EXPECT_EQ(session.role, "franchise_admin");
    // The token is not a JWT, so it is written as the legacy bearer and neither the main nor the
    // node token is touched.
    EXPECT_EQ(f.tokens->writes, QStringList{"legacy=opaque-legacy"})
        << "no gateway token is stored";
    // The second address succeeded, so the third must not see the credentials.
    EXPECT_EQ(f.server.count("POST", "/auth/login"), 0);

    const auto sent = f.server.requestsTo("/v1/auth/login").first();
    EXPECT_FALSE(sent.header("Authorization"));
    const Json body = sent.json();
    EXPECT_EQ(body["email"], "ann.de-wet_smit@example.com");
    EXPECT_EQ(body["password"], "s3cret pw");
    EXPECT_EQ(body["device_name"], "tessaly-linux");
    EXPECT_EQ(body["device_uuid"], ApiFixture::kDeviceId.toStdString());
    for (const QString& line : f.log)
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

// A 409 is a final answer about the account, unlike the 404 above, so neither the legacy back-end
// nor the older gateway path is asked.
TEST(Login, AConflictStopsAtOnce) {
    LoginFixture f;
    f.server.on("POST", "/v1/auth/login",
                FakeResponse::json(409, Json{{"message", "Account locked"}}));
    try {
        f.login();
        // FAIL returns from the test, so it is reached just when login() did not throw.
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 409);
        EXPECT_EQ(e.message(), "Account locked");
    }
    EXPECT_TRUE(f.legacyServer.requests().isEmpty());
    EXPECT_EQ(f.server.requests().size(), 1);
}

// The first address gives a real refusal and the other two give no answer at all. The refusal is
// what the user can act on, so it must be raised in place of the last connection error.
TEST(Login, TheRefusalIsRaisedAfterTheOtherAddressesFailWithoutAnswer) {
    for (const bool badCredentials : {true, false}) {
        // The legacy back-end refuses connections; the gateway drops the older login unanswered.
        LoginFixture f(QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort()));
        f.server.on("POST", "/v1/auth/login",
                    FakeResponse::json(401, Json{{"message", badCredentials ? "Invalid credentials"
                                                                            : "Not allowed"}}));
        f.server.on("POST", "/auth/login", FakeResponse::drop());
        try {
            f.login();
            FAIL();
        } catch (const InvalidCredentialsException& e) {
            // The text of the 401 picks the type: "Invalid credentials" becomes the exception with
            // the fixed message, while "Not allowed" stays an API error with its status.
            EXPECT_TRUE(badCredentials);
            EXPECT_EQ(e.message(),
                      "User not recognised by our system, or email and password is wrong.");
        } catch (const ApiException& e) {
            EXPECT_FALSE(badCredentials);
            EXPECT_EQ(e.statusCode(), 401);
        }
        EXPECT_EQ(f.server.count("POST", "/v1/auth/login"), 1);
        // A lower bound, so a repeated attempt after the dropped connection also passes.
        EXPECT_GE(f.server.count("POST", "/auth/login"), 1);
        // One line for each address, in order: the first has the 401, the last has no status
        // because the connection was dropped.
        ASSERT_EQ(f.log.filter("Login failed: ").size(), 3);
        EXPECT_TRUE(f.log.filter("Login failed: ").first().contains(" status=401 message="));
        EXPECT_TRUE(f.log.filter("Login failed: ").last().contains(" status=null "));
    }
}

TEST(Login, AJwtBecomesTheMainAndNodeTokenAndClearsTheLegacyBearer) {
    LoginFixture f;
    const QString jwt = test::jwtWith(Json{{"uid", "u1"}, {"tenantId", "t1"}});
    f.tokens->legacy = QStringLiteral("old-legacy");
    // The answer mixes good and bad values: tessalyJwt is padded with spaces and must win over
    // token, and the two student lists hold a blank and a bare number that have to be dropped.
    f.server.on(
        "POST", "/v1/auth/login",
        FakeResponse::json(200, Json{{"tessalyJwt", QString(" " + jwt + " ").toStdString()},
                                     {"token", "ignored"},
                                     {"studentSlugs", Json::array({12, " ", "s-2"})},
                                     {"linked_students", Json::array({Json{{"slug", "s-2"}}, 4})},
                                     {"user", Json{{"first_name", "Ann"},
                                                   {"last_name", "Smit"},
                                                   {"franchiseId", 77},
                                                   {"guardianSlug", "g-1"}}}}));
    const AuthSession session = f.login();
    // The order counts: both new tokens are stored before the old legacy bearer is cleared, so
    // there is no moment without any bearer.
    EXPECT_EQ(f.tokens->writes, (QStringList{"main=" + jwt, "node=" + jwt, "clear legacy"}));
    EXPECT_EQ(session.displayName, "Ann Smit");
    EXPECT_EQ(session.franchiseSlug, "77");
    // The one guardianSlug fills both the user slug and the guardian id.
    EXPECT_EQ(session.userSlug, "g-1");
    EXPECT_EQ(session.guardianId, "g-1");
    // The number 12 becomes the text "12" and the blank entry is gone. Among the linked students
    // the bare 4 is dropped, which leaves one.
    EXPECT_EQ(session.studentSlugs, (QStringList{"12", "s-2"}));
    EXPECT_EQ(session.linkedStudents.size(), 1u);
}

// A 200 is not enough: with no token in the answer, login() logs the attempt as failed and goes on
// to the legacy back-end.
TEST(Login, AnAnswerWithoutATokenCountsAsAFailedAttempt) {
    LoginFixture f;
    f.server.on("POST", "/v1/auth/login", FakeResponse::json(200, Json{{"role", "parent"}}));
    f.legacyServer.on("POST", "/api/auth/login",
                      FakeResponse::json(200, Json{{"token", "legacy-1"}}));
    EXPECT_EQ(f.login().token, "legacy-1");
    EXPECT_TRUE(f.log.filter("Login failed: ")
                    .first()
                    .contains("Invalid auth response: missing tessalyJwt"));
}

TEST(Login, DisplayNameComesFromTheAnswerElseFromTheEmail) {
    // The names run from best source to last resort. An empty name beside a surname gives way to
    // displayName. Without any name the part before the @ is split at dots, dashes and underscores
    // and capitalised, so "ann.de-wet_smit" gives "Ann De Wet Smit"; when that leaves no words, as
    // with "..", the part is kept as it is.
    const struct {
        Json response;
        const char* email;
        const char* name;
    } cases[] = {
        {Json{{"user", Json{{"first_name", "Ann"}, {"last_name", "Smit"}}}}, "x@y", "Ann Smit"},
        {Json{{"data", Json{{"guardian", Json{{"full_name", " Jo Bo "}}}}}}, "x@y", "Jo Bo"},
        {Json{{"name", ""}, {"surname", "Smit"}, {"displayName", "Shown"}}, "x@y", "Shown"},
        {Json::object(), "ann.de-wet_smit@example.com", "Ann De Wet Smit"},
        {Json::object(), "..@example.com", ".."},
        {Json::object(), "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthApi::readDisplayName(c.response, QString::fromUtf8(c.email)),
                  QString::fromUtf8(c.name))
            << c.response.dump();
}

// Following a redirect would hand the email and password to whatever host the Location header
// names. It must count as a failed attempt instead.
TEST(Login, ARedirectMovesOnToTheNextAddressAndIsNeverFollowed) {
    for (const int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        LoginFixture f;
        test::FakeHttpServer elsewhere;
        // Both methods are served, since a client that follows a 301 or 302 may turn the POST into
        // a GET, while 307 and 308 keep it.
        elsewhere.on("POST", "/steal", FakeResponse::json(200, Json{{"token", "stolen"}}));
        elsewhere.on("GET", "/steal", FakeResponse::json(200, Json{{"token", "stolen"}}));
        FakeResponse moved = FakeResponse::json(status, Json::object());
        moved.headers.append({QStringLiteral("Location"), elsewhere.baseUrl() + "/steal"});
        f.server.on("POST", "/v1/auth/login", moved);
        f.legacyServer.on("POST", "/api/auth/login",
                          FakeResponse::json(200, Json{{"token", "opaque-legacy"}}));
        const AuthSession session = f.login();
        EXPECT_EQ(session.token, "opaque-legacy");
        // The token alone could hide a request whose answer was ignored, so the other host must
        // have received nothing.
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the credentials went to the Location host";
        EXPECT_EQ(f.legacyServer.count("POST", "/api/auth/login"), 1);
    }
}
