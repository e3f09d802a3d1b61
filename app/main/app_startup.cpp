#include "app/main/app_startup.h"

#include "app/cloud/cloud_auth.h"
#include "app/config/gateway_config.h"
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/main/app_nav.h"
#include "app/main/demo_launch.h"
#include "app/main/global_errors.h"
#include "app/main/my_app.h"
#include "app/main/protected_screen.h"
#include "app/main/saved_evaluation_services.h"
#include "app/main/session_boundary.h"
#include "app/services/secure_store.h"
#include "app/session/session_link.h"
#include "app/ui/navigator.h"
#include "app/ui/provider_scope.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme.h"
#include "engine_view/engine.h"
#include "plugins/plugin_names.h"
#include "plugins/secure_storage.h"

#include <QLayout>
#include <stdexcept>

namespace tessaly::app {
namespace {

void startupLog(const QString& line) {
    debugLog(QStringLiteral("STARTUP: ") + line);
}

QCoro::Task<void> identityHealthCheck(std::shared_ptr<IdentityStartupLink> identity) {
    auto affiliated = identity->isAffiliated();
    if (!co_await std::move(affiliated))
        co_return;
    auto check = identity->healthCheck();
    co_await std::move(check);
}

// The secondary login state ended: back to the login route when no gateway token is left.
QCoro::Task<void> returnToLoginIfRequired(NavigatorKey* key) {
    auto ended = SessionLink::instance().secondarySessionEndedRequiresLogin();
    if (co_await std::move(ended))
        AppNav::toApiLoginGlobal(*key);
}

} // namespace

QCoro::Task<void> initializeFirebase(const engine::PluginRegistry* plugins) {
    try {
        const auto core = plugins ? plugins->get(plugins::kCloudCore) : nullptr;
        if (core && core->isInitialised()) {
            debugLog(QStringLiteral("Firebase already initialized"));
            co_return;
        }
        if (core && core->initialiseDefaultApp()) {
            debugLog(QStringLiteral("Firebase initialized from native config"));
            co_return;
        }
        debugLog(
            QStringLiteral("native Firebase init failed: the cloud core plug-in is not available"));
        debugLog(QStringLiteral(
            "No Firebase configuration is available to the application and native "
            "initialisation is unavailable for this build; continuing without Firebase"));
    } catch (...) {
        debugLog(QStringLiteral("Firebase initialization failed: ") +
                 describeError(std::current_exception()));
    }
}

AppStartup::AppStartup(engine::Engine* engine, StartupOptions options, QObject* parent)
    : QObject(parent), engine_(engine), options_(std::move(options)),
      key_(options_.navigatorKey ? options_.navigatorKey : &appNavigatorKey()) {
    if (!options_.app)
        throw std::logic_error("start-up needs the application's services");
    if (!options_.identity)
        throw std::logic_error("start-up needs the identity service");
}

AppStartup::~AppStartup() {
    options_.app->errors->setHandler({});
}

QCoro::Task<void> AppStartup::run() {
    QPointer<AppStartup> self(this);
    options_.app->errors->setHandler([self](std::exception_ptr error) {
        if (self)
            self->handleGlobalError(error);
        else
            debugLog(QStringLiteral("Unhandled error: ") + describeError(error));
    });
    try {
        co_await body();
    } catch (...) {
        if (self)
            self->handleGlobalError(std::current_exception());
        else
            debugLog(QStringLiteral("Unhandled error: ") + describeError(std::current_exception()));
    }
}

QCoro::Task<void> AppStartup::body() {
    QPointer<AppStartup> self(this);
    setState(State::Starting);
    // 1. The widget toolkit is the host's QApplication, up before the library is loaded; the
    // host's plug-ins are reached through the engine, the secure store among them.
    setDefaultSecureStorage(engine_ ? engine_->plugins().get(plugins::kSecureStorage) : nullptr);
    startupLog(QStringLiteral("UI binding ready"));

    // 2. The cloud core, optional, and the cloud user an earlier run left signed in.
    co_await initializeFirebase(engine_ ? &engine_->plugins() : nullptr);
    if (!self)
        co_return;
    if (const auto cloudAuth = options_.app->cloudAuth) {
        auto restore = cloudAuth->restore();
        co_await std::move(restore);
        if (!self)
            co_return;
    }

    // 3. Kid Mode's guard of a shared phone: on failure nothing else starts.
    try {
        co_await options_.services.isolateSharedPhone();
    } catch (...) {
        if (!self)
            co_return;
        startupLog(QStringLiteral("shared-phone guard failed: ") +
                   describeError(std::current_exception()));
        showProtectedScreen();
        co_return;
    }
    if (!self)
        co_return;

    // 4., 5. Media player, SQLite and its driver.
    co_await options_.services.initialiseMediaPlayer();
    if (!self)
        co_return;
    options_.services.initialiseSqlite();

    // 6., 7. Authentication configuration and the back-ends of this build.
    options_.auth->buildConfig();
    const config::BackendUrls urls = config::BackendUrls::current();
    startupLog(QStringLiteral("API_BASE_URL=") + urls.apiBaseUrl);
    startupLog(QStringLiteral("IDENTITY_BASE_URL=") + urls.gatewayBaseUrl);

    // 8. Identity health check of an affiliated device, not awaited.
    spawnGuarded(options_.app->errors, identityHealthCheck(options_.identity));

    // 9., 10. The JWT module and its stored tokens.
    options_.auth->buildModule();
    co_await restoreTokens();
    if (!self)
        co_return;

    // 11. A dropped authentication may send the user back to the login route.
    wasAuthenticated_ = options_.auth->isAuthenticated();
    if (!listening_) {
        listening_ = true;
        connect(options_.auth.get(), &AuthStartupLink::changed, this, &AppStartup::onAuthChanged);
    }

    // 12. Authoritative work waits for one server confirmation of the stored session.
    SessionLink::instance().requireStartupValidation();

    // The session the last run saved, in the process-wide holder before any screen reads it: a
    // restore that opens a saved session without the server never runs the gateway bootstrap.
    co_await bindSavedSession();
    if (!self)
        co_return;

    // 13., 14. The navigator key and the arcade's content pack (none in this build).
    std::optional<arcade::ContentPackBinding> binding =
        co_await options_.services.contentPackBinding();
    if (!self)
        co_return;

    // 15., 16. The UI; the host shows its window after this tree's first frame.
    showApplication(std::move(binding));

    // 17., 18. Services that start with the UI.
    options_.services.startArcadeCloud();
    options_.services.startPushTokens();
    startupLog(QStringLiteral("complete"));
}

QCoro::Task<void> AppStartup::restoreTokens() {
    auto auth = options_.auth;
    const auto restoreLimit = options_.restoreTimeout;
    const auto clearLimit = options_.clearTimeout;
    try {
        co_await async::withTimeout(auth->initFromStorage(), restoreLimit,
                                    QStringLiteral("auth storage restore"));
        co_return;
    } catch (...) {
        startupLog(QStringLiteral("auth storage restore failed: ") +
                   errorTypeName(std::current_exception()));
    }
    // The UI always starts: a failure from here on leaves the run without stored tokens rather
    // than a window that never shows.
    try {
        co_await async::withTimeout(auth->clearStorage(), clearLimit,
                                    QStringLiteral("auth storage clear"));
    } catch (...) {
        startupLog(QStringLiteral("auth storage could not be cleared: ") +
                   errorTypeName(std::current_exception()) +
                   QStringLiteral("; starting without stored tokens"));
        co_return;
    }
    try {
        co_await async::withTimeout(auth->initFromStorage(), restoreLimit,
                                    QStringLiteral("auth storage restore"));
    } catch (...) {
        startupLog(QStringLiteral("auth storage restore failed again: ") +
                   errorTypeName(std::current_exception()) +
                   QStringLiteral("; starting without stored tokens"));
    }
}

void AppStartup::showProtectedScreen() {
    ui::applyApplicationTheme(ui::ThemeOptions::current());
    QPointer<AppStartup> self(this);
    auto* screen = new ProtectedScreen([self] {
        if (self)
            spawnGuarded(self->options_.app->errors, self->run());
    });
    screen->setWindowTitle(QStringLiteral("Tessaly"));
    if (engine_)
        engine_->setRootWidget(screen);
    else
        screen->deleteLater();
    setState(State::Protected);
}

void AppStartup::showApplication(std::optional<arcade::ContentPackBinding> binding) {
    // Outside in: with the application's style sheet, every move of a finished tree into a new
    // parent polishes all of its widgets again, so each one is made inside its final parent.
    QPointer<engine::Engine> engine = engine_;
    auto* scope = new providers::ProviderScope(nullptr, engine_ ? engine_->view() : nullptr);
    auto* boundary = new TessalySessionBoundary(
        *key_, nullptr,
        [engine](std::function<void()> callback) {
            if (!engine) {
                QTimer::singleShot(0, std::move(callback));
                return;
            }
            engine->addNextFrameCallback(std::move(callback));
            engine->scheduleFrame();
        },
        scope);
    scope->layout()->addWidget(boundary);
    auto* root = new MyApp(std::move(binding), *key_, options_.app, options_.language, boundary);
    boundary->layout()->addWidget(root);
    if (auto launch = std::exchange(options_.demoLaunch, std::nullopt))
        installDemoLaunch(
            std::move(*launch), root->navigator(), refreshRewardsForDemo,
            [legacy = options_.app->legacy] { return loadLearnersForDemo(legacy); },
            developmentOpener(options_.app->savedEvaluations),
            [](QString slug) {
                return db::DBHelper::instance().getStudentByNumber(std::move(slug));
            });
    scope->setWindowTitle(root->windowTitle());
    if (engine_)
        engine_->setRootWidget(scope);
    else
        scope->deleteLater();
    setState(State::Running);
}

void AppStartup::handleGlobalError(std::exception_ptr error) {
    if (SessionLink::instance().isAuthExpired(error)) {
        spawnGuarded(options_.app->errors, redirectToLogin());
        return;
    }
    debugLog(QStringLiteral("Unhandled error: ") + describeError(error));
}

QCoro::Task<void> AppStartup::redirectToLogin() {
    QPointer<AppStartup> self(this);
    SessionLink& link = SessionLink::instance();
    if (link.sessionRejected())
        co_return; // the session boundary handles a rejection
    const bool requiresLogin = co_await link.secondarySessionEndedRequiresLogin();
    if (!self)
        co_return;
    if (!requiresLogin) {
        // A usable gateway token is still stored: let the server decide about it.
        const std::optional<QString> token = co_await link.currentGatewayToken();
        if (token && !token->isEmpty())
            co_await link.confirmRejection(*token);
        co_return;
    }
    if (link.credentialChangeCount() != 0 || link.sessionRejected())
        co_return;
    Navigator* nav = key_->navigator();
    if (!nav)
        co_return;
    nav->pushNamedAndRemoveAll(MyApp::kInitialRoute);
    if (auto* notices = ui::SnackBarHost::of(nav)) {
        notices->clearNotices();
        notices->showNotice(QStringLiteral("Session expired"), kSessionExpiredNoticeMs);
    }
}

void AppStartup::onAuthChanged() {
    const bool now = options_.auth->isAuthenticated();
    SessionLink& link = SessionLink::instance();
    if (wasAuthenticated_ && !now && !options_.auth->isLoading() &&
        link.credentialChangeCount() == 0 && !link.sessionRejected()) {
        spawnGuarded(options_.app->errors, returnToLoginIfRequired(key_));
    }
    wasAuthenticated_ = now;
}

void AppStartup::setState(State state) {
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged(state_);
}

} // namespace tessaly::app
