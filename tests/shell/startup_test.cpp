/*
 * Runs the whole start-up with its collaborators replaced by fakes, then drives the running
 * application through expired sessions, rejections and dropped sign-ins. The fakes, the session
 * link and the debug log all write into one Recorder list, so a test can check that a step
 * happened and where it came in the order. StartupFixture assembles the options, and its run()
 * returns once the start-up has ended in the Running or the Protected state. From there the tests
 * work through the navigator, the error handler and the link. The last tests leave the fixture
 * aside and check the gateway address, the shared-phone guard, the arcade service, the timing
 * helper and the product's own wiring.
 */
#include "app/api/auth_api.h"
#include "app/api/session_links.h"
#include "app/config/gateway_config.h"
#include "app/core/app_performance.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_day_services.h"
#include "app/features/family_kid_mode/shared_phone_session.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/main/app_nav.h"
#include "app/main/app_screens.h"
#include "app/main/app_startup.h"
#include "app/main/global_errors.h"
#include "app/main/my_app.h"
#include "app/main/protected_screen.h"
#include "app/main/startup_links.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/not_built_page.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "engine_view/engine.h"
#include "tests/shell/fake_session_link.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/printers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaly;
using app::AppStartup;
using app::NavigatorKey;

namespace {

// Recognised by its type in the link's authExpired callback; its message is the text expected in
// the notice after the return to login.
class AuthExpired : public std::runtime_error {
public:
    AuthExpired() : std::runtime_error("Session expired") {}
};

// The name of this type is part of the expected log lines, so renaming it breaks the restore
// tests.
class StorageUnreadable : public std::runtime_error {
public:
    StorageUnreadable() : std::runtime_error("secure storage unreadable") {}
};

// Records every step of start-up, and the log, in one list.
struct Recorder {
    QStringList events;
    Recorder() {
        // The sink holds this object's address, so a Recorder must not be moved while it is
        // installed. The destructor takes it out before the list goes away.
        setDebugLogSink([this](const QString& line) { events << line; });
    }
    ~Recorder() { setDebugLogSink({}); }
    // Matches a part of an entry, because log lines carry a value after the step's name.
    bool has(const QString& part) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const QString& e) { return e.contains(part); });
    }
    // Gives the first match, or -1 when there is none; the order test counts on both.
    qsizetype indexOf(const QString& part) const {
        for (qsizetype i = 0; i < events.size(); ++i)
            if (events[i].contains(part))
                return i;
        return -1;
    }
};

class FakeAuth : public app::AuthStartupLink {
public:
    explicit FakeAuth(Recorder& r) : r_(r) {}
    // One behaviour per call of initFromStorage; the last repeats.
    std::vector<std::function<QCoro::Task<void>()>> restores;
    bool clearFails = false;
    bool authenticated = false;
    bool loading = false;
    int restoreCalls = 0;

    void buildConfig() override { r_.events << s("auth.config"); }
    void buildModule() override { r_.events << s("auth.module"); }
    QCoro::Task<void> signOut() override {
        r_.events << s("auth.signOut");
        co_return;
    }
    QCoro::Task<void> initFromStorage() override {
        r_.events << s("auth.restore");
        // Call n uses entry n until the list runs out: with two entries, three calls use 0, 1 and
        // 1. With no entries the index stays 0 and goes unused, and the restore simply succeeds.
        // The counter moves in either case.
        const size_t i =
            std::min<size_t>(restoreCalls++, restores.empty() ? 0 : restores.size() - 1);
        if (!restores.empty())
            co_await restores[i]();
    }
    QCoro::Task<void> clearStorage() override {
        r_.events << s("auth.clear");
        if (clearFails)
            throw StorageUnreadable();
        co_return;
    }
    bool isAuthenticated() const override { return authenticated; }
    bool isLoading() const override { return loading; }
    // Plays a sign-in lost from outside: the state changes first, so a listener that reads
    // isAuthenticated during the signal already sees false.
    void drop() {
        authenticated = false;
        Q_EMIT changed();
    }

private:
    Recorder& r_;
};

class FakeIdentity : public app::IdentityStartupLink {
public:
    explicit FakeIdentity(Recorder& r) : r_(r) {}
    bool affiliated = false;
    QCoro::Task<bool> isAffiliated() override {
        r_.events << s("identity.affiliated?");
        co_return affiliated;
    }
    QCoro::Task<void> healthCheck() override {
        r_.events << s("identity.health");
        co_return;
    }

private:
    Recorder& r_;
};

QCoro::Task<void> failWith(std::exception_ptr e) {
    std::rethrow_exception(e);
    // Never reached, but it makes the function a coroutine. The exception is then kept in the task
    // and thrown where the task is awaited, not where failWith is called.
    co_return;
}

// Holds its caller until the gate opens. The gate is passed by address and must outlive the
// waiting task.
QCoro::Task<void> waitFor(async::Gate* gate) {
    co_await gate->wait();
}

// The order of the members matters, as they are destroyed from the last to the first. The recorder
// comes first because the fakes and the service callbacks refer to it, and the start-up comes
// after the engine and the key it points to.
struct StartupFixture {
    Recorder rec;
    test::ScopedSessionLink link;
    NavigatorKey key{s("startup-test")}; // outlives the pages that point to it
    engine::Engine engine{engine::EngineProject{}};
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>(rec);
    std::shared_ptr<FakeIdentity> identity = std::make_shared<FakeIdentity>(rec);
    std::shared_ptr<app::IdentityStartupLink> realIdentity; // used instead of the fake when set
    // Succeeds at once unless a test replaces it before run().
    std::function<QCoro::Task<void>()> guard = [] {
        return []() -> QCoro::Task<void> { co_return; }();
    };
    std::unique_ptr<AppStartup> startup;
    std::shared_ptr<const app::AppServices> services;

    AppStartup& make() {
        app::StartupOptions o;
        o.auth = auth;
        o.identity = realIdentity ? realIdentity : identity;
        o.navigatorKey = &key;
        // The fixture keeps the services it hands over, so a test can report errors to the same
        // handler the application uses.
        o.app = services = app::AppServices::standard();
        // Calls on the link go into the recorder as well, which gives requireStartupValidation a
        // place in the common order.
        link->mirror = &rec.events;
        // Short limits, so that a restore that never finishes fails within the test.
        o.restoreTimeout = std::chrono::milliseconds(50);
        o.clearTimeout = std::chrono::milliseconds(50);
        struct NoStore : ui::LanguagePreference {
            QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
            QCoro::Task<void> write(QString) override { co_return; }
        };
        o.language = {s("en_US"), std::make_shared<NoStore>()};
        Recorder* r = &rec;
        // Reads the fixture's guard on each call and not once, so every retry runs the test's own
        // guard again.
        o.services.isolateSharedPhone = [this, r]() {
            r->events << s("guard");
            return guard();
        };
        o.services.initialiseMediaPlayer = [r]() -> QCoro::Task<void> {
            r->events << s("media");
            co_return;
        };
        o.services.initialiseSqlite = [r] { r->events << s("sqlite"); };
        o.services.contentPackBinding =
            [r]() -> QCoro::Task<std::optional<arcade::ContentPackBinding>> {
            r->events << s("content-pack");
            co_return std::nullopt;
        };
        o.services.startArcadeCloud = [this, r] {
            // Notes whether the engine already has a root widget, which shows that the interface
            // was up when the arcade service started.
            r->events << s("arcade") << (engine.rootWidget() ? s("ui-started") : s("no-ui"));
        };
        o.services.startPushTokens = [r] { r->events << s("push"); };
        startup = std::make_unique<AppStartup>(&engine, std::move(o));
        return *startup;
    }
    void run() { test::runTask(make().run()); }
    // Null until the interface has been started, and so also while the protected screen is up.
    app::Navigator* nav() const { return key.navigator(); }
};

} // namespace

TEST(Startup, RunsItsStepsInOrderAndShowsTheLoginRoute) {
    StartupFixture f;
    f.run();
    const QStringList order{s("guard"),
                            s("media"),
                            s("sqlite"),
                            s("auth.config"),
                            s("STARTUP: API_BASE_URL="),
                            s("STARTUP: IDENTITY_BASE_URL="),
                            s("identity.affiliated?"),
                            s("auth.module"),
                            s("auth.restore"),
                            s("requireStartupValidation"),
                            s("content-pack"),
                            s("arcade"),
                            s("ui-started"),
                            s("push"),
                            s("STARTUP: complete")};
    // Starting at -1 lets the first step sit at index 0. A step that is missing answers -1, which
    // is greater than no earlier position, so it fails the same check as a step out of order.
    qsizetype last = -1;
    for (const QString& step : order) {
        const qsizetype at = f.rec.indexOf(step);
        EXPECT_GT(at, last) << step.toStdString() << " in "
                            << f.rec.events.join(u'|').toStdString();
        last = at;
    }
    EXPECT_TRUE(f.link->calls.contains(s("requireStartupValidation")));
    EXPECT_FALSE(f.rec.has(s("identity.health"))); // not affiliated: no health check
    EXPECT_FALSE(f.rec.has(s("auth.clear")));
    EXPECT_TRUE(f.rec.has(s("STARTUP: API_BASE_URL=") + config::BackendUrls::current().apiBaseUrl));
    EXPECT_EQ(f.startup->state(), AppStartup::State::Running);
    ASSERT_NE(f.nav(), nullptr);
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
    EXPECT_NE(f.engine.rootWidget()->findChild<app::MyApp*>(), nullptr);
}

// The sign-in screen may open a saved session without the server: the holder every screen reads
// has it by then.
TEST(Startup, BindsTheSessionTheLastRunSavedBeforeTheFirstScreen) {
    StartupFixture f;
    api::AuthSession saved;
    saved.role = s("parent");
    saved.franchiseSlug = s("riverside");
    saved.userSlug = s("parent-1");
    // Written before run(), because the binding of the saved session is a part of the start-up.
    test::runTask(SessionStorage().write(saved));
    f.run();
    const SessionManager* manager = SessionRuntime::manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->session().isAuthenticated());
    // The session was saved without a separate user id, so the user slug is what userId() answers.
    EXPECT_EQ(manager->session().userId(), s("parent-1"));
}

TEST(Startup, AnAffiliatedDeviceChecksTheIdentityServiceWithoutWaiting) {
    StartupFixture f;
    f.identity->affiliated = true;
    f.run();
    EXPECT_TRUE(f.rec.has(s("identity.health")));
}

// The application's own check, against the back-end it was given, whatever the service answers.
TEST(Startup, TheIdentityCheckAsksTheGivenBackEndAndStartUpGoesOn) {
    // Overrides just the affiliation answer; the health check that follows is the application's
    // real one and sends a real request.
    struct Affiliated : app::IdentityStartup {
        using app::IdentityStartup::IdentityStartup;
        QCoro::Task<bool> isAffiliated() override { co_return true; }
    };
    // A healthy answer, an error status and a dropped connection must all leave the application
    // running.
    for (const auto& answer : {test::FakeResponse::text(200, "ok"),
                               test::FakeResponse::text(503, "down"), test::FakeResponse::drop()}) {
        // Declared before the fixture, so the server is still there for a request in flight while
        // the fixture is taken down.
        test::FakeHttpServer server;
        server.on(s("GET"), s("/healthz"), answer);
        api::BackendConfig backend;
        backend.identityBaseUrl = server.baseUrl();
        StartupFixture f;
        f.realIdentity = std::make_shared<Affiliated>(backend);
        f.run();
        // Qt's HTTP stack may send a GET again once when the connection drops unanswered.
        EXPECT_TRUE(test::waitUntil([&] { return server.count(s("GET"), s("/healthz")) >= 1; }));
        // The check is not awaited by the start-up, so its result can be logged after run() has
        // returned. Either line will do, as the point is that the check ended.
        EXPECT_TRUE(test::waitUntil([&] {
            return f.rec.has(s("STARTUP: identity service healthy")) ||
                   f.rec.has(s("STARTUP: identity service not reachable"));
        }));
        EXPECT_EQ(f.startup->state(), AppStartup::State::Running);
    }
}

TEST(Startup, AFailedRestoreClearsTheStorageAndRestoresOnceMore) {
    struct Case {
        const char* what;
        std::vector<std::function<QCoro::Task<void>()>> restores;
        bool clearFails;
        const char* line;
        int restoreCalls;
    };
    // Never opened, so a restore that waits on it can end only through the 50 ms limit. It stands
    // outside the loop because the case refers to it.
    async::Gate never;
    // The first two cases fail once and succeed on the second call. The third has one entry, which
    // repeats, so both calls fail. In the fourth the clearing itself fails, and there is no second
    // restore: one call in place of two.
    const Case cases[] = {
        {"unreadable storage",
         {[] { return failWith(std::make_exception_ptr(StorageUnreadable())); },
          [] { return []() -> QCoro::Task<void> { co_return; }(); }},
         false,
         "STARTUP: auth storage restore failed: StorageUnreadable",
         2},
        {"a restore that takes too long",
         {[&] { return waitFor(&never); },
          [] { return []() -> QCoro::Task<void> { co_return; }(); }},
         false,
         "STARTUP: auth storage restore failed: StepTimeoutException",
         2},
        {"both restores fail",
         {[] { return failWith(std::make_exception_ptr(StorageUnreadable())); }},
         false,
         "STARTUP: auth storage restore failed again: StorageUnreadable; starting without stored "
         "tokens",
         2},
        {"the storage cannot be cleared",
         {[] { return failWith(std::make_exception_ptr(StorageUnreadable())); }},
         true,
         "STARTUP: auth storage could not be cleared: StorageUnreadable; starting without stored "
         "tokens",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupFixture f;
        f.auth->restores = c.restores;
        f.auth->clearFails = c.clearFails;
        f.run();
        EXPECT_TRUE(f.rec.has(s(c.line))) << f.rec.events.join(u'\n').toStdString();
        EXPECT_TRUE(f.rec.has(s("auth.clear")));
        EXPECT_EQ(f.auth->restoreCalls, c.restoreCalls);
        // The UI starts whatever happened to the tokens.
        EXPECT_EQ(f.startup->state(), AppStartup::State::Running);
        EXPECT_TRUE(f.rec.has(s("ui-started")));
    }
}

TEST(Startup, AFailingSharedPhoneGuardShowsOnlyTheProtectedScreenUntilARetrySucceeds) {
    StartupFixture f;
    // Holds the second attempt open, so that the test can look at the screen while a retry is
    // running.
    async::Gate retryGate;
    int attempts = 0;
    f.guard = [&]() -> QCoro::Task<void> {
        ++attempts;
        // The first attempt fails during start-up, the second waits for the gate and then fails,
        // and the third passes both conditions and succeeds.
        if (attempts == 2)
            co_await retryGate.wait();
        if (attempts <= 2)
            throw family::SharedPhoneIsolationError();
    };
    f.run();
    EXPECT_EQ(f.startup->state(), AppStartup::State::Protected);
    // The media player is the step right after the guard, so its absence shows that the start-up
    // stopped there.
    EXPECT_FALSE(f.rec.has(s("media")));
    EXPECT_EQ(f.nav(), nullptr);
    EXPECT_TRUE(f.rec.has(
        s("STARTUP: shared-phone guard failed: Parent authentication could not be isolated")));

    auto* screen = qobject_cast<app::ProtectedScreen*>(f.engine.rootWidget());
    ASSERT_NE(screen, nullptr);
    auto* retry = screen->findChild<QPushButton*>(s("protected-retry"));
    EXPECT_EQ(retry->text(), s("Retry"));
    EXPECT_TRUE(screen->findChild<QLabel*>(s("protected-title"))->text() ==
                s("Your account is protected"));
    EXPECT_TRUE(screen->findChild<QLabel*>(s("protected-text"))->text() ==
                s("Tessaly could not safely open Kid Mode. Please retry."));
    retry->click();
    EXPECT_FALSE(retry->isEnabled()); // while the retry runs
    EXPECT_EQ(attempts, 2);

    retryGate.open(); // the second attempt fails as well
    // A failed retry puts up a new protected screen. From here on the old pointer serves for
    // comparison and must not be followed.
    ASSERT_TRUE(test::waitUntil([&] { return f.engine.rootWidget() != screen; }));
    auto* again = qobject_cast<app::ProtectedScreen*>(f.engine.rootWidget());
    ASSERT_NE(again, nullptr);
    auto* retryAgain = again->findChild<QPushButton*>(s("protected-retry"));
    // The new screen has its own button, enabled again, so a failed retry does not leave the user
    // stuck.
    EXPECT_TRUE(retryAgain->isEnabled());

    retryAgain->click(); // the third attempt succeeds
    ASSERT_TRUE(test::waitUntil([&] { return f.startup->state() == AppStartup::State::Running; }));
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
    EXPECT_TRUE(f.rec.has(s("Firebase")));
}

TEST(Startup, TheErrorHandlerReturnsToLoginOnlyWhenTheSessionLayerConfirms) {
    // With no token left, login is required and the stack is replaced. With a.b.c stored, that
    // token goes to confirmRejection and the page stays. During a credential change nothing is
    // done, since the session may be about to be replaced.
    struct Case {
        const char* what;
        bool requiresLogin;
        std::optional<QString> token;
        int credentialChanges;
        bool expectLogin;
        bool expectConfirm;
    } cases[] = {
        {"no gateway token left", true, std::nullopt, 0, true, false},
        {"a usable gateway token is stored", false, s("a.b.c"), 0, false, true},
        {"a credential change is in progress", true, std::nullopt, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupFixture f;
        f.link->authExpired = [](const std::exception_ptr& e) {
            // An exception_ptr does not show its type, so it is rethrown and told apart by the
            // catch clauses.
            try {
                std::rethrow_exception(e);
            } catch (const AuthExpired&) {
                return true;
            } catch (...) {
                return false;
            }
        };
        f.link->requiresLogin = c.requiresLogin;
        f.link->token = c.token;
        f.link->credentialChanges = c.credentialChanges;
        f.run();
        // A second page on the stack makes the two results differ: login alone after a return,
        // both routes when nothing happened.
        f.nav()->pushNamed(s("/memoryLevels"));
        f.services->errors->report(std::make_exception_ptr(AuthExpired()));
        test::pump();
        auto* notices = ui::SnackBarHost::of(f.nav());
        ASSERT_NE(notices, nullptr);
        if (c.expectLogin) {
            EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
            EXPECT_EQ(notices->currentText(), s("Session expired"));
        } else {
            EXPECT_EQ(f.nav()->routeNames(), (QStringList{s("/apiLogin"), s("/memoryLevels")}));
            // No notice either: a user who stays on the page is not told that the session expired.
            EXPECT_EQ(notices->currentText(), QString());
        }
        EXPECT_EQ(f.link->calls.contains(s("confirmRejection:a.b.c")), c.expectConfirm);
    }
}

TEST(Startup, OtherErrorsAreLogged) {
    StartupFixture f;
    f.run();
    // Not an expired session, so it is written to the log with its message and the route stays as
    // it was.
    f.services->errors->report(std::make_exception_ptr(std::runtime_error("disk on fire")));
    EXPECT_TRUE(f.rec.has(s("Unhandled error: disk on fire")));
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
}

TEST(Startup, TheSessionBoundaryAnswersARejectionAfterTheNextFrame) {
    for (bool player : {false, true}) {
        SCOPED_TRACE(player ? "player" : "account");
        StartupFixture f;
        f.run();
        f.nav()->pushNamed(s("/memoryLevels"));
        f.link->reject(player);
        // A second rejection before the first is answered. Both invalidate the local state, hence
        // the count of 2 below, but the user must be moved just once.
        f.link->reject(player);
        EXPECT_EQ(f.nav()->depth(), 2); // never inside the gate's notification
        ASSERT_TRUE(test::waitUntil([&] { return f.nav()->depth() == 1; }));
        // Gives a second, late navigation the chance to happen, so that the route check would
        // notice it.
        test::pump(10);
        EXPECT_EQ(f.nav()->routeNames(),
                  QStringList{player ? s("PlayerReconnectScreen") : s("/apiLogin")});
        EXPECT_EQ(f.link->calls.count(s("invalidateLocalSessionState")), 2);
        // The dashboards stay closed to a rejected session.
        app::AppNav::toParentDashboard(f.nav()->currentPage(), true);
        EXPECT_EQ(f.nav()->depth(), 1);
    }
}

TEST(Startup, ADroppedAuthenticationReturnsToLoginWhenNoTokenIsLeft) {
    StartupFixture f;
    // Set before run(), so the start-up begins from a signed-in state and the later drop is a real
    // change.
    f.auth->authenticated = true;
    f.run();
    f.nav()->pushNamed(s("/memoryLevels"));
    f.auth->loading = true;
    f.auth->drop(); // while loading: nothing
    test::pump();
    EXPECT_EQ(f.nav()->depth(), 2);
    f.auth->authenticated = true;
    f.auth->loading = false;
    // Tells the listener about the signed-in state first. The drop that follows is then a change
    // from signed in to signed out, this time with loading over.
    Q_EMIT f.auth->changed();
    f.auth->drop();
    ASSERT_TRUE(test::waitUntil([&] { return f.nav()->depth() == 1; }));
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
}

TEST(Startup, GatewayBaseUrlEndsInVersionOneOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://gateway.example", "https://gateway.example/v1"},
        {"https://gateway.example/", "https://gateway.example/v1"},
        {"https://gateway.example/v1", "https://gateway.example/v1"},
        {"https://gateway.example/v1/", "https://gateway.example/v1"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/v1"},
    };
    // Trailing slashes go first and /v1 is added just when it is not there yet, so "/v1/" comes
    // out as "/v1" and not as "/v1/v1".
    for (const auto& [origin, expected] : cases)
        EXPECT_EQ(config::GatewayConfig::baseUrlFor(s(origin)), s(expected)) << origin;
    config::BackendUrls::setOverride(
        config::BackendUrls{s("http://127.0.0.1:1/api"), s("http://127.0.0.1:2/"), {}});
    EXPECT_EQ(config::GatewayConfig::baseUrl(), s("http://127.0.0.1:2/v1"));
    // The override holds for the whole process, so it is lifted here; the addresses of the build
    // must then apply again.
    config::BackendUrls::setOverride(std::nullopt);
    EXPECT_EQ(config::BackendUrls::current().gatewayBaseUrl,
              config::BackendUrls::fromBuild().gatewayBaseUrl);
}

TEST(Startup, TheSharedPhoneGuardIsolatesTheParentOnlyWhenKidModeHoldsThePhone) {
    class Cloud : public family::ParentCloudSession {
    public:
        bool signedIn = true;
        // When false, signOut still returns normally but the user stays signed in, as with a
        // sign-out that had no effect.
        bool canSignOut = true;
        int signOuts = 0;
        QCoro::Task<void> signOut() override {
            ++signOuts;
            if (canSignOut)
                signedIn = false;
            co_return;
        }
        bool hasSignedInUser() const override { return signedIn; }
    };
    auto prefs = makeMemoryPreferences();
    auto cloud = std::make_shared<Cloud>();
    // Optional, so that "the callback was never called" differs from "called with false".
    std::optional<bool> pending;
    // Made afresh for each call, but all share the same preferences, cloud and pending value, so
    // the effects add up from step to step.
    const auto deps = [&] {
        return family::SharedPhoneSession::Dependencies{prefs.get(), cloud,
                                                        [&](bool p) { pending = p; }};
    };
    // Neither flag is stored, so Kid Mode does not hold the phone and the parent stays signed in.
    test::runTask(family::SharedPhoneSession::isolateOnStartup(deps()));
    EXPECT_EQ(cloud->signOuts, 0);
    EXPECT_FALSE(pending.has_value());

    test::runTask(prefs->setBool(s("family_shared_phone_locked_v1"), true));
    test::runTask(prefs->setBool(s("family_shared_phone_return_pending_v1"), true));
    test::runTask(family::SharedPhoneSession::isolateOnStartup(deps()));
    EXPECT_EQ(cloud->signOuts, 1);
    // The stored return flag is passed on through the callback once the phone is locked.
    EXPECT_EQ(pending, true);

    cloud->signedIn = true;
    cloud->canSignOut = false;
    // The guard looks at hasSignedInUser after the sign-out and does not take a normal return as
    // proof.
    EXPECT_THROW(test::runTask(family::SharedPhoneSession::isolateOnStartup(deps())),
                 family::SharedPhoneIsolationError);

    // Remembers the count, as the missing store has to be noticed before the parent is signed out
    // and not after.
    const int signOuts = cloud->signOuts;
    EXPECT_THROW(test::runTask(family::SharedPhoneSession::isolateOnStartup({nullptr, cloud, {}})),
                 api::MissingLinksError);
    EXPECT_EQ(cloud->signOuts, signOuts) << "nothing runs without the preferences store";
}

TEST(Startup, TheArcadeCloudServiceStartsOnce) {
    // The service is one instance for the process and logs its start once. The fixture replaces
    // startArcadeCloud, so its runs do not use up that one line.
    Recorder rec;
    arcade::ArcadeCloudService::instance().start();
    arcade::ArcadeCloudService::instance().start();
    EXPECT_TRUE(arcade::ArcadeCloudService::instance().started());
    EXPECT_EQ(rec.events.filter(s("[arcade-cloud]")).size(), 1);
}

TEST(Startup, AppPerformanceMeasureAnswersTheActionsResultOrError) {
    // The measured action's result comes back unchanged, and in the second case its exception
    // keeps its type.
    EXPECT_EQ(test::runTask(AppPerformance::measure(s("rewards.claim"),
                                                    []() -> QCoro::Task<int> { co_return 7; })),
              7);
    EXPECT_THROW(test::runTask(AppPerformance::measure(s("family.load"),
                                                       []() -> QCoro::Task<void> {
                                                           throw StorageUnreadable();
                                                           // Not reached; it makes the lambda a coroutine, so
                                                           // the error travels through the task that measure
                                                           // awaits.
                                                           co_return;
                                                       })),
                 StorageUnreadable);
}

// The actions that once fell back to a message when a collaborator was missing now rely on the
// product handing each one in: the centre's roster bins, Play and Catch up tab, the report
// reviews, and every step of the local sign-out.
TEST(Startup, TheProductHandsEveryScreenTheCollaboratorsItsActionsNeed) {
    const std::shared_ptr<const app::AppServices> services = app::AppServices::standard();
    const ui::ScreenServices screens = app::screenServices(*services);

    const auto centre = screens.get(institution::kInstitutionDashboardServices);
    // Stops the test here when the day services are missing, because the next line dereferences
    // them.
    ASSERT_TRUE(centre->day);
    const institution::CentreDayServices& day = *centre->day;
    EXPECT_TRUE(day.catchups && day.catchupViews && day.students && day.sections);
    EXPECT_TRUE(day.outbox && day.preferences);
    EXPECT_TRUE(day.currentSyncScope && day.resolveSyncScope);
    EXPECT_TRUE(centre->reports && centre->evaluations && centre->learnerComponents);

    EXPECT_TRUE(screens.get(report_card::kReportCardScreenServices)->reports);

    // Both arguments are null, yet each step must still be a callable function: the sign-out calls
    // them without asking whether a module was there.
    const LocalSessionCleanup::Collaborators steps = app::sessionCleanupSteps(nullptr, nullptr);
    EXPECT_TRUE(steps.signOutCloudAuth && steps.signOutJwt && steps.clearActiveTenant &&
                steps.clearAffiliation);
}
