#include "app/api/identity_api.h"
#include "app/api/identity_config.h"
#include "app/auth/token_store.h"
#include "app/core/preferences.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::FakeResponse;

namespace {

struct IdentityFixture : test::ApiFixture {
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    std::shared_ptr<TokenStore> tokenStore = std::make_shared<TokenStore>(secure);

    std::shared_ptr<IdentityHostStore> host = std::make_shared<IdentityHostStore>(
        []() -> Preferences& { return Preferences::instance(); });

    IdentityClientOptions options(QString base = {}) {
        IdentityClientOptions o;
        o.config = config();
        o.config.identityBaseUrl = base.isEmpty() ? server.baseUrl() : base;
        o.tokens = tokenStore;
        o.gate = gate;
        o.host = host;
        return o;
    }
    std::optional<QString> stored(const QString& key) { return secure->values.value(key); }
};

template <class E> E expectError(auto task) {
    try {
        test::runTask(std::move(task));
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
        throw;
    }
    ADD_FAILURE() << "expected the error";
    throw std::runtime_error("no error");
}

} // namespace

TEST(IdentityApi, PathsGetOneV1) {
    IdentityFixture f;
    f.tokenStore = std::make_shared<TokenStore>(f.secure);
    f.secure->values.insert(token_keys::identityParentToken, "id-token");
    f.server.on("GET", "/v1/me", FakeResponse::json(200, Json{{"username", " ann "}}));
    IdentityApi withV1(f.options(f.server.baseUrl() + "/v1"));
    EXPECT_EQ(withV1.client().urlFor("/me").toString(), f.server.baseUrl() + "/v1/me");
    IdentityApi plain(f.options());
    EXPECT_EQ(plain.client().urlFor("/me").toString(), f.server.baseUrl() + "/v1/me");
    EXPECT_EQ(plain.client().urlFor("/health").path(), "/healthz");
    const MeResponse me = test::runTask(withV1.me());
    EXPECT_EQ(me.username, "ann");
    EXPECT_EQ(f.server.requests().first().header("Authorization"), "Bearer id-token");
}

TEST(IdentityApi, OverrideOnlyForSafeAddresses) {
    const QStringList previous{QStringLiteral("old.example.com")};
    const QString def = QStringLiteral("https://id.example.com");
    struct Case {
        const char* override;
        const char* expected;
    } cases[] = {
        {"https://old.example.com/v1/", "https://id.example.com"},
        {"https://old.example.com:8443/v1", "https://old.example.com:8443/v1"},
        {"https://old.example.com/?x=1", "https://old.example.com/?x=1"},
        {"http://old.example.com", "https://id.example.com"}, // plain http elsewhere
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},   // loopback for tests
        {"ftp://files.example.com", "https://id.example.com"},
        {"not a url", "https://id.example.com"},
        {"https://user:pw@evil.example.com", "https://id.example.com"},
        {"  ", "https://id.example.com"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(identityBaseUrl(def, QString::fromUtf8(c.override), previous), c.expected)
            << c.override;
}

TEST(IdentityApi, ClientsShareTheOverrideTheirHostStoreReadFirst) {
    IdentityFixture f;
    const QString local = f.server.baseUrl();
    test::runTask(Preferences::instance().setString(IdentityHostStore::kOverrideKey, local));
    IdentityApi first(f.options(QStringLiteral("https://id.example.com")));
    EXPECT_EQ(first.client().urlFor("/me").toString(), local + "/v1/me");
    // Read once: a later change of the preference is not seen by this store's clients.
    test::runTask(Preferences::instance().remove(IdentityHostStore::kOverrideKey));
    IdentityApi second(f.options(QStringLiteral("https://id.example.com")));
    EXPECT_EQ(second.client().urlFor("/me").toString(), local + "/v1/me");

    IdentityClientOptions bare = f.options();
    bare.host = nullptr;
    EXPECT_THROW(IdentityApi{bare}, MissingLinksError);
    EXPECT_THROW(IdentityHostStore(std::function<Preferences&()>{}), MissingLinksError);
}

TEST(IdentityApi, MeWithTheGatewayTokenAndWithoutAnyToken) {
    IdentityFixture f;
    f.secure->values.insert(token_keys::identityParentToken, "id-token");
    f.secure->values.insert(token_keys::mainToken, test::jwtWith(Json{{"uid", "u1"}}));
    f.server.on("GET", "/v1/me", FakeResponse::json(401, Json::object()));
    IdentityApi api(f.options());
    EXPECT_EQ(expectError<IdentityApiException>(api.me()).statusCode(), 401);
    EXPECT_EQ(f.stored(token_keys::identityParentToken), "id-token")
        << "the gateway token was sent";

    IdentityFixture empty;
    IdentityApi bare(empty.options());
    EXPECT_EQ(expectError<TessalyException>(bare.me()).message(), "IDENTITY_NOT_LOGGED_IN");
    EXPECT_TRUE(empty.server.requests().isEmpty());
}

TEST(IdentityApi, A401KeepsATokenANewerSignInStored) {
    IdentityFixture f;
    f.secure->values.insert(token_keys::identityParentToken, "old");
    f.server.on("POST", "/v1/me/username", [&](const test::RecordedRequest&) {
        f.secure->values.insert(token_keys::identityParentToken, "new");
        return FakeResponse::json(401, Json::object());
    });
    IdentityApi api(f.options());
    EXPECT_EQ(expectError<IdentitySessionExpiredException>(api.setUsername("ann")).message(),
              "Identity parent session expired. Please sign in again.");
    EXPECT_EQ(f.stored(token_keys::identityParentToken), "new");
}

TEST(IdentityApi, UsernameAnswers) {
    IdentityFixture f;
    f.secure->values.insert(token_keys::identityParentToken, "id-token");
    IdentityApi api(f.options());
    f.server.queue("POST", "/v1/me/username", FakeResponse::json(201, Json::object()));
    EXPECT_EQ(expectError<TessalyException>(api.setUsername("ann")).message(),
              "Set username failed: 201");
    f.server.queue("POST", "/v1/me/username",
                   FakeResponse::json(409, Json{{"suggestions", {"ann1", 2}}}));
    EXPECT_EQ(expectError<UsernameTakenException>(api.setUsername("ann")).suggestions(),
              (QStringList{"ann1", "2"}));
    f.server.queue("POST", "/v1/me/username",
                   FakeResponse::json(422, Json{{"error", "too_short"}}));
    EXPECT_EQ(expectError<IdentityApiException>(api.setUsername("a")).message(), "too_short");

    f.server.on("GET", "/v1/usernames/check",
                FakeResponse::json(200, Json{{"available", true}, {"suggestions", Json::array()}}));
    EXPECT_TRUE(test::runTask(api.checkUsername("a b&c")).available);
    const auto check = f.server.requestsTo("/v1/usernames/check").first();
    EXPECT_EQ(check.query.queryItemValue("u", QUrl::FullyDecoded), "a b&c");
    EXPECT_FALSE(check.header("Authorization"));
}

TEST(IdentityApi, SessionExchangeStoresTheTokenOrNothing) {
    IdentityFixture f;
    f.server.queue("POST", "/v1/app/session", FakeResponse::json(200, Json{{"token", "  "}}));
    IdentityApi api(f.options());
    EXPECT_EQ(
        expectError<TessalyException>(api.resolveFirebaseSession("d1", "Ann", "fb")).message(),
        "Firebase session resolve response missing token");
    EXPECT_TRUE(f.secure->values.isEmpty());

    const QString jwt = test::jwtWith(Json{{"uid", "u1"}, {"tenantId", "t1"}});
    f.server.queue(
        "POST", "/v1/app/session",
        FakeResponse::json(200, Json{{"tessalyJwt", json::toStd(jwt)}, {"centreId", "c1"}}));
    const Json body = test::runTask(api.resolveFirebaseSession(" d1 ", " ", "bearer fb"));
    EXPECT_EQ(body["centreId"], "c1");
    EXPECT_EQ(f.stored(token_keys::identityParentToken), jwt);
    EXPECT_EQ(f.stored(token_keys::mainToken), jwt);
    const auto sent = f.server.requestsTo("/v1/app/session").last();
    EXPECT_EQ(sent.header("Authorization"), "Bearer fb");
    EXPECT_EQ(sent.json(), (Json{{"accountType", "parent"}, {"deviceId", "d1"}}));

    f.server.queue("POST", "/v1/app/session", FakeResponse::text(400, "{\"message\":\"bad\"}"));
    EXPECT_EQ(expectError<IdentityApiException>(api.resolveFirebaseSession("", "", "fb")).message(),
              "Firebase session resolve failed: 400 (bad)");
}

TEST(IdentityApi, HealthCheckGivesUpAfter800ms) {
    IdentityFixture f;
    f.server.on("GET", "/healthz", FakeResponse::hang());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(test::runTask(IdentityApi::healthCheck(f.options())));
    EXPECT_LT(t.elapsed(), 3000);
    f.server.on("GET", "/healthz", FakeResponse::text(204, {}));
    EXPECT_TRUE(test::runTask(IdentityApi::healthCheck(f.options(f.server.baseUrl() + "/v1"))));
}

TEST(IdentityApi, MeReadsAffiliation) {
    EXPECT_TRUE(
        MeResponse::fromJson({{"isAffiliated", false}, {"centreId", "  c1 "}}).isAffiliated);
    EXPECT_TRUE(MeResponse::fromJson({{"roles", {" Affiliated_Parent "}}}).isAffiliated);
    EXPECT_FALSE(MeResponse::fromJson({{"centreId", "  "}, {"roles", {"parent"}}}).isAffiliated);
}

TEST(IdentityApi, PlayerCountsBeyondTheIntegersAreNone) {
    const auto read = [](Json xp) {
        return PlayerSummary::fromJson({{"id", "p-1"}, {"xp", std::move(xp)}}).xp;
    };
    EXPECT_EQ(read(12.9), 12);
    EXPECT_EQ(read(-12.9), -12);
    EXPECT_EQ(read("40"), 40);
    EXPECT_EQ(read(1e300), std::nullopt);
    EXPECT_EQ(read(-4e19), std::nullopt);
}
