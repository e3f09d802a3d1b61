#pragma once

#include "app/main/app_services.h"
#include "app/main/demo_launch.h"
#include "app/main/jwt_startup.h"
#include "app/main/startup_links.h"
#include "app/ui/language_scope.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>

namespace tessaly::engine {
class Engine;
class PluginRegistry;
} // namespace tessaly::engine

namespace tessaly::app {

class NavigatorKey;

struct StartupOptions {
    std::shared_ptr<AuthStartupLink> auth = std::make_shared<JwtAuthStartup>();
    // Required: the identity service of the application's back-end addresses.
    std::shared_ptr<IdentityStartupLink> identity;
    StartupServices services = StartupServices::standard();
    // Built once by the entry point and handed to the screens; required.
    std::shared_ptr<const AppServices> app;
    NavigatorKey* navigatorKey = nullptr; // the application's key when null
    ui::TessalyLanguageScope::Options language;
    std::chrono::milliseconds restoreTimeout{10000};
    std::chrono::milliseconds clearTimeout{10000};
    // The development aid of a demo run: taken by the first application shown.
    std::optional<DemoLaunch> demoLaunch;
};

// The application library's start-up: prepares the services in their order, shows the
// application (or the protected screen) and handles every error nobody else caught.
class AppStartup : public QObject {
    Q_OBJECT
public:
    enum class State { NotStarted, Starting, Protected, Running };

    AppStartup(engine::Engine* engine, StartupOptions options = {}, QObject* parent = nullptr);
    ~AppStartup() override;

    // The whole start-up, from the start, inside the guarded zone; completes when its body has.
    QCoro::Task<void> run();

    // The guarded zone's handler: an expired authentication goes back to the login route once
    // the session layer confirms it; anything else is logged as "Unhandled error: ...".
    void handleGlobalError(std::exception_ptr error);
    QCoro::Task<void> redirectToLogin();

    State state() const { return state_; }
    NavigatorKey& navigatorKey() const { return *key_; }

    static constexpr int kSessionExpiredNoticeMs = 4000;

Q_SIGNALS:
    void stateChanged(State state);

private:
    QCoro::Task<void> body();
    QCoro::Task<void> restoreTokens();
    void showProtectedScreen();
    void showApplication(std::optional<arcade::ContentPackBinding> binding);
    void onAuthChanged();
    void setState(State state);

    QPointer<engine::Engine> engine_;
    StartupOptions options_;
    NavigatorKey* key_;
    State state_ = State::NotStarted;
    bool wasAuthenticated_ = false;
    bool listening_ = false;
};

// Initialises the cloud core from the native configuration when the host offers it; the
// application runs on without it. Never fails.
QCoro::Task<void> initializeFirebase(const engine::PluginRegistry* plugins);

} // namespace tessaly::app
