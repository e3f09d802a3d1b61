/*
 * Tests how the list of guardians is fetched from the gateway, cached in preferences under a
 * tenant and centre key, and read back when the server cannot answer. The fixture joins a fake
 * server, tokens and preferences, and hands out a new repository per call, so what carries over
 * between calls lies in the preferences or the server script. The last tests cover the key format,
 * damaged entries, and the reduction of guardians to the student slugs linked to a signed-in one.
 */
#include "app/api/gateway_client.h"
#include "app/core/preferences.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/session/tenant/active_tenant_store.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::repositories;
using test::FakeResponse;

namespace {

struct GuardianFixture : test::ApiFixture {
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<api::GatewayClient> client;

    GuardianFixture() {
        api::GatewayClient::Options o;
        o.config = config();
        o.links = links();
        client = std::make_shared<api::GatewayClient>(o);
    }

    // The lambda holds its own share of the preferences, but tenants is passed as a plain pointer,
    // so a repository must not outlive the fixture.
    GatewayParentRepository repository() {
        return GatewayParentRepository(
            {client, &tenants, tokens, [p = prefs]() -> Preferences& { return *p; }});
    }
    void profile(const Json& body) {
        server.on("GET", "/api/profile", FakeResponse::json(200, body));
    }
    void cache(const QString& key, const Json& list) {
        test::runTask(prefs->setString(key, QString::fromUtf8(json::dump(list))));
    }
};

const Json kGuardian = {{"guardianId", "g1"},
                        {"studentSlugs", Json::array({"s1"})},
                        {"hasLoggedIn", true},
                        {"phone", "kept as sent"}};

} // namespace

TEST(GatewayParentRepository, FallsBackToParentsAndCachesTheAnswerAsSent) {
    GuardianFixture f;
    f.tokens->node = QStringLiteral("a.b.c");
    // These two ids are used twice: as query items on the list request and as the tail of the
    // cache key, T::C.
    f.profile({{"tenantId", "T"}, {"centreId", "C"}});
    f.server.on("GET", "/v1/app/guardians", FakeResponse::json(404, Json{{"error", "gone"}}));
    f.server.on("GET", "/v1/app/parents", FakeResponse::json(200, Json::array({kGuardian})));

    const auto parents = test::runTask(f.repository().listParents());
    ASSERT_EQ(parents.size(), 1);
    EXPECT_EQ(parents[0].guardianId, "g1");
    const auto sent = f.server.requestsTo("/v1/app/parents");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.queryItemValue("tenantId"), "T");
    EXPECT_EQ(sent[0].query.queryItemValue("centreId"), "C");
    // A missing entry becomes empty text, which does not parse, so the assertion below fails
    // cleanly before the value is dereferenced.
    const auto cached = json::parse(
        f.prefs->getString(QStringLiteral("gateway_parents_cache::T::C")).value_or("").toUtf8());
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, Json::array({kGuardian})) << "every field the server gave";
}

TEST(GatewayParentRepository, NoTokenReadsTheUnknownEntryOrNothingWhenFresh) {
    GuardianFixture f;
    // Without a token there is no tenant or centre to name, so the key falls back to unknown and
    // all. No request is sent, not even for the profile.
    f.cache(QStringLiteral("gateway_parents_cache::unknown::all"), Json::array({kGuardian}));
    EXPECT_EQ(test::runTask(f.repository().listParents()).size(), 1);
    // Passing true rules out the cached entry, although it is still there.
    EXPECT_TRUE(test::runTask(f.repository().listParents(true)).isEmpty());
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(GatewayParentRepository, BothListsFailingGiveTheCacheOrNothingWhenFresh) {
    GuardianFixture f;
    f.tokens->main = QStringLiteral("a.b.c");
    // With no centreId the key ends in all. An error status and a dropped connection are handled
    // alike, and both lists must fail before the cache is used.
    f.profile({{"tenantId", "T"}});
    f.server.on("GET", "/v1/app/guardians", FakeResponse::json(500, Json::object()));
    f.server.on("GET", "/v1/app/parents", FakeResponse::drop());
    f.cache(QStringLiteral("gateway_parents_cache::T::all"), Json::array({kGuardian, 3}));

    EXPECT_EQ(test::runTask(f.repository().listParents()).size(), 1) << "non-objects skipped";
    EXPECT_TRUE(test::runTask(f.repository().listParents(true)).isEmpty());

    // A failed profile refresh fails the call.
    f.server.on("GET", "/api/profile", FakeResponse::json(503, Json::object()));
    // The usable entry under T::all does not hide this failure: without a profile, the call does
    // not get as far as choosing a key.
    EXPECT_ANY_THROW(test::runTask(f.repository().listParents()));
}

TEST(GatewayParentRepository, CacheKeysAndDamagedEntries) {
    EXPECT_EQ(GatewayParentRepository::cacheKey("T", std::nullopt),
              "gateway_parents_cache::T::all");
    // An absent centre and an empty one give different keys, so they do not share an entry. Spaces
    // around a centre are trimmed.
    EXPECT_EQ(GatewayParentRepository::cacheKey("T", QString()), "gateway_parents_cache::T::");
    EXPECT_EQ(GatewayParentRepository::cacheKey("T", QStringLiteral(" C ")),
              "gateway_parents_cache::T::C");

    GuardianFixture f;
    // Empty text, text that is not JSON, and JSON that is not a list all read as an empty list
    // without throwing.
    for (const char* damaged : {"", "not json", "{\"a\":1}"}) {
        test::runTask(f.prefs->setString(QStringLiteral("gateway_parents_cache::unknown::all"),
                                         QString::fromUtf8(damaged)));
        EXPECT_TRUE(test::runTask(f.repository().listParents()).isEmpty()) << damaged;
    }
}

TEST(GatewayParent, ConversionAndTheSignedInSet) {
    const QList<GatewayParent> parents{
        GatewayParent::fromJson(
            {{"student_slugs", Json::array({" Ana-1 ", "", 7})}, {"hasLoggedIn", true}}),
        GatewayParent::fromJson({{"guardian_id", 5},
                                 {"studentSlugs", Json::array({"ana-1", "Ben"})},
                                 {"hasLoggedIn", true}}),
        GatewayParent::fromJson(
            {{"parentId", "p"}, {"studentSlugs", Json::array({"cara"})}, {"hasLoggedIn", "true"}}),
    };
    EXPECT_EQ(parents[0].guardianId, "") << "no id key";
    EXPECT_EQ(parents[0].studentSlugs, (QStringList{" Ana-1 ", "7"})) << "not trimmed";
    EXPECT_EQ(parents[1].guardianId, "5");
    EXPECT_EQ(parents[2].guardianId, "p");
    EXPECT_FALSE(parents[2].hasLoggedIn) << "text is not the boolean true";
    // Trimming and lower-casing happen here, not in fromJson: " Ana-1 " and "ana-1" become one
    // entry, kept at its first place. The guardian of "cara" does not count as signed in, so that
    // slug is left out.
    EXPECT_EQ(signedInLinkedStudentSlugs(parents), (QStringList{"ana-1", "7", "ben"}));
}
