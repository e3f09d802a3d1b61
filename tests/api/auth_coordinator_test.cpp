#include "app/api/auth_coordinator.h"
#include "app/auth/token_store.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::FakeResponse;

namespace {

// A store whose writes never finish.
class HangingPreferences : public Preferences {
public:
    std::optional<QVariant> value(const QString&) const override { return std::nullopt; }
    QStringList keys() const override { return {}; }
    QCoro::Task<bool> setValue(QString, QVariant) override {
        co_await async::delay(std::chrono::hours(1));
        co_return true;
    }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

struct CoordinatorFixture : test::ApiFixture {
    test::TempDatabase db;
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    std::shared_ptr<TokenStore> store = std::make_shared<TokenStore>(secure);
    std::shared_ptr<Preferences> cloudPrefs = prefs;

    AuthCoordinatorResult signIn(AuthCoordinator::Options o = {}) {
        StudentsApi::resetForTests();
        ApiClient::Options co;
        co.config = config();
        co.links = links();
        auto client = std::make_shared<ApiClient>(co.config.legacyBaseUrl, co);
        auto auth = std::make_shared<AuthApi>(client, tokens);
        auto students =
            std::make_shared<StudentsApi>(client, StudentsApi::Options{config(), links(), {}});
        o.config = config();
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("dev-1"); };
        AuthCoordinator coordinator(auth, students, db.helper(), store, cloudPrefs, o);
        return test::runTask(coordinator.signInWithCorvanta(" ann@example.com ", "pw"));
    }
    void legacyLogin(const Json& answer) {
        server.on("POST", "/v1/auth/login", FakeResponse::json(404, Json::object()));
        legacyServer.on("POST", "/api/auth/login", FakeResponse::json(200, answer));
    }
};

} // namespace

TEST(AuthCoordinator, AJwtLoginTokenIsTheGatewaySession) {
    CoordinatorFixture f;
    const QString jwt = test::jwtWith(Json{{"uid", "u1"}});
    f.server.on("POST", "/v1/auth/login",
                FakeResponse::json(200, Json{{"token", json::toStd(jwt)},
                                             {"role", "parent"},
                                             {"user_slug", "u1"},
                                             {"tessalyJwt", json::toStd(jwt)}}));
    const auto result = f.signIn();
    EXPECT_TRUE(result.cloudConnected);
    EXPECT_EQ(result.persona, "parent");
    EXPECT_EQ(f.server.count("POST", "/v1/auth/exchange-corvanta-token"), 0);
    EXPECT_EQ(f.secure->values.value(token_keys::nodeToken), jwt);
    EXPECT_TRUE(f.legacyServer.requestsTo("/api/guardian/u1/students").isEmpty());
    EXPECT_EQ(f.prefs->getBool(cloud_keys::connected), true);
}

TEST(AuthCoordinator, ALegacyGuardianIsExchangedAndGetsItsRoster) {
    CoordinatorFixture f;
    f.legacyLogin(
        {{"token", "legacy-1"}, {"role", "Guardian"}, {"user_slug", "g1"}, {"guardianId", " "}});
    f.legacyServer.on(
        "GET", "/api/guardian/g1/students",
        FakeResponse::json(
            200, Json{{{"slug", "s1"}}, {{"slug", "s1"}}, {{"slug", " "}}, {{"slug", "s2"}}}));
    f.server.on("POST", "/v1/auth/exchange-corvanta-token",
                FakeResponse::json(200, Json{{"tessalyJwt", "x.y.z"}}));
    const auto result = f.signIn();
    EXPECT_TRUE(result.cloudConnected);
    EXPECT_EQ(result.session.studentSlugs, (QStringList{"s1", "s2"}));
    EXPECT_EQ(result.session.linkedStudents.size(), 4u);
    EXPECT_EQ(result.session.guardianId, "g1");
    const Json sent = f.server.requestsTo("/v1/auth/exchange-corvanta-token").first().json();
    EXPECT_EQ(sent["sanctumToken"], "legacy-1");
    EXPECT_EQ(sent["email"], "ann@example.com");
    EXPECT_EQ(sent["device_uuid"], "dev-1");
    EXPECT_EQ(f.secure->values.value(token_keys::nodeToken), "x.y.z");
    EXPECT_EQ(f.prefs->getString(cloud_keys::guardianSlug), "g1");
}

TEST(AuthCoordinator, AnInstitutionWithoutAnExchangedTokenStillSignsIn) {
    CoordinatorFixture f;
    f.secure->values.insert(token_keys::identityParentToken, "parent-token");
    f.legacyLogin({{"token", "legacy-1"},
                   {"role", "franchise_admin"},
                   {"user_slug", "u1"},
                   {"guardianId", "g9"},
                   {"franchise_slug", " c1 "}});
    f.server.on("POST", "/v1/auth/exchange-corvanta-token",
                FakeResponse::json(200, Json::object()));
    const auto result = f.signIn();
    EXPECT_FALSE(result.cloudConnected);
    EXPECT_EQ(result.persona, "institution");
    EXPECT_EQ(result.session.guardianId, "");
    EXPECT_FALSE(f.secure->values.contains(token_keys::identityParentToken));
    EXPECT_EQ(f.prefs->getString(cloud_keys::franchiseSlug), "c1");
}

TEST(AuthCoordinator, HungPreferenceWritesFailTheSignIn) {
    CoordinatorFixture f;
    f.cloudPrefs = std::make_shared<HangingPreferences>();
    f.legacyLogin({{"token", "a.b.c"}, {"role", "teacher"}});
    AuthCoordinator::Options o;
    o.prefsTimeout = std::chrono::milliseconds(200);
    try {
        f.signIn(o);
        ADD_FAILURE() << "expected a time-out";
    } catch (const SignInTimeoutException& e) {
        EXPECT_EQ(e.message(), "Saving login state timed out.");
    }
}
