#pragma once

#include "app/api/backend_config.h"
#include "app/session/local_session_cleanup.h"
#include "app/widgets/content_pack.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {
class ParentCloudSession;
}

namespace tessaly::app {

namespace cloud {
class CloudAuth;
}

// The JWT authentication module as start-up drives it (JwtAuthStartup); tests drive a fake.
class AuthStartupLink : public QObject {
    Q_OBJECT
public:
    // The authentication configuration (issuer from the gateway base URL, audience, skew).
    virtual void buildConfig() = 0;
    // The client on the legacy base URL, token storage, refresh client, controller, interceptor.
    virtual void buildModule() = 0;
    virtual QCoro::Task<void> initFromStorage() = 0;
    virtual QCoro::Task<void> clearStorage() = 0;
    virtual bool isAuthenticated() const = 0;
    virtual bool isLoading() const = 0;
    // Signs the built module's pair out; nothing before the module is built.
    virtual QCoro::Task<void> signOut() = 0;

Q_SIGNALS:
    // Every change notification of the controller.
    void changed();
};

// What start-up needs of the centre affiliation and the identity service.
class IdentityStartupLink {
public:
    virtual ~IdentityStartupLink() = default;
    virtual QCoro::Task<bool> isAffiliated() = 0;
    // Its answer is not used; it never fails.
    virtual QCoro::Task<void> healthCheck() = 0;
};

// The affiliation flag and the identity service's health endpoint of this build.
class IdentityStartup : public IdentityStartupLink {
public:
    explicit IdentityStartup(api::BackendConfig backend);
    QCoro::Task<bool> isAffiliated() override;
    QCoro::Task<void> healthCheck() override;

private:
    api::BackendConfig backend_;
};

// The steps of start-up that belong to other parts of the application.
struct StartupServices {
    // Kid Mode's guard of a shared phone; a failure shows the protected screen.
    std::function<QCoro::Task<void>()> isolateSharedPhone;
    std::function<QCoro::Task<void>()> initialiseMediaPlayer;
    std::function<void()> initialiseSqlite;
    std::function<QCoro::Task<std::optional<arcade::ContentPackBinding>>()> contentPackBinding;
    std::function<void()> startArcadeCloud;
    std::function<void()> startPushTokens;

    // The application's own: Kid Mode, libmpv, QtSql, the arcade's hook and services.
    static StartupServices standard();
};

// Kid Mode's guard of a shared phone over the parent's cloud session.
std::function<QCoro::Task<void>()>
isolateSharedPhoneWith(std::shared_ptr<family::ParentCloudSession> parentCloud);

// Connects the cloud sign-in (null when no cloud is configured) to Kid Mode's guard of a shared
// phone.
void connectCloudSignIn(StartupServices& startup, std::shared_ptr<cloud::CloudAuth> cloudAuth);

// The local sign-out's steps owned by other parts, which the entry point hands to
// LocalSessionCleanup once: the cloud sign-in (null when no cloud is configured), the JWT module
// start-up builds (null or gone: nothing to sign out), the active tenant and the
// affiliation.
LocalSessionCleanup::Collaborators sessionCleanupSteps(std::shared_ptr<cloud::CloudAuth> cloudAuth,
                                                       AuthStartupLink* jwt);

} // namespace tessaly::app
