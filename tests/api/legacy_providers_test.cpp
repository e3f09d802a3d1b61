#include "app/api/api_client.h"
#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/auth/token_store.h"
#include "app/providers/legacy_providers.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

struct ProvidersFixture : test::ApiFixture {
    QString base = legacyServer.baseUrl() + QStringLiteral("/api");
    QStringList steps;
    test::TempDatabase tmp;

    ProvidersFixture() { api::StudentsApi::resetForTests(); }
    ~ProvidersFixture() { api::StudentsApi::resetForTests(); }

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
        in.database = [this]() -> db::DBHelper& { return tmp.helper(); };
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

namespace {

api::AuthSession legacyLogin(const char* role, const char* centre) {
    api::AuthSession s;
    s.token = QStringLiteral("legacy");
    s.role = QString::fromLatin1(role);
    s.franchiseSlug = QString::fromLatin1(centre);
    s.userSlug = QStringLiteral("u1");
    return s;
}

Json learners(std::initializer_list<const char*> slugs) {
    Json items = Json::array();
    for (const char* slug : slugs)
        items.push_back(Json{{"slug", slug}, {"name", slug}, {"school_grade", "3"}});
    return Json{{"items", items}};
}

} // namespace

// The learner list over the fake gateway: stored under the centre slug or "-1", one request for
// readers that ask together, made again for a new sign-in or when invalidated.
TEST(LegacyProviders, TheLearnerListIsFetchedOnceStoredAndRebuiltForANewSignIn) {
    ProvidersFixture f;
    f.tokens->node = QStringLiteral("n.o.de");
    providers::LegacyProviders p(f.inputs());
    const auto path = QStringLiteral("/v1/app/students");

    // Nobody signed in: nothing is asked.
    ASSERT_TRUE(test::waitUntil([&] { return p.sessionNotifier()->state().isLoaded; }));
    EXPECT_TRUE(test::runTask(p.students()).isEmpty());
    EXPECT_EQ(f.server.count("GET", path), 0);

    f.server.on("GET", path, test::FakeResponse::json(200, learners({"ana", "ben"})));
    test::runTask(p.sessionNotifier()->applySession(legacyLogin("Centre_Admin", "c1"), {}));
    auto both = [&]() -> QCoro::Task<QList<int>> {
        auto a = p.students();
        auto b = p.students();
        const int na = int((co_await std::move(a)).size());
        const int nb = int((co_await std::move(b)).size());
        co_return QList<int>{na, nb};
    };
    EXPECT_EQ(test::runTask(both()), (QList<int>{2, 2}));
    EXPECT_EQ(test::runTask(p.students()).size(), 2) << "the answer is kept";
    EXPECT_EQ(f.server.count("GET", path), 1);
    EXPECT_EQ(f.tmp.value(QStringLiteral("SELECT franchise_id FROM students WHERE slug = 'ben'"))
                  .toString(),
              u"c1");

    // A guardian without a centre: a new list, stored under "-1".
    f.server.on("GET", path, test::FakeResponse::json(200, learners({"cara"})));
    test::runTask(p.sessionNotifier()->applySession(legacyLogin("Guardian", ""), {}));
    const auto guardian = test::runTask(p.students());
    ASSERT_EQ(guardian.size(), 1);
    EXPECT_EQ(guardian.first().slug, u"cara");
    EXPECT_EQ(f.server.count("GET", path), 2);
    EXPECT_EQ(f.tmp.value(QStringLiteral("SELECT franchise_id FROM students WHERE slug = 'cara'"))
                  .toString(),
              u"-1");

    p.invalidateStudents();
    test::runTask(p.students());
    EXPECT_EQ(f.server.count("GET", path), 3);
}
