/*
 * Runs the post-login bootstrap against a fake server and checks what it publishes, stores and
 * opens. A test builds a BootstrapFixture, sets the server's answers and any stored session, calls
 * make() for a bootstrap tied to the fixture's manager, and drives it with run() from the
 * navigator's current page. Results are read from the recorded navigations, the page stack, the
 * tenant store and the manager's sessions signal. The last two tests leave the bootstrap out and
 * call runtimeSessionManager and routeAfterAuth directly.
 */
#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/core/log.h"
#include "app/main/app_services.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/screens/sign_in/post_login_screens.h"
#include "app/session/session_auth.h"
#include "app/session/session_manager.h"
#include "app/session/session_notifier.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/ui/navigator.h"
#include "tests/post_login/post_login_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace tessaly;
using namespace tessaly::screens;
using test::FakeResponse;

namespace {

const QString kBootstrapPath = QStringLiteral("/v1/app/bootstrap");

// A navigator with one page to start from and the post-login screens by name, a stored token,
// and a bootstrap over the fakes with short limits. The manager is made before the run so a test
// sees what the run publishes.
struct BootstrapFixture : test::ScreensFixture {
    // The claims name the same account and tenant, u1 and t1, as the server answers in the tests
    // below.
    QString token = test::jwtWith(Json{{"uid", "u1"}, {"tenantId", "t1"}});
    std::shared_ptr<SessionStorage> storage = std::make_shared<SessionStorage>();
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<SessionManager> manager;
    ui::ScreenRegistry registry;
    ui::ScreenServices screenServices;
    // Holds the address of screenServices, so the services put there in the constructor are seen
    // by screens built later.
    ui::ScreenContext context{nullptr, nullptr, &screenServices};
    // A route gives a blank widget, while a screen opened by name is built from the registry. The
    // lookup result is used directly, so the name must have been registered first.
    app::Navigator nav{[](const app::RouteSettings&) { return new QWidget; },
                       [this](const QString& screen, const QVariantMap& options) {
                           return (*registry.find(screen))(context, options);
                       }};
    int retries = 0;

    BootstrapFixture() {
        registerPostLoginScreens(registry);
        screenServices.put(kPostLoginServices, services);
        // The runtime's shared manager and the session auth instance are process-wide; without
        // these resets a test would start with what the one before it left.
        SessionRuntime::resetForTests();
        TessalySessionAuth::resetInstanceForTests();
        // Being signed in here means the token is both in the secure store and in tokens->main;
        // signOut() has to clear the same two places.
        secure->values.insert(token_keys::mainToken, token);
        tokens->main = token;
        // run() starts from the current page, so the stack needs one before any bootstrap.
        nav.push([] { return new QWidget; }, QStringLiteral("start"));
        nav.resize(900, 600);
    }
    ~BootstrapFixture() { SessionRuntime::resetForTests(); }

    // A centre login from an earlier run, as the legacy sign-in stores it.
    void storeCentreSession(const QString& role, const QString& centre) {
        // Call this before make(), which initialises the manager from the same storage.
        api::AuthSession s;
        s.token = QStringLiteral("legacy");
        s.role = role;
        s.franchiseSlug = centre;
        s.userSlug = QStringLiteral("u1");
        test::runTask(storage->write(s));
    }

    // The stored centre session stays, so a run that wrongly fell back to it after a sign-out
    // would still find something to open.
    void signOut() {
        secure->values.remove(token_keys::mainToken);
        tokens->main.reset();
    }

    // Set by make(). Being weak, it lets a test see when the last owner of the client has let go
    // without keeping the client alive itself.
    std::weak_ptr<api::GatewayClient> gatewayUsed;

    // The bootstrap returned holds a pointer to tenants and a retry callback into this fixture, so
    // it must not outlive the fixture. A second call replaces manager and gatewayUsed.
    GatewaySessionBootstrap make() {
        manager = std::make_shared<SessionManager>(storage);
        test::runTask(manager->initialize());
        GatewaySessionBootstrap::Dependencies d;
        api::GatewayClient::Options g;
        g.config = config();
        g.links = links();
        d.gateway = std::make_shared<api::GatewayClient>(g);
        gatewayUsed = d.gateway;
        api::GatewayApiClient::Options a;
        a.config = config();
        a.links = links();
        d.gatewayApi = std::make_shared<api::GatewayApiClient>(a);
        d.tokens = tokenStore;
        d.storage = storage;
        d.tenants = &tenants;
        d.isAffiliated = [] { return false; };
        d.services = services;
        // The callback keeps its own share of the manager, so the bootstrap publishes on the very
        // object the test listens to.
        auto held = manager;
        d.sessionManager = [held]() -> QCoro::Task<std::shared_ptr<SessionManager>> {
            co_return held;
        };
        d.retry = [this] { ++retries; };
        // A hung answer ends its step after 300 ms, which keeps the failure cases quick; an answer
        // delayed by 50 ms still arrives well within the limit.
        d.deviceTimeout = std::chrono::milliseconds(300);
        d.bootstrapTimeout = std::chrono::milliseconds(300);
        d.profileTimeout = std::chrono::milliseconds(300);
        return GatewaySessionBootstrap(std::move(d));
    }

    // Returns once the bootstrap's task has finished. An empty result means the run ended without
    // a session.
    std::optional<AppSession> run(GatewaySessionBootstrap& b) {
        return test::runTask(b.bootstrapAndRoute(nav.currentPage()));
    }
};

} // namespace

TEST(GatewaySessionBootstrap, PublishesTheSessionAndOpensItsFirstScreen) {
    BootstrapFixture f;
    f.server.on("GET", kBootstrapPath,
                FakeResponse::json(
                    200, Json{{"tenantId", "t1"},
                              {"institutionAccess",
                               {{"accountType", "institution_user"}, {"centreId", "c1"}}},
                              {"centres", {{{"centreId", "c1"}, {"name", "Hill Centre"}}}}}));
    // The role is given in the profile's own spelling, Centre_Admin, and must come out as
    // institutionAdmin below.
    f.server.on("GET", "/api/profile",
                FakeResponse::json(200, Json{{"uid", "u1"},
                                             {"role", "Centre_Admin"},
                                             {"guardianId", ""},
                                             {"tenantIds", {"t1"}},
                                             {"tenantConfig", {{"name", "Hill"}}}}));
    // Answered, so the anonymous second try of a refused registration does not come into it.
    f.server.on("POST", "/v1/app/devices/activate", FakeResponse::json(200, Json::object()));
    QStringList log;
    setDebugLogSink([&log](const QString& line) { log << line; });
    auto b = f.make();
    // The spy can only be attached after make(), which creates the manager, and must be there
    // before run() so that the one publication is counted.
    QSignalSpy published(f.manager.get(), &SessionManager::sessions);
    const auto session = f.run(b);
    // The heartbeat line may be logged after run() has returned, so the test waits for it before
    // taking the sink away and reading the log.
    ASSERT_TRUE(test::waitUntil(
        [&] { return log.filter(QStringLiteral("[post-login] device heartbeat")).size() == 1; }));
    setDebugLogSink({});
    ASSERT_TRUE(session);
    // The log names a device request as sent only when the gateway got it.
    EXPECT_EQ(f.server.count("POST", "/v1/app/devices/activate"), 1);
    EXPECT_EQ(log.filter(QStringLiteral("[post-login] device activate sent")).size(), 1);
    EXPECT_EQ(toString(session->role()), toString(UserRole::institutionAdmin));
    EXPECT_EQ(session->centreId().value_or(QString()), "c1");
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(f.manager->ready());
    ASSERT_TRUE(f.manager->tenantConfig());
    EXPECT_EQ(f.tenants.current().tenantIds, QStringList{"t1"});
    ASSERT_EQ(f.navigations.size(), 1);
    EXPECT_TRUE(f.navigations.first().startsWith("/institutionDashboard c1 "))
        << f.navigations.join(", ").toStdString();
    EXPECT_EQ(f.nav.depth(), 1);
}

// Which failures reopen the stored centre session offline and which show the error screen.
TEST(GatewaySessionBootstrap, FailuresOpenTheOfflineSessionOrTheErrorScreen) {
    // A 503 and a timeout count as passing trouble and open the stored session if there is one. A
    // 404 is final, so it shows the error screen although c1 is stored. Without a stored session,
    // the timeout shows its own message.
    struct Case {
        const char* name;
        FakeResponse answer;
        bool stored;
        QString offline; // the navigation, empty for the error screen
        QString message; // the error screen's text
    } cases[] = {
        {"a hung bootstrap", FakeResponse::hang(), true, "/institutionDashboard c1 Center", {}},
        {"a 503",
         FakeResponse::json(503, Json::object()),
         true,
         "/institutionDashboard c1 Center",
         {}},
        {"a 404 even with a stored session",
         FakeResponse::json(404, Json::object()),
         true,
         {},
         PostLoginErrorScreen::kFatalMessage},
        {"a hung bootstrap without a stored session",
         FakeResponse::hang(),
         false,
         {},
         StartupRecovery::kTimedOut},
    };
    // A timed-out step goes on waiting for its answer; it must end once its server is gone, or
    // its network thread outlives the application.
    std::vector<std::weak_ptr<api::GatewayClient>> gateways;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives it its own server, storage and navigation record, so
        // retries also starts from 0 and one click must make it 1.
        BootstrapFixture f;
        if (c.stored)
            f.storeCentreSession(QStringLiteral("teacher"), QStringLiteral("c1"));
        f.server.on("GET", kBootstrapPath, c.answer);
        auto b = f.make();
        gateways.push_back(f.gatewayUsed);
        const auto session = f.run(b);
        if (!c.offline.isEmpty()) {
            ASSERT_TRUE(session);
            EXPECT_EQ(session->centreId().value_or(QString()), "c1");
            EXPECT_EQ(f.navigations, QStringList{c.offline});
            EXPECT_EQ(f.nav.depth(), 1);
            EXPECT_FALSE(qobject_cast<PostLoginErrorScreen*>(f.nav.currentPage()));
            continue;
        }
        EXPECT_FALSE(session);
        EXPECT_TRUE(f.navigations.isEmpty()) << f.navigations.join(", ").toStdString();
        EXPECT_EQ(f.nav.routeNames(), QStringList{"PostLoginErrorScreen"})
            << "the error screen replaces the whole stack";
        auto* screen = qobject_cast<PostLoginErrorScreen*>(f.nav.currentPage());
        ASSERT_TRUE(screen);
        bool shown = false;
        for (const QLabel* label : screen->findChildren<QLabel*>())
            shown = shown || label->text() == c.message;
        EXPECT_TRUE(shown) << c.message.toStdString();
        auto* retry = screen->findChild<QPushButton*>("post-login-retry");
        ASSERT_TRUE(retry);
        retry->click();
        EXPECT_EQ(f.retries, 1);
    }
    // Checked after the loop, when every fixture and its server are gone. The clients are released
    // only as their abandoned requests end, so the test waits for that.
    EXPECT_TRUE(test::waitUntil([&] {
        return std::all_of(gateways.begin(), gateways.end(),
                           [](const auto& g) { return g.expired(); });
    }));
}

// The account signs out while the bootstrap waits: the old run must leave no trace.
TEST(GatewaySessionBootstrap, ASignOutDuringTheWaitPublishesNothingAndStaysPut) {
    // Each pass signs out at a different step: first during the bootstrap request, then during the
    // profile request, when the bootstrap answer has already been received.
    for (const QString& waitingOn : {kBootstrapPath, QStringLiteral("/api/profile")}) {
        SCOPED_TRACE(waitingOn.toStdString());
        BootstrapFixture f;
        f.storeCentreSession(QStringLiteral("teacher"), QStringLiteral("c1"));
        const Json body{{"tenantId", "t1"}, {"centreId", "c1"}};
        const Json profile{{"uid", "u1"}, {"role", "teacher"}};
        f.server.on("GET", kBootstrapPath, FakeResponse::json(200, body));
        f.server.on("GET", "/api/profile", FakeResponse::json(200, profile));
        // Takes the place of the plain answer for the path under test. The sign-out happens as the
        // request arrives and a valid 200 follows 50 ms later, inside the 300 ms limit, so the run
        // must drop a good answer rather than a timeout.
        f.server.on("GET", waitingOn, [&f, waitingOn, body, profile](const test::RecordedRequest&) {
            f.signOut();
            auto answer = FakeResponse::json(200, waitingOn == kBootstrapPath ? body : profile);
            answer.delayMs = 50;
            return answer;
        });
        auto b = f.make();
        QSignalSpy published(f.manager.get(), &SessionManager::sessions);
        EXPECT_FALSE(f.run(b));
        // Shows that the run really reached the request during which the account signs out;
        // otherwise the empty results below would prove nothing.
        EXPECT_EQ(f.server.count("GET", waitingOn), 1);
        EXPECT_EQ(published.count(), 0);
        EXPECT_TRUE(f.navigations.isEmpty()) << f.navigations.join(", ").toStdString();
        EXPECT_FALSE(qobject_cast<PostLoginErrorScreen*>(f.nav.currentPage()));
        EXPECT_FALSE(f.tenants.current().me) << "nothing of the old account is stored";
    }
}

TEST(GatewaySessionBootstrap, TheRuntimeManagerIsTheBoundOneElseANewOneReadAndBound) {
    BootstrapFixture f;
    f.storeCentreSession(QStringLiteral("teacher"), QStringLiteral("c1"));
    ASSERT_FALSE(SessionRuntime::sharedManager());
    const auto made = test::runTask(app::runtimeSessionManager());
    ASSERT_TRUE(made);
    EXPECT_EQ(SessionRuntime::sharedManager(), made);
    EXPECT_EQ(made->session().centreId().value_or(QString()), "c1") << "initialised before use";
    // A second call gives back the bound manager instead of making another from storage.
    EXPECT_EQ(test::runTask(app::runtimeSessionManager()), made);

    auto other = std::make_shared<SessionManager>(f.storage);
    SessionRuntime::bind(other);
    EXPECT_EQ(test::runTask(app::runtimeSessionManager()), other);
}

TEST(GatewaySessionBootstrap, RouteAfterAuthOpensTheFirstScreenOfTheRole) {
    BootstrapFixture f;
    auto session = [](UserRole role, std::optional<QString> tenant, std::optional<QString> centre) {
        AppSession::Fields fields;
        fields.role = role;
        fields.activeTenantId = std::move(tenant);
        fields.centreId = std::move(centre);
        fields.isAuthenticated = true;
        return AppSession(fields);
    };
    // With both ids set, staff and admins open the centre: t1 and c1 give c1. With only a tenant
    // they open t1, but a centre without a tenant leads to the login. A parent needs no tenant,
    // and a guest goes to the login even with one.
    const struct {
        AppSession session;
        const char* expected;
    } cases[] = {
        {session(UserRole::institutionAdmin, QStringLiteral("t1"), QStringLiteral("c1")),
         "/institutionDashboard c1 "},
        {session(UserRole::institutionStaff, QStringLiteral("t1"), std::nullopt),
         "/institutionDashboard t1 "},
        {session(UserRole::institutionStaff, std::nullopt, QStringLiteral("c1")), "/apiLogin home"},
        {session(UserRole::affiliatedParent, std::nullopt, QStringLiteral("c2")),
         "/parentDashboard card=1 id=c2"},
        {session(UserRole::guest, QStringLiteral("t1"), std::nullopt), "/apiLogin home"},
    };
    for (const auto& c : cases) {
        f.navigations.clear();
        routeAfterAuth(f.nav.currentPage(), c.session, f.services->nav);
        ASSERT_EQ(f.navigations.size(), 1) << c.expected;
        // Only the start is compared, since the name that may follow the id is not under test. The
        // space after c1 ends the id, so c10 would not match.
        EXPECT_TRUE(f.navigations.first().startsWith(QString::fromLatin1(c.expected)))
            << f.navigations.first().toStdString();
    }
}
