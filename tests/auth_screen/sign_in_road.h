#pragma once

#include "app/api/auth_coordinator.h"
#include "app/auth/token_store.h"
#include "app/cloud/cloud_auth_client.h"
#include "app/config/gateway_config.h"
#include "app/core/async.h"
#include "app/core/http/requests_in_flight.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/sign_in/auth_feedback.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/sign_in/auth_screen.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/services/secure_store.h"
#include "app/session/session_notifier.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/ui/navigator.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_backend.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::test {

using screens::AuthScreen;
using screens::AuthScreenArgs;

// The whole sign-in road in process: the development back-end (legacy, gateway, identity and
// the cloud sign-in on loopback), the real clients and coordinator, a secure store in memory,
// a database file of its own, and the application's navigator with its route table.
class SignInRoad : public ProcessStateFixture {
public:
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        devbackend::DevBackendOptions o;
        o.dataFolder = dir.path();
        o.log = [this](const QString& line) { requests.append(line); };
        backend = std::make_unique<devbackend::DevBackend>(o);
        ASSERT_TRUE(backend->listen());
        // What the back-end prints while it starts (the demo's login code) is no request.
        requests.clear();
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
        setDefaultSecureStorage(secureStore());
        test::runTask(db.helper().open());

        app::cloud::CloudAuthOptions cloud;
        cloud.config.projectId = QString::fromUtf8("demo-tessaly");
        cloud.config.apiKey = QString::fromUtf8("local-api-key");
        cloud.config.authOrigin = cloud.config.tokenOrigin = cloud.config.firestoreOrigin =
            QUrl(backend->cloudOrigin());
        cloud.secureStore = secureStore();
        cloudAuth = std::make_shared<app::cloud::CloudAuthClient>(cloud);

        app = *app::AppServices::standard();
        auth = app::authServices(
            {app.legacy, app.postLogin, cloudAuth, &db.helper(), app.backend, app.links});
        auth->validateCachedSession = [this]() -> QCoro::Task<CachedSessionValidation> {
            const CachedSessionValidation answer = validation;
            co_return answer;
        };
    }
    void TearDown() override {
        harness.reset();
        // What the screens left waiting ends while the back-end and every service its handlers
        // reach are still here: a request left in flight would keep its network manager, and
        // the manager's worker thread, past the application.
        testEnds->open();
        test::pump(0);
        EXPECT_TRUE(test::waitUntil([] { return http::requestsInFlight() == 0; }, 20000))
            << http::requestsInFlight() << " requests still in flight";
        config::BackendUrls::setOverride(std::nullopt);
        test::ProcessStateFixture::TearDown();
    }

    // The store the application and the cloud sign-in keep their secrets in.
    virtual std::shared_ptr<plugins::SecureStorage> secureStore() const { return secure; }

    devbackend::DevAccount account(const char* kind, int nth = 0) const {
        for (const devbackend::DevAccount& a : backend->accounts())
            if (a.kind == QLatin1String(kind) && nth-- == 0)
                return a;
        ADD_FAILURE() << "no account " << kind;
        return {};
    }

    // Opens a route of the table, as the shell does.
    void openRoute(const QString& route) {
        startNavigator();
        navigator->pushNamed(route);
    }
    // Opens the screen directly with these arguments (no restore unless asked).
    void openScreen(AuthScreenArgs args) {
        startNavigator();
        auto services = std::shared_ptr<const screens::AuthServices>(auth);
        navigator->push([services, args] { return new AuthScreen(services, args); },
                        QString::fromUtf8("AuthScreen"));
    }
    void startNavigator() {
        app.auth = auth;
        app.screens = app::appScreens();
        screenServices = app::screenServices(app);
        context = {&key, &app.copy, &screenServices};
        navigator = new app::Navigator(
            [this](const app::RouteSettings& r) {
                return app::buildNamedRoute(app.screens, context, r.name, r.arguments);
            },
            [this](const QString& screen, const QVariantMap& options) {
                return app::buildScreen(app.screens, context, screen, options);
            },
            &key);
        harness = std::make_unique<test::WidgetHarness>(navigator);
    }

    AuthScreen* screen() const {
        return navigator ? qobject_cast<AuthScreen*>(navigator->currentPage()) : nullptr;
    }
    bool formShown() {
        return test::waitUntil([this] { return !screen() || !screen()->restoring(); });
    }
    QString topRoute() const {
        const QStringList names = navigator->routeNames();
        return names.isEmpty() ? QString() : names.last();
    }
    void fillIn(const QString& email, const QString& password) {
        screen()->findChild<QLineEdit*>(QString::fromUtf8("auth-email"))->setText(email);
        screen()->findChild<QLineEdit*>(QString::fromUtf8("auth-password"))->setText(password);
    }
    // Signs in from the form and waits until the screen is left or no longer busy.
    void signIn(bool centre, const QString& email, const QString& password) {
        ASSERT_TRUE(formShown());
        ASSERT_NE(screen(), nullptr);
        if (screen()->centreAccountChosen() != centre)
            screen()->selectAccount(centre);
        fillIn(email, password);
        ASSERT_TRUE(harness->click(QString::fromUtf8("auth-login-button")));
        ASSERT_TRUE(test::waitUntil([this] { return !screen() || !screen()->busy(); }, 20000));
    }
    std::optional<QString> secret(const QString& key) { return test::runTask(secure->read(key)); }
    Preferences& prefs() { return Preferences::instance(); }
    void saveSession(const QString& role, const QString& centre, const QString& centreName = {},
                     const QString& guardian = {}) {
        test::runTask(prefs().setString(session_keys::role, role));
        test::runTask(prefs().setString(session_keys::franchiseSlug, centre));
        test::runTask(prefs().setString(session_keys::franchiseName, centreName));
        test::runTask(prefs().setString(session_keys::guardianId, guardian));
        test::runTask(prefs().setString(session_keys::userSlug, QString::fromUtf8("u1")));
    }

    QTemporaryDir dir;
    // What a test leaves hanging waits on this; it opens as the test ends.
    std::shared_ptr<async::Gate> testEnds = std::make_shared<async::Gate>();
    QStringList requests;
    std::unique_ptr<devbackend::DevBackend> backend;
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    test::TempDatabase db;
    std::shared_ptr<app::cloud::CloudAuthClient> cloudAuth;
    app::AppServices app;
    std::shared_ptr<screens::AuthServices> auth;
    CachedSessionValidation validation = CachedSessionValidation::offline;
    app::NavigatorKey key{QString::fromUtf8("test")};
    ui::ScreenServices screenServices;
    ui::ScreenContext context;
    app::Navigator* navigator = nullptr;
    std::unique_ptr<test::WidgetHarness> harness;
};

} // namespace tessaly::test
