/*
 * Tests the JWT module from single functions up to a running HTTP client: decoding, claim checks,
 * token storage, the controller that holds the session, the mapping of refresh answers, and the
 * interceptor that ties them together. The upper tests keep secure storage in memory and talk to a
 * fake server. Time comes from a clock callback starting at kNow, so expiry is exact and needs no
 * waiting. Most client tests sign the controller in, set the server's answers, send a request and
 * compare the recorded traffic.
 */
#include "app/auth/auth_controller.h"
#include "app/auth/auth_interceptor.h"
#include "app/auth/jwt_claim_validator.h"
#include "app/auth/jwt_utils.h"
#include "app/auth/session_errors.h"
#include "app/auth/token_refresh_api.h"
#include "app/auth/token_storage.h"
#include "app/session/session_auth.h"
#include "tests/auth/session_fixture.h"
#include "tests/support/fake_http_server.h"

#include <limits>

using namespace tessaly;
using test::FakeResponse;
using test::makeJwt;

namespace {

const QString kIssuer = QStringLiteral("https://gateway.test");
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000);

AuthConfig testConfig() {
    AuthConfig c;
    c.issuer = kIssuer;
    return c;
}

Json claimsAt(qint64 expOffset) {
    return Json{{"iss", json::toStd(kIssuer)},
                {"aud", "tessaly_app"},
                {"exp", kNow.toSecsSinceEpoch() + expOffset}};
}

// The id goes into jti so that two tokens with the same expiry are different strings; the client
// tests tell "old" from "fresh" by the header text.
QString accessToken(const char* id, qint64 expOffset = 3600) {
    Json c = claimsAt(expOffset);
    c["jti"] = id;
    return makeJwt(c);
}

// Turns the outcome into text that a table can compare. An exception of another type escapes and
// fails the test instead of looking like a claim message.
QString claimError(const Json& claims) {
    try {
        JwtClaimValidator(testConfig(), [] { return kNow; }).validate(makeJwt(claims));
        return QStringLiteral("ok");
    } catch (const JwtClaimException& e) {
        return e.message();
    }
}

QString formatError(const QString& token) {
    try {
        JwtUtils::decodePayload(token);
        return QStringLiteral("ok");
    } catch (const JwtFormatException& e) {
        return e.message();
    }
}

} // namespace

TEST(JwtUtils, DecodesTheRfc7519ExamplePayload) {
    // RFC 7519, section 3.1.
    const QString token = QStringLiteral("eyJ0eXAiOiJKV1QiLA0KICJhbGciOiJIUzI1NiJ9."
                                         "eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6L"
                                         "y9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ."
                                         "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const Json claims = JwtUtils::decodePayload(token);
    EXPECT_EQ(claims,
              Json::parse(R"({"iss":"joe","exp":1300819380,"http://example.com/is_root":true})"));
    EXPECT_TRUE(threePartClaims(token).has_value());
}

// The inputs cover each length remainder modulo 4 that can occur: 2 characters carry one byte, 3
// carry two, 4 carry three. Padding is optional, as Zm9vYg and Zm9vYg== both give foob, and - and
// _ stand for 62 and 63.
TEST(JwtUtils, Base64UrlFollowsRfc4648) {
    const struct {
        const char* encoded;
        QByteArray decoded;
    } vectors[] = {{"", ""},
                   {"Zg", "f"},
                   {"Zm8", "fo"},
                   {"Zm9v", "foo"},
                   {"Zm9vYg", "foob"},
                   {"Zm9vYmE", "fooba"},
                   {"Zm9vYmFy", "foobar"},
                   {"Zm9vYg==", "foob"},
                   {"-_8", QByteArray("\xfb\xff", 2)}};
    for (const auto& v : vectors)
        EXPECT_EQ(JwtUtils::decodeBase64Url(QString::fromLatin1(v.encoded)), v.decoded)
            << v.encoded;
    // Five characters leave one over after a group of four. Its 6 bits can't fill a byte, so the
    // text is refused rather than cut to foo.
    EXPECT_THROW(JwtUtils::decodeBase64Url(QStringLiteral("Zm9vY")), JwtFormatException);
    EXPECT_THROW(JwtUtils::decodeBase64Url(QStringLiteral("Zm9v*g")), JwtFormatException);
}

TEST(JwtUtils, FormatErrors) {
    EXPECT_EQ(formatError(QStringLiteral("no-dots")), u"Invalid token");
    EXPECT_EQ(formatError(QStringLiteral("a.Zm9vY.c")), u"Illegal base64url string");
    EXPECT_EQ(formatError(QStringLiteral("a.eyJhIjoxfQ")), u"ok"); // two parts decode
    EXPECT_NE(formatError(QStringLiteral("a.Zm9v.c")), u"ok");     // "foo" is no JSON object
    EXPECT_NE(formatError(QStringLiteral("a._-8.c")), u"ok");      // not UTF-8
    EXPECT_FALSE(threePartClaims(QStringLiteral("a.eyJhIjoxfQ")).has_value());
}

TEST(JwtClaimValidator, ChecksInOrderWithNinetySecondsOfSkew) {
    // A null value removes the key, so the rows with nullptr test a missing claim, not one set to
    // null. base is taken by value, which keeps valid unchanged and lets calls nest for two
    // changes at once.
    auto with = [](Json base, const char* key, Json value) {
        if (value.is_null())
            base.erase(key);
        else
            base[key] = std::move(value);
        return base;
    };
    const qint64 now = kNow.toSecsSinceEpoch();
    const Json valid = claimsAt(3600);
    // The skew works in the token's favour at both ends: exp may lie 90 seconds back but not 91,
    // and nbf or iat 60 seconds ahead passes while 120 fails. exp may be a numeric string, and 1.5
    // is read as a time just after 1970. An aud list and an aud string fail with different
    // messages.
    const struct {
        Json claims;
        const char* expected;
    } cases[] = {
        {valid, "ok"},
        {claimsAt(-60), "ok"},
        {claimsAt(-90), "ok"},
        {claimsAt(-91), "Token is expired"},
        {with(valid, "exp", json::toStd(QString::number(now - 60))), "ok"},
        {with(valid, "exp", 1.5), "Token is expired"},
        {with(valid, "exp", nullptr), "Token missing expiration (exp) claim"},
        {with(valid, "iss", nullptr), "Unexpected issuer: null"},
        {with(valid, "iss", "https://other"), "Unexpected issuer: https://other"},
        {with(valid, "aud", nullptr), "Token missing audience claim"},
        {with(valid, "aud", Json::array({"web", "tessaly_app"})), "ok"},
        {with(valid, "aud", Json::array({"web"})), "Audience not allowed"},
        {with(valid, "aud", "web"), "Audience mismatch"},
        {with(valid, "nbf", now + 60), "ok"},
        {with(valid, "nbf", now + 120), "Token not valid yet"},
        {with(valid, "iat", now + 60), "ok"},
        {with(valid, "iat", now + 120), "Token issue time in the future"},
        // Claims at the integer limits are compared, not overflowed.
        {with(valid, "exp", std::numeric_limits<qint64>::max()), "ok"},
        {with(valid, "exp", std::numeric_limits<qint64>::min()), "Token is expired"},
        {with(valid, "nbf", std::numeric_limits<qint64>::min()), "ok"},
        {with(valid, "nbf", std::numeric_limits<qint64>::max()), "Token not valid yet"},
        // The first failing check wins.
        {with(with(valid, "exp", now - 1000), "aud", "web"), "Token is expired"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(claimError(c.claims), QString::fromLatin1(c.expected)) << c.claims.dump();
    EXPECT_EQ(JwtClaimException(QStringLiteral("Audience mismatch")).printed(),
              u"JwtClaimException: Audience mismatch");
}

// The path is dropped, and a port stays unless it is the default of the scheme: 8443 is kept, 443
// under https is not. Text without an origin comes back unchanged instead of empty.
TEST(AuthConfig, IssuerIsTheOriginOfTheBase) {
    EXPECT_EQ(AuthConfig::issuerFromBase(QStringLiteral("https://gw.example:8443/v1/")),
              u"https://gw.example:8443");
    EXPECT_EQ(AuthConfig::issuerFromBase(QStringLiteral("https://gw.example:443/x")),
              u"https://gw.example");
    EXPECT_EQ(AuthConfig::issuerFromBase(QStringLiteral("just-text")), u"just-text");
    EXPECT_EQ(AuthConfig::dev().audience, u"tessaly_app");
    EXPECT_EQ(AuthConfig::dev().issuer, buildGatewayOrigin());
    EXPECT_TRUE(buildGatewayApiBase().startsWith(u"https://"));
    EXPECT_TRUE(buildGatewayApiBase().endsWith(u"/v1"));
    EXPECT_EQ(AuthConfig::dev().clockSkew(), std::chrono::seconds(90));
}

class JwtStoreTest : public test::SessionTest {
protected:
    void put(const QString& access, const QString& refresh, const QString& expiry) {
        secure->values.insert(jwt_keys::accessToken, access);
        secure->values.insert(jwt_keys::refreshToken, refresh);
        secure->values.insert(jwt_keys::expiresAt, expiry);
    }
    // Built before SetUp installs the fake store, and one test removes the default store halfway.
    // Both work because the default is looked up when a call is made, not kept from construction.
    TokenStorage storage;
};

TEST_F(JwtStoreTest, StorageReadsWritesAndClearsTheTriple) {
    // Never signed in: nothing to clear, so no removal is tried (each is a keyring round trip).
    secure->failRemoves = {QStringLiteral("*")};
    EXPECT_FALSE(test::runTask(storage.readTokens()));
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(u"Secure storage clear failed"));
    secure->failRemoves.clear();

    const AuthTokens tokens{QStringLiteral("a"), QStringLiteral("r"), kNow.addSecs(60)};
    test::runTask(storage.writeTokens(tokens));
    const auto read = test::runTask(storage.readTokens());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->accessToken, u"a");
    EXPECT_EQ(read->expiresAt, tokens.expiresAt);
    EXPECT_EQ(tokens.toJson()["expiresAt"], json::toStd(isoText(tokens.expiresAt)));

    // Kid Mode: nothing is read and nothing is cleared.
    lockKidMode(QStringLiteral("child"));
    EXPECT_FALSE(test::runTask(storage.readTokens()));
    EXPECT_TRUE(secure->values.contains(jwt_keys::accessToken));
    // Lifting the lock lets the reads below reach the stored tokens again. Left on, they would
    // answer none without clearing, and the next checks would fail.
    test::runTask(prefs->remove(QStringLiteral("family_shared_phone_locked_v1")));

    const struct {
        const char* access;
        const char* expiry;
    } broken[] = {{"a", "not a date"}, {"  ", "2030-01-01T00:00:00Z"}};
    // One bad entry spoils the whole triple: a date that doesn't parse or a blank access token
    // makes the read answer none and remove the refresh token as well. put runs in each round
    // because the round before has cleared the store.
    for (const auto& b : broken) {
        put(QString::fromLatin1(b.access), QStringLiteral("r"), QString::fromLatin1(b.expiry));
        EXPECT_FALSE(test::runTask(storage.readTokens()));
        EXPECT_FALSE(secure->values.contains(jwt_keys::refreshToken)) << b.access;
    }
    put(QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("2030-01-01T00:00:00Z"));
    secure->values.remove(jwt_keys::refreshToken);
    EXPECT_FALSE(test::runTask(storage.readTokens()));
    EXPECT_FALSE(secure->values.contains(jwt_keys::accessToken));
    EXPECT_FALSE(secure->values.contains(jwt_keys::expiresAt));
}

TEST_F(JwtStoreTest, StorageFailuresStayInside) {
    put(QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("2030-01-01T00:00:00Z"));
    secure->failReads.insert(jwt_keys::refreshToken);
    EXPECT_FALSE(test::runTask(storage.readTokens()));
    EXPECT_FALSE(secure->values.contains(jwt_keys::accessToken)); // a platform error clears
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(u"Secure storage read failed: "));

    // Failed removals are swallowed, failed writes are not: clearing has to go on, while a caller
    // that stores tokens must learn that they weren't kept.
    secure->failRemoves = {QStringLiteral("*")};
    EXPECT_NO_THROW(test::runTask(storage.clear()));
    secure->failWrites = {QStringLiteral("*")};
    EXPECT_THROW(
        test::runTask(storage.writeTokens({QStringLiteral("a"), QStringLiteral("r"), kNow})),
        SecureStoreWriteException);

    // Without a secure store nothing is cleared and reads answer none.
    setDefaultSecureStorage(nullptr);
    EXPECT_FALSE(test::runTask(storage.readTokens()));
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(u"Secure storage read unavailable: "));
}

TEST_F(JwtStoreTest, ControllerRestoresChecksAndSignsOut) {
    QDateTime now = kNow;
    AuthController controller(testConfig(), TokenStorage(), [&now] { return now; });
    EXPECT_TRUE(controller.isLoading());

    put(accessToken("old", -10), QStringLiteral("r"), isoText(kNow.addSecs(-10)));
    test::runTask(controller.initFromStorage());
    EXPECT_FALSE(controller.isLoading());
    EXPECT_FALSE(controller.tokens());
    EXPECT_TRUE(secure->values.isEmpty()); // expired tokens are dropped from storage too

    // The claims are checked before anything is written, so a refused token leaves storage empty.
    EXPECT_THROW(
        test::runTask(controller.setTokens({makeJwt({{"iss", "x"}}), QStringLiteral("r"), kNow})),
        JwtClaimException);
    EXPECT_TRUE(secure->values.isEmpty());

    test::runTask(controller.setTokens({accessToken("a"), QStringLiteral("r"), kNow.addSecs(60)}));
    EXPECT_TRUE(controller.isAuthenticated());
    // isAuthenticated goes by the expiresAt passed in, 60 seconds on, not by the token's own exp,
    // which is still 3539 seconds away. The 90 second skew isn't applied here: one second late is
    // enough.
    now = kNow.addSecs(61);
    EXPECT_FALSE(controller.isAuthenticated());
    test::runTask(controller.signOut());
    EXPECT_FALSE(controller.tokens());
    EXPECT_TRUE(secure->values.isEmpty());
}

TEST(TokenRefreshApi, MapsTheAnswer) {
    auto expires = [](const Json& body) {
        return TokenRefreshApi::mapTokens(body, kNow).expiresAt;
    };
    const Json tokens{{"access_token", "a"}, {"refreshToken", "r"}};
    auto plus = [&tokens](const char* key, Json value) {
        Json j = tokens;
        j[key] = std::move(value);
        return j;
    };
    EXPECT_EQ(expires(plus("expires_at", "2030-01-01T00:00:00Z")),
              QDateTime::fromString("2030-01-01T00:00:00Z", Qt::ISODate));
    // An expires_at that can't be parsed gives 300 seconds of life, while a body without any
    // expiry gives none. expires_in may be a numeric string, but the fraction 1.5 isn't taken and
    // ends as kNow.
    EXPECT_EQ(expires(plus("expires_at", "soon")), kNow.addSecs(300));
    EXPECT_EQ(expires(plus("expires_in", "120")), kNow.addSecs(120));
    EXPECT_EQ(expires(plus("expires_in", 1.5)), kNow);
    EXPECT_EQ(expires(tokens), kNow); // expires at once, so the next request refreshes again
    try {
        TokenRefreshApi::mapTokens(Json{{"access_token", "a"}}, kNow);
        ADD_FAILURE();
    } catch (const SessionStateError& e) {
        EXPECT_EQ(e.message(), u"Auth response missing tokens");
    }
    EXPECT_THROW(TokenRefreshApi::mapTokens(Json(), kNow), SessionStateError);
}

// The JWT module as start-up assembles it, against a fake legacy back-end.
class JwtClientTest : public test::SessionTest {
protected:
    // The client comes first because the refresh API and the interceptor take it, and the
    // interceptor goes on last since it needs the others. They share one clock that reads now
    // through this, so changing the member moves time for the whole set.
    void SetUp() override {
        SessionTest::SetUp();
        client = std::make_unique<http::HttpClient>(
            http::BaseOptions{server.baseUrl() + QStringLiteral("/api")});
        const Clock clock = [this] { return now; };
        // Refreshing uses the same client, so that call passes through the interceptor as well. It
        // has to go out without a bearer and without asking for a refresh, or one refresh would
        // start another.
        refreshApi = std::make_unique<TokenRefreshApi>(
            *client, JwtClaimValidator(testConfig(), clock), clock);
        controller = std::make_unique<AuthController>(testConfig(), TokenStorage(), clock);
        client->addInterceptor(std::make_shared<AuthInterceptor>(
            *client, TokenStorage(), *refreshApi, *controller, testConfig(), clock));
        server.on(
            QStringLiteral("GET"), QStringLiteral("/api/data"),
            [this](const test::RecordedRequest& r) {
                // Until a test sets requireFresh, this route answers 200 whatever the bearer.
                // After that it answers 401 to anything but the token handed out by the refresh.
                const bool fresh = r.header(QStringLiteral("Authorization")) ==
                                   QStringLiteral("Bearer ") + freshAccess;
                return FakeResponse::json(fresh || !requireFresh ? 200 : 401, Json{{"ok", true}});
            });
    }

    // Just the stored expiry moves with expiresIn; the token's own exp stays at kNow plus 3600. So
    // setTokens accepts the token while the interceptor sees a session close to its end.
    void signIn(qint64 expiresIn) {
        test::runTask(controller->setTokens(
            {accessToken("old"), QStringLiteral("refresh-1"), now.addSecs(expiresIn)}));
    }

    // The body holds usable tokens whatever the status, so a test with 500 shows that the status
    // decides. delayMs holds the answer back to keep a refresh in flight.
    void refreshAnswers(int status, int delayMs = 0) {
        FakeResponse r = FakeResponse::json(status, Json{{"access_token", json::toStd(freshAccess)},
                                                         {"refresh_token", "refresh-2"},
                                                         {"expires_in", 3600}});
        r.delayMs = delayMs;
        server.on(QStringLiteral("POST"), QStringLiteral("/api/auth/token/refresh"), r);
    }

    int refreshes() const {
        return server.count(QStringLiteral("POST"), QStringLiteral("/api/auth/token/refresh"));
    }
    QList<std::optional<QString>> bearersOfData() const {
        QList<std::optional<QString>> out;
        for (const auto& r : server.requestsTo(QStringLiteral("/api/data")))
            out << r.header(QStringLiteral("Authorization"));
        return out;
    }

    test::FakeHttpServer server;
    QDateTime now = kNow;
    const QString freshAccess = accessToken("fresh");
    bool requireFresh = false;
    std::unique_ptr<http::HttpClient> client;
    std::unique_ptr<TokenRefreshApi> refreshApi;
    std::unique_ptr<AuthController> controller;
};

// QCoro tasks start running when they are called, so both requests are under way before the first
// co_await. Awaiting each call directly would run them one after the other, with no refresh to
// share.
QCoro::Task<void> getTwice(http::HttpClient& client) {
    QCoro::Task<http::HttpResponse> first = client.get(QStringLiteral("/data"));
    QCoro::Task<http::HttpResponse> second = client.get(QStringLiteral("/data"));
    co_await std::move(first);
    co_await std::move(second);
}

TEST_F(JwtClientTest, TokensFarFromExpiryAreSentAsTheyAre) {
    // 91 seconds left is just outside the 90 second skew, so no refresh is due; the next test
    // starts at 89, just inside.
    signIn(91);
    refreshAnswers(200);
    test::runTask(client->get(QStringLiteral("/data")));
    EXPECT_EQ(refreshes(), 0);
    EXPECT_EQ(bearersOfData(),
              QList<std::optional<QString>>{QStringLiteral("Bearer ") + accessToken("old")});
}

TEST_F(JwtClientTest, RequestsExpiringTogetherShareOneRefresh) {
    signIn(89);
    // The 50 ms delay keeps the refresh open until the second request needs it too and joins it.
    refreshAnswers(200, 50);
    test::runTask(getTwice(*client));
    EXPECT_EQ(refreshes(), 1);
    const auto bearer = std::optional<QString>(QStringLiteral("Bearer ") + freshAccess);
    EXPECT_EQ(bearersOfData(), (QList<std::optional<QString>>{bearer, bearer}));
    // The refresh call itself carries no bearer, only the refresh token.
    const auto refreshCall = server.requestsTo(QStringLiteral("/api/auth/token/refresh")).at(0);
    EXPECT_FALSE(refreshCall.header(QStringLiteral("Authorization")));
    EXPECT_EQ(refreshCall.json(), (Json{{"refresh_token", "refresh-1"}}));
    // The new refresh token must replace the old one in the controller and in secure storage
    // alike; otherwise the next start would read back a token already spent.
    EXPECT_EQ(controller->tokens()->refreshToken, u"refresh-2");
    EXPECT_EQ(secure->values.value(jwt_keys::refreshToken), u"refresh-2");
}

TEST_F(JwtClientTest, FailedRefreshOnTheWayOutSendsWithoutBearer) {
    // 30 seconds left forces a refresh before sending, and it fails with 500. The request isn't
    // cancelled: it goes out without a bearer, gets 200 because requireFresh is off, and the
    // session is dropped.
    signIn(30);
    refreshAnswers(500);
    const auto response = test::runTask(client->get(QStringLiteral("/data")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(bearersOfData(), QList<std::optional<QString>>{std::nullopt});
    EXPECT_FALSE(controller->tokens());
}

TEST_F(JwtClientTest, UnauthorisedAnswerRefreshesOnceAndRepeatsOnce) {
    signIn(3600);
    refreshAnswers(200);
    // With 3600 seconds left nothing is refreshed beforehand, so the 401 is what starts the
    // refresh. Two data requests are then recorded: the refused one and its repeat with the new
    // bearer.
    requireFresh = true;
    const auto response = test::runTask(client->get(QStringLiteral("/data")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(bearersOfData().size(), 2);
    EXPECT_EQ(bearersOfData().at(1), QStringLiteral("Bearer ") + freshAccess);
    // Flags travel with the request and are never sent.
    for (const auto& r : server.requests())
        for (const auto& [name, value] : r.headers)
            EXPECT_FALSE(name.contains(u"authRetried", Qt::CaseInsensitive) ||
                         name.contains(u"auth_skip_token", Qt::CaseInsensitive));
}

TEST_F(JwtClientTest, ARotatingRefreshTokenIsSpentOnceForRequestsRefusedOneAfterTheOther) {
    // The server accepts each refresh token once; the second refusal arrives after the first
    // refresh has finished, so only reusing that refresh keeps the user signed in.
    signIn(3600);
    requireFresh = true;
    int refused = 0;
    server.on(QStringLiteral("GET"), QStringLiteral("/api/data"),
              [this, &refused](const test::RecordedRequest& r) {
                  if (r.header(QStringLiteral("Authorization")) ==
                      QStringLiteral("Bearer ") + freshAccess)
                      return FakeResponse::json(200, Json{{"ok", true}});
                  FakeResponse no = FakeResponse::json(401, Json{{"message", "expired"}});
                  // Both requests leave with the old token. The first 401 comes at once and its
                  // refresh ends before the second 401, which is held for 400 ms. By then the
                  // session has fresh tokens, so the second request has only to repeat itself with
                  // them.
                  no.delayMs = refused++ == 0 ? 0 : 400;
                  return no;
              });
    QStringList spent;
    server.on(QStringLiteral("POST"), QStringLiteral("/api/auth/token/refresh"),
              [this, &spent](const test::RecordedRequest& r) {
                  const QString token = QString::fromStdString(r.json().value("refresh_token", ""));
                  if (spent.contains(token))
                      return FakeResponse::json(401, Json{{"message", "refresh token reused"}});
                  // refresh-1 is noted before the answer is built, so size() + 1 gives refresh-2.
                  // Presenting refresh-1 again gets the 401 above.
                  spent << token;
                  return FakeResponse::json(
                      200, Json{{"access_token", json::toStd(freshAccess)},
                                {"refresh_token", "refresh-" + std::to_string(spent.size() + 1)},
                                {"expires_in", 3600}});
              });
    test::runTask(getTwice(*client));
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(controller->tokens()) << "signed out by a refused second refresh";
}

TEST_F(JwtClientTest, SecondUnauthorisedAnswerPassesTheFirstErrorOn) {
    signIn(3600);
    refreshAnswers(200);
    // The queued answer below serves the first request, then this handler takes over. It answers
    // 1, as the repeat's token ends in sig, so "first" in the error proves which of the two
    // answers reaches the caller.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/api/data"), [](const test::RecordedRequest& r) {
            return FakeResponse::json(
                401, Json{{"attempt",
                           r.header(QStringLiteral("Authorization"))->endsWith(u"sig") ? 1 : 0}});
        });
    server.queue(QStringLiteral("GET"), QStringLiteral("/api/data"),
                 FakeResponse::json(401, Json{{"attempt", "first"}}));
    try {
        test::runTask(client->get(QStringLiteral("/data")));
        ADD_FAILURE() << "no error";
    } catch (const http::HttpError& e) {
        ASSERT_TRUE(e.response());
        EXPECT_EQ(e.response()->data, (Json{{"attempt", "first"}}));
        EXPECT_FALSE(e.request().flag(auth_flags::retried));
    }
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(bearersOfData().size(), 2);
    EXPECT_FALSE(controller->tokens());
}

TEST_F(JwtClientTest, MarkedRequestsStartNoRefresh) {
    signIn(3600);
    refreshAnswers(200);
    requireFresh = true;
    // retried goes first, so index 1 below is the skipToken request. Both get 401 because
    // requireFresh is on; the error goes straight to the caller and the session is kept.
    for (const QString& flag : {auth_flags::retried, auth_flags::skipToken}) {
        EXPECT_THROW(
            test::runTask(client->get(QStringLiteral("/data"), {}, QVariantMap{{flag, true}})),
            http::HttpError);
    }
    EXPECT_EQ(refreshes(), 0);
    EXPECT_EQ(bearersOfData().at(1), std::nullopt); // auth_skip_token: no bearer either
    EXPECT_TRUE(controller->tokens());

    // Without tokens a 401 signs out and passes the error on.
    test::runTask(controller->signOut());
    EXPECT_THROW(test::runTask(client->get(QStringLiteral("/data"))), http::HttpError);
    EXPECT_EQ(refreshes(), 0);
}
