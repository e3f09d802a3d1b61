#pragma once

#include "app/core/screen_keys.h"
#include "app/features/sign_in/post_login_services.h"
#include "app/session/session_auth.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessaly {
class Preferences;
class SessionNotifier;
class SessionStorage;
namespace api {
class AuthCoordinator;
class IdentityApi;
} // namespace api
namespace app::cloud {
class CloudAuth;
}
} // namespace tessaly

namespace tessaly::screens {

class GatewaySessionBootstrap;

// The limit of each step of the sign-in and of the saved sign-in's restore.
struct AuthTimeouts {
    using ms = std::chrono::milliseconds;
    ms readSession = std::chrono::seconds(12);
    ms contactLogin = std::chrono::seconds(55);
    ms centreCache = std::chrono::seconds(12);
    ms saveSession = std::chrono::seconds(12);
    ms openPreferences = std::chrono::seconds(12);
    ms saveLoginPreferences = std::chrono::seconds(12);
    ms gatewayProfile = std::chrono::seconds(28);
    ms cloudLogin = std::chrono::seconds(20);
    ms cloudToken = std::chrono::seconds(20);
    ms deviceId = std::chrono::seconds(12);
    ms resolveSession = std::chrono::seconds(55);
    ms saveParentSession = std::chrono::seconds(12);
    // Registration, password reset and the Google sign-in's cloud steps.
    ms createAccount = std::chrono::seconds(20);
    ms passwordReset = std::chrono::seconds(20);
    ms customTokenSignIn = std::chrono::seconds(20);
    // The restore.
    ms restoreWatchdog = std::chrono::seconds(18);
    ms clearSkipFlag = std::chrono::seconds(10);
    ms restoreAccountType = std::chrono::seconds(10);
    ms restoreGateway = std::chrono::seconds(18);
    ms readParentToken = std::chrono::seconds(10);
    ms appVersion = std::chrono::seconds(10);
};

// Everything the sign-in screen uses, built once by the composition root. Every entry is
// required except cloudAuth (null: the host has no cloud configuration).
struct AuthServices {
    // Also where the screen leads: the dashboards through the post-login navigation.
    std::shared_ptr<const PostLoginServices> postLogin;
    // A new coordinator (over the legacy providers' clients, the database and a token store).
    std::function<std::shared_ptr<api::AuthCoordinator>()> coordinator;
    std::function<std::shared_ptr<api::IdentityApi>()> identityApi;
    // A new bootstrap over new gateway clients, per use.
    std::function<std::shared_ptr<GatewaySessionBootstrap>()> bootstrap;
    std::shared_ptr<app::cloud::CloudAuth> cloudAuth;
    std::function<std::shared_ptr<SessionStorage>()> sessionStorage;
    std::function<std::shared_ptr<SessionNotifier>()> sessionNotifier;
    std::function<Preferences&()> preferences;
    // Removes the local rows of the given centres (the centre-switch clean-up).
    std::function<QCoro::Task<void>(QStringList centreIds)> purgeCentreCache;
    std::function<QCoro::Task<void>(int limit)> drainOutbox;
    std::function<QCoro::Task<void>()> registerDeviceToken;
    std::function<QCoro::Task<QString>()> deviceId;
    std::function<QCoro::Task<void>(bool)> setAffiliated;
    // The local sign-out of "Reset saved sign-in" (identity tokens included).
    std::function<QCoro::Task<void>()> clearSavedSignIn;
    std::function<bool()> sessionRejected;
    std::function<QCoro::Task<std::optional<QString>>()> currentGatewayToken;
    std::function<QCoro::Task<CachedSessionValidation>()> validateCachedSession;
    std::function<QCoro::Task<std::optional<QString>>()> readIdentityToken;
    std::function<QCoro::Task<void>(QString)> saveIdentityToken;
    // One browser sign-in with Google (a new attempt per call): the cloud custom token. `cancelled`
    // answers true once the screen that started it is gone.
    std::function<QCoro::Task<QString>(std::function<bool()> cancelled)> googleSignIn;
    // The application's version and build number joined with "+".
    std::function<QCoro::Task<QString>()> appVersion;
    // Where a failure of "Reset saved sign-in" goes (the application's error handler).
    std::function<void(std::exception_ptr)> reportError;
    AuthTimeouts timeouts;

    // Throws std::invalid_argument naming the first missing entry.
    void check() const;
};

// The sign-in screen's services in the screen context.
inline constexpr ui::ScreenServiceKey<AuthServices> kAuthServices{"auth"};

} // namespace tessaly::screens
