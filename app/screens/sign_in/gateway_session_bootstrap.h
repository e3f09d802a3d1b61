#pragma once

#include "app/features/sign_in/post_login_services.h"
#include "app/session/app_session.h"
#include "app/session/tenant/active_tenant_store.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class SessionManager;
class SessionStorage;
class TokenStore;
namespace api {
class GatewayApiClient;
class GatewayClient;
} // namespace api
} // namespace tessaly

namespace tessaly::screens {

// Opens the first screen of a signed-in session: the centre's dashboard for staff with an
// active tenant, the parent dashboard for parents, else the sign-in route.
void routeAfterAuth(QWidget* context, const AppSession& session, const PostLoginNav& nav);

// Turns the stored gateway token into the signed-in session and opens the first screen; a
// network failure reopens the previous session offline, other failures show the error screen.
class GatewaySessionBootstrap {
public:
    struct Dependencies {
        std::shared_ptr<api::GatewayClient> gateway;       // required
        std::shared_ptr<api::GatewayApiClient> gatewayApi; // required
        std::shared_ptr<TokenStore> tokens;                // required
        std::shared_ptr<SessionStorage> storage;           // required
        session::ActiveTenantStore* tenants = nullptr;     // required
        std::function<bool()> isAffiliated;                // required
        std::shared_ptr<const PostLoginServices> services; // required
        // The manager bound to the session runtime; made, initialised and bound when none is.
        std::function<QCoro::Task<std::shared_ptr<SessionManager>>()> sessionManager;
        // The retry of the error screen runs a fresh bootstrap here.
        std::function<void()> retry;
        std::chrono::milliseconds deviceTimeout = std::chrono::seconds(8);
        std::chrono::milliseconds bootstrapTimeout = std::chrono::seconds(12);
        std::chrono::milliseconds profileTimeout = std::chrono::seconds(8);
    };

    explicit GatewaySessionBootstrap(Dependencies deps);

    QCoro::Task<std::optional<AppSession>> bootstrapAndRoute(QPointer<QWidget> context);
    QCoro::Task<void> persistFirebaseProfile(Json profile, QString token);

private:
    QCoro::Task<Json> safeGetProfile(std::optional<QString> token);
    QCoro::Task<bool> tokenUnchanged(std::optional<QString> token);
    QCoro::Task<std::optional<AppSession>> fail(std::exception_ptr error, QPointer<QWidget> context,
                                                std::optional<QString> token,
                                                std::shared_ptr<SessionManager> manager);
    void route(QWidget* context, const AppSession& session);
    QCoro::Task<void> routeOffline(QWidget* context, AppSession session);

    Dependencies deps_;
};

} // namespace tessaly::screens
