#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "app/auth/token_store.h"
#include "app/providers/legacy_providers.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

struct ProvidersFixture : test::ApiFixture {
    QString base = legacyServer.baseUrl() + QStringLiteral("/api");
    QStringList steps;

    providers::LegacyProviders::Inputs inputs() {
        providers::LegacyProviders::Inputs in;
        in.apiBaseUrl = [this] { return base; };
        in.config = [this] { return config(); };
        in.links = [this] { return links(); };
        in.session = [this] {
            SessionNotifier::Dependencies d;
            d.sessionRejected = [] { return false; };
            d.activateDevice = []() -> QCoro::Task<void> { co_return; };
            d.deactivateDevice = [this]() -> QCoro::Task<void> {
                steps << "deactivate";
                co_return;
            };
            d.clearAuthSession = [this]() -> QCoro::Task<void> {
                steps << "clear";
                co_return;
            };
            return d;
        };
        in.toLoginRoute = [this] { steps << "/apiLogin"; };
        return in;
    }
};

} // namespace

TEST(LegacyProviders, OneOfEachUntilWhatTheyAreBuiltFromChanges) {
    ProvidersFixture f;
    providers::LegacyProviders p(f.inputs());
    const auto client = p.apiClient();
    const auto auth = p.authApi();
    const auto students = p.studentsApi();
    const auto notifier = p.sessionNotifier();
    EXPECT_EQ(p.tokenStore(), p.tokenStore());
    EXPECT_EQ(p.apiClient(), client);
    EXPECT_EQ(p.authApi(), auth);
    EXPECT_EQ(p.studentsApi(), students);
    EXPECT_EQ(p.sessionNotifier(), notifier);
    ASSERT_TRUE(test::waitUntil([&] { return notifier->state().isLoaded; }))
        << "a new notifier hydrates at once";

    // A new token store makes a new client and everything over it.
    p.replaceTokenStore(std::make_shared<TokenStore>());
    const auto client2 = p.apiClient();
    EXPECT_NE(client2, client);
    EXPECT_NE(p.authApi(), auth);
    EXPECT_NE(p.studentsApi(), students);
    EXPECT_NE(p.sessionNotifier(), notifier);

    // So does a new base address.
    f.base = f.server.baseUrl() + QStringLiteral("/api");
    EXPECT_NE(p.apiClient(), client2);
    EXPECT_EQ(p.apiBaseUrl(), f.base);
}

TEST(LegacyProviders, AnExpiredLegacySessionLogsOutAndReturnsToLogin) {
    ProvidersFixture f;
    providers::LegacyProviders p(f.inputs());
    p.sessionNotifier();
    // No legacy bearer and no gateway session: the legacy back-end refuses the session for good.
    EXPECT_ANY_THROW(
        test::runTask(p.apiClient()->postJson(QStringLiteral("/progress"), Json::object())));
    ASSERT_TRUE(test::waitUntil([&] { return f.steps.contains("clear"); }));
    EXPECT_EQ(f.steps.count("/apiLogin"), 1);
    EXPECT_LT(f.steps.indexOf("deactivate"), f.steps.indexOf("clear"));
    EXPECT_FALSE(p.sessionNotifier()->state().isAuthenticated);
    EXPECT_TRUE(f.legacyServer.requests().isEmpty());
}
