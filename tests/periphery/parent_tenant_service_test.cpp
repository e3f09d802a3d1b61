/*
 * Checks how a parent's tenant context is read, cached and replaced, and how the enrolment link is
 * opened, against a fake server. A test builds a WorldFixture and asks it for services; tokens,
 * sessions, preferences and the active tenant live in the fixture, so what one service stores a
 * later one from the same fixture can read. Fake answers and stored keys have to be in place
 * before the call that uses them. Refusals arrive as StateError, whose message the tests compare
 * with the service's constants.
 */
#include "app/api/api_errors.h"
#include "app/api/gateway_api_client.h"
#include "app/config/build_settings.h"
#include "app/config/gateway_config.h"
#include "app/core/preferences.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/services/scope_changes.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::parent;
using test::FakeResponse;

namespace {

struct WorldFixture : test::ApiFixture {
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<SessionStorage> sessions = std::make_shared<SessionStorage>();
    ParentTenantService::LinkOpener opener;

    // Builds a new service and client on each call with the opener set at that moment, so a test
    // has to set opener first. The service gets raw pointers to tenants and prefs, so the fixture
    // has to outlive it.
    ParentTenantService service() {
        api::GatewayApiClient::Options o;
        o.config = config();
        o.links = links();
        return ParentTenantService({std::make_shared<api::GatewayApiClient>(o), tokens, sessions,
                                    &tenants, prefs.get(), opener});
    }
    void set(const QString& key, const QString& value) {
        test::runTask(prefs->setString(key, value));
    }
};

SessionData parentSession(const QString& centre = QStringLiteral("c1")) {
    SessionData s;
    s.isLoaded = s.isAuthenticated = true;
    s.userSlug = QStringLiteral("u1");
    s.guardianId = QStringLiteral("g1");
    s.franchiseId = centre;
    s.franchiseName = QStringLiteral("Centre One");
    s.displayName = QStringLiteral("Stored Name");
    return s;
}

// Returns a fixed text when nothing is thrown, so a missing error shows up as a readable mismatch.
// An exception of another type passes through and fails the test.
template <class F> QString stateErrorOf(F run) {
    try {
        run();
    } catch (const api::StateError& e) {
        return e.message();
    }
    return QStringLiteral("no state error");
}

// A complete answer with three traps: blanks around the token, a tenant id whose slash has to be
// escaped in a path, and no guardianId, which makes the service fall back to the user slug.
const Json kConnected = {{"tessalyJwt", " new.jwt.token "},
                         {"userSlug", "parent-9"},
                         {"centreId", "c2"},
                         {"tenantId", "t/1"}};

Json with(const Json& patch) {
    Json answer = kConnected;
    answer.update(patch);
    return answer;
}

} // namespace

// fromJson fills gaps from the rest of the answer. With no tenantName the id t1 stands in, and the
// centre's name is looked up in centres: north misses the entry x and matches the second one
// through its franchiseSlug.
TEST(ParentTenantContext, ReadingTheBootstrapAnswer) {
    const auto c = ParentTenantContext::fromJson(
        {{"tenantId", "t1"},
         {"centreId", "north"},
         {"centres", Json::array({Json{{"centreId", "x"}, {"displayName", "Other"}},
                                  Json{{"franchiseSlug", "north"}, {"displayName", "North"}}})},
         {"parentDisplayName", " Guardian "}});
    EXPECT_EQ(c.tenantName, "t1");
    EXPECT_EQ(c.centreName, "North");
    EXPECT_FALSE(c.parentDisplayName);
    EXPECT_TRUE(c.connected());
    EXPECT_FALSE(c.toJson().contains("parentDisplayName"));
    EXPECT_FALSE(
        ParentTenantContext::fromJson({{"tenantId", "public"}, {"centreId", "c"}}).connected());
    EXPECT_FALSE(ParentTenantContext::fromJson({{"tenantId", "t"}, {"centreId", " "}}).connected());

    // The tenant's name, once trimmed, wins over the guardian's, so Ana and Mia give Mia.
    // Placeholder words are skipped whatever their case: GUARDIAN yields to Ana, and Unknown with
    // user leaves the default Parent.
    struct Case {
        std::optional<QString> guardian, tenant;
        const char* expected;
    } cases[] = {{"Ana", " Mia ", "Mia"},
                 {" Ana ", "GUARDIAN", "Ana"},
                 {"parent", "   ", "Parent"},
                 {std::nullopt, std::nullopt, "Parent"},
                 {"Unknown", "user", "Parent"}};
    for (const auto& c : cases)
        EXPECT_EQ(parentGreetingName(c.guardian, c.tenant), c.expected) << c.expected;
}

TEST(ParentTenantService, CachedUsesOnlyTheSessionsCentreElseTheActiveTenant) {
    WorldFixture f;
    const SessionData session = parentSession();
    // This entry sits under the session's own key but names the centre elsewhere, while the
    // session is at c1. It has to be passed over, which leaves the active tenant, whose centre
    // does match.
    f.set(ParentTenantService::cacheKey(session),
          QString::fromUtf8(json::dump(Json{{"tenantId", "t9"}, {"centreId", "elsewhere"}})));
    f.set(session::ActiveTenantStore::kTenantKey, "north-side");
    f.set(session::ActiveTenantStore::kCentreKey, "c1");
    auto c = test::runTask(f.service().cached(session));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tenantId, "north-side");
    EXPECT_EQ(c->tenantName, "North Side");
    EXPECT_EQ(c->centreId, "c1");
    EXPECT_EQ(c->centreName, "Centre One");
    EXPECT_FALSE(c->parentDisplayName);

    SessionData guest = session;
    guest.isAuthenticated = false;
    EXPECT_FALSE(test::runTask(f.service().cached(guest)));
    EXPECT_FALSE(test::runTask(f.service().cached(parentSession("c2")))) << "no context anywhere";
}

TEST(ParentTenantService, RefreshCachesTheContextAndRefusesAnAnswerWithoutTenant) {
    WorldFixture f;
    f.tokens->main = QStringLiteral("a.b.c");
    const SessionData session = parentSession();
    f.server.queue("GET", "/v1/app/bootstrap",
                   FakeResponse::json(200, Json{{"tenantId", "t1"},
                                                {"tenantName", "World"},
                                                {"centreId", "c1"},
                                                {"parentDisplayName", "Mia"}}));
    EXPECT_EQ(test::runTask(f.service().refresh(session)).parentDisplayName, "Mia");
    EXPECT_EQ(test::runTask(f.service().cached(session))->tenantName, "World");

    // The answer lacks a tenant, and refresh has to reject it before writing; otherwise a bad
    // reply would replace a context that still works.
    f.server.queue("GET", "/v1/app/bootstrap", FakeResponse::json(200, Json{{"centreId", "c1"}}));
    EXPECT_EQ(stateErrorOf([&] { test::runTask(f.service().refresh(session)); }),
              ParentTenantService::kNoTenant);
    EXPECT_EQ(test::runTask(f.service().cached(session))->tenantName, "World")
        << "the cache keeps its old value";
}

TEST(ParentTenantService, ConnectStoresTheNewLoginLast) {
    WorldFixture f;
    f.tokens->main = QStringLiteral("old.main.token");
    // The route is written with a decoded slash, while the raw target checked below shows what was
    // sent: t/1 as t%2F1, one path segment and not two.
    f.server.on("POST", "/v1/auth/tenants/t/1/connect", FakeResponse::json(200, kConnected));
    test::runTask(f.service().connect("t/1", "  mum@example.org ", " secret "));

    const auto sent = f.server.requestsTo("/v1/auth/tenants/t/1/connect");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].rawTarget.startsWith("/v1/auth/tenants/t%2F1/connect"));
    EXPECT_EQ(sent[0].json(), (Json{{"email", "mum@example.org"},
                                    {"password", " secret "},
                                    {"device_name", "tessaly-parent"}}));
    EXPECT_EQ(f.tokens->writes, (QStringList{"main=new.jwt.token", "node=new.jwt.token"}));
    const SessionData stored = test::runTask(f.sessions->read());
    EXPECT_EQ(stored.role, "guardian");
    EXPECT_EQ(stored.guardianId, "parent-9") << "no guardianId: the user slug";
    EXPECT_EQ(stored.franchiseId, "c2");
}

TEST(ParentTenantService, RefusedConnectsStoreNothing) {
    // Each case spoils one field of an otherwise good answer, so a refusal can be put down to that
    // field. A tenant other than the one asked for is refused like a missing value.
    struct Case {
        const char* name;
        Json answer;
        QString expected;
    } cases[] = {
        {"another tenant", with({{"tenantId", "t2"}}), ParentTenantService::kIncomplete},
        {"no token", with({{"tessalyJwt", " "}}), ParentTenantService::kIncomplete},
        {"no user slug", with({{"userSlug", nullptr}}), ParentTenantService::kIncomplete},
        {"no centre", with({{"centreId", ""}}), ParentTenantService::kIncomplete},
    };
    for (const auto& c : cases) {
        WorldFixture f;
        f.tokens->main = QStringLiteral("old.main.token");
        f.server.on("POST", "/v1/auth/tenants/t/1/connect", FakeResponse::json(200, c.answer));
        EXPECT_EQ(stateErrorOf([&] { test::runTask(f.service().connect("t/1", "a@b.c", "pw")); }),
                  c.expected)
            << c.name;
        EXPECT_TRUE(f.tokens->writes.isEmpty()) << c.name;
        EXPECT_FALSE(f.prefs->containsKey(session_keys::userSlug)) << c.name;
    }

    WorldFixture noLogin;
    EXPECT_EQ(stateErrorOf([&] { test::runTask(noLogin.service().connect("t1", "a@b.c", "pw")); }),
              ParentTenantService::kSignInFirst);
    EXPECT_TRUE(noLogin.server.requests().isEmpty());
}

TEST(ParentTenantService, AnAccountChangeDuringTheRequestKeepsTheLogin) {
    WorldFixture f;
    f.tokens->main = QStringLiteral("old.main.token");
    // The handler runs after the request has gone out and before its answer is returned, so the
    // account changes while connect is waiting. The answer itself is good; the change alone has to
    // make connect discard it.
    f.server.on("POST", "/v1/auth/tenants/t/1/connect", [](const test::RecordedRequest&) {
        SessionScopeChanges::sessionChanged(true);
        return FakeResponse::json(200, kConnected);
    });
    EXPECT_EQ(stateErrorOf([&] { test::runTask(f.service().connect("t/1", "a@b.c", "pw")); }),
              ParentTenantService::kAccountChanged);
    EXPECT_TRUE(f.tokens->writes.isEmpty());
    EXPECT_EQ(f.tokens->main, "old.main.token");
}

TEST(ParentTenantService, TheEnrolmentLinkAndItsFailureNotice) {
    const QUrl uri = ParentTenantService::vessaDravekEnrolmentUri();
    QString digits = config::enrolmentHelpNumber();
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_EQ(uri.scheme(), "https");
    EXPECT_EQ(uri.host(), QString::fromUtf8(config::build::kEnrolmentChatHost));
    EXPECT_EQ(uri.path(), u'/' + digits);
    EXPECT_EQ(QUrlQuery(uri).queryItemValue("text"), "Help");

    struct Case {
        const char* name;
        std::optional<bool> opens; // none: no opener connected
        bool notice;
    } cases[] = {
        {"opened", true, false}, {"refused", false, true}, {"no opener", std::nullopt, true}};
    for (const auto& c : cases) {
        WorldFixture f;
        QList<QUrl> handed;
        // Without a value the opener stays empty. A coroutine lambda reads its captures from the
        // lambda object, so that object has to live until the task ends; the task is run inside
        // the statement that makes the service.
        if (c.opens)
            f.opener = [&handed, opens = *c.opens](QUrl url) -> QCoro::Task<bool> {
                handed << url;
                co_return opens;
            };
        QObject screen;
        QStringList notices;
        test::runTask(f.service().openVessaDravekEnrolment(
            &screen, [&](const QString& key) { notices << key; }));
        EXPECT_EQ(notices, c.notice ? QStringList{"worlds.enrolFailed"} : QStringList{}) << c.name;
        EXPECT_EQ(handed.size(), c.opens ? 1 : 0) << c.name;
    }
}
