#include "app/screens/sign_in/gateway_session_bootstrap.h"

#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/api/device_lifecycle_service.h"
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/auth/gateway_bearer.h"
#include "app/auth/jwt_utils.h"
#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/screens/sign_in/post_login_screens.h"
#include "app/session/post_login.h"
#include "app/session/session_manager.h"
#include "app/session/session_notifier.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/ui/navigator.h"

#include <stdexcept>

namespace tessaly::screens {
namespace {

QString log(const QString& line) {
    debugLog(QStringLiteral("[post-login] ") + line);
    return line;
}

QCoro::Task<void> deviceStep(std::shared_ptr<api::GatewayApiClient> client, bool heartbeat,
                             std::chrono::milliseconds limit) {
    try {
        api::DeviceLifecycleService device(client);
        auto call = heartbeat ? device.heartbeat() : device.activate();
        const std::optional<QString> skipped =
            co_await async::withTimeout(std::move(call), limit, QStringLiteral("device"));
        const QString step =
            heartbeat ? QStringLiteral("device heartbeat ") : QStringLiteral("device activate ");
        log(skipped ? QString(step + QStringLiteral("skipped: ") + *skipped)
                    : QString(step + QStringLiteral("sent")));
    } catch (...) {
        log((heartbeat ? QStringLiteral("device heartbeat skipped: ")
                       : QStringLiteral("device activate skipped: ")) +
            logErrorText(std::current_exception()));
    }
}

QString jsonTextAt(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return QString();
    return it->is_string() ? json::toQString(*it) : QString::fromUtf8(json::dump(*it));
}

QString errorType(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLatin1(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

GatewaySessionBootstrap::GatewaySessionBootstrap(Dependencies deps) : deps_(std::move(deps)) {
    if (!deps_.gateway || !deps_.gatewayApi || !deps_.tokens || !deps_.storage || !deps_.tenants ||
        !deps_.isAffiliated || !deps_.services || !deps_.sessionManager)
        throw std::invalid_argument("GatewaySessionBootstrap needs every dependency");
    deps_.services->check();
}

QCoro::Task<bool> GatewaySessionBootstrap::tokenUnchanged(std::optional<QString> token) {
    // The credential in use: a centre sign-in keeps its gateway token as the node token.
    auto read = deps_.tokens->gatewayBearer(GatewayBearerRule::InUse);
    const std::optional<QString> now = co_await std::move(read);
    co_return token&& now&&* now == *token;
}

QCoro::Task<Json> GatewaySessionBootstrap::safeGetProfile(std::optional<QString> token) {
    bool firebase = false;
    try {
        if (token)
            firebase = jsonTextAt(JwtUtils::decodePayload(*token), "loginMode") == u"firebase";
    } catch (...) {
        firebase = false;
    }
    try {
        auto call = deps_.gateway->getProfile();
        Json profile = co_await async::withTimeout(std::move(call), deps_.profileTimeout,
                                                   QStringLiteral("profile"));
        log(QStringLiteral("profile loaded"));
        co_return profile;
    } catch (...) {
        if (firebase)
            throw;
        log(QStringLiteral("profile load skipped: ") + errorType(std::current_exception()));
    }
    co_return Json::object();
}

QCoro::Task<std::optional<AppSession>>
GatewaySessionBootstrap::bootstrapAndRoute(QPointer<QWidget> context) {
    log(QStringLiteral("bootstrap requested"));
    auto makeManager = deps_.sessionManager();
    std::shared_ptr<SessionManager> manager = co_await std::move(makeManager);
    auto readBearer = deps_.tokens->gatewayBearer(GatewayBearerRule::InUse);
    const std::optional<QString> token = co_await std::move(readBearer);

    std::exception_ptr failure;
    try {
        co_await deviceStep(deps_.gatewayApi, false, deps_.deviceTimeout);
        auto call = deps_.gatewayApi->getMap(QStringLiteral("/app/bootstrap"));
        const Json body = co_await async::withTimeout(std::move(call), deps_.bootstrapTimeout,
                                                      QStringLiteral("bootstrap"));
        const AppBootstrap bootstrap = AppBootstrap::fromJson(body);
        const Json profile = co_await safeGetProfile(token);
        auto beforeTenant = tokenUnchanged(token);
        if (!(co_await std::move(beforeTenant)))
            co_return std::nullopt;
        try {
            if (!profile.empty()) {
                auto apply = deps_.tenants->applyProfile(profile);
                co_await std::move(apply);
            } else {
                auto refresh = deps_.tenants->refreshFromMe(*deps_.gateway);
                co_await std::move(refresh);
            }
        } catch (...) {
            log(QStringLiteral("active tenant refresh skipped: ") +
                logErrorText(std::current_exception()));
        }
        const AppSession session = post_login::mapMeToSession(profile, bootstrap);
        const auto config = post_login::mapTenantConfig(profile);
        auto beforeApply = tokenUnchanged(token);
        if (!(co_await std::move(beforeApply)))
            co_return std::nullopt;
        if (jsonTextAt(profile, "loginMode") == u"firebase")
            co_await persistFirebaseProfile(profile, *token);
        manager->applyGatewaySession(session, config);
        async::detach(QStringLiteral("post-login"),
                      deviceStep(deps_.gatewayApi, true, deps_.deviceTimeout));
        const AppSession current = manager->session();
        if (!context)
            co_return current;
        route(context, current);
        co_return current;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return co_await fail(failure, context, token, manager);
}

QCoro::Task<std::optional<AppSession>>
GatewaySessionBootstrap::fail(std::exception_ptr error, QPointer<QWidget> context,
                              std::optional<QString> token,
                              std::shared_ptr<SessionManager> manager) {
    StartupFailureKind kind = StartupRecovery::classify(error);
    debugLog(QStringLiteral("STARTUP ERROR type=") + toString(kind) + u' ' + errorType(error) +
             QStringLiteral(": ") + logErrorText(error));
    if (!context)
        co_return std::nullopt;
    if (kind == StartupFailureKind::authentication) {
        if (deps_.services->sessionRejected())
            co_return std::nullopt;
        auto beforeConfirm = tokenUnchanged(token);
        if (!(co_await std::move(beforeConfirm)))
            co_return std::nullopt;
        co_await deps_.services->confirmRejection(*token);
        if (deps_.services->sessionRejected())
            co_return std::nullopt;
        auto afterConfirm = tokenUnchanged(token);
        if (!(co_await std::move(afterConfirm)) || !context)
            co_return std::nullopt;
        kind = StartupFailureKind::network;
    }
    if (kind == StartupFailureKind::network) {
        const AppSession previous = manager->session();
        const QString key =
            post_login::firstNonEmpty({previous.centreId(), previous.activeTenantId(),
                                       previous.tenantIds().isEmpty()
                                           ? std::nullopt
                                           : std::optional<QString>(previous.tenantIds().first())});
        if (previous.isAuthenticated() && !key.isEmpty()) {
            debugLog(QStringLiteral("STARTUP: server unavailable; opening the offline session for "
                                    "centre ") +
                     key);
            co_await routeOffline(context, previous);
            co_return previous;
        }
    }
    const QString message = kind == StartupFailureKind::network
                                ? StartupRecovery::networkMessage(error)
                                : PostLoginErrorScreen::kFatalMessage;
    if (auto* nav = app::Navigator::of(context)) {
        auto retry = deps_.retry ? deps_.retry : [] {
            log(QStringLiteral("retry is not wired to a fresh bootstrap"));
        };
        QVariantMap options{{QStringLiteral("message"), message}};
        ui::putScreenArgument(options, kPostLoginRetry, std::move(retry));
        nav->pushScreenAndRemoveAll(QStringLiteral("PostLoginErrorScreen"), std::move(options));
    }
    co_return std::nullopt;
}

void GatewaySessionBootstrap::route(QWidget* context, const AppSession& session) {
    routeAfterAuth(context, session, deps_.services->nav);
}

void routeAfterAuth(QWidget* context, const AppSession& session, const PostLoginNav& nav) {
    const post_login::Destination d = post_login::routeTarget(session);
    switch (d.kind) {
    case post_login::Destination::Kind::institutionDashboard:
        log(QStringLiteral("route: /institutionDashboard centre=") + d.franchiseId);
        nav.toInstitutionDashboard(context, d.franchiseId, d.franchiseName);
        break;
    case post_login::Destination::Kind::parentDashboard:
        log(QStringLiteral("route: /parentDashboard"));
        nav.toParentDashboard(context, d.showAffiliationCard, d.parentFranchiseId, false);
        break;
    case post_login::Destination::Kind::publicHome:
        log(QStringLiteral("route: /apiLogin"));
        nav.toPublicHome(context);
        break;
    }
}

QCoro::Task<void> GatewaySessionBootstrap::routeOffline(QWidget* context, AppSession session) {
    QPointer<QWidget> guard(context);
    auto hydrate = deps_.tenants->ensureHydrated();
    co_await std::move(hydrate);
    if (!guard)
        co_return;
    const post_login::Destination d =
        post_login::offlineTarget(session, deps_.tenants->current(), deps_.isAffiliated());
    const PostLoginNav& nav = deps_.services->nav;
    switch (d.kind) {
    case post_login::Destination::Kind::institutionDashboard:
        log(QStringLiteral("offline route: /institutionDashboard centre=") + d.franchiseId);
        nav.toInstitutionDashboard(guard, d.franchiseId, d.franchiseName);
        break;
    case post_login::Destination::Kind::parentDashboard:
        log(QStringLiteral("offline route: /parentDashboard"));
        nav.toParentDashboard(guard, d.showAffiliationCard, d.parentFranchiseId.value_or(QString()),
                              false);
        break;
    case post_login::Destination::Kind::publicHome:
        log(QStringLiteral("offline route: /apiLogin"));
        nav.toPublicHome(guard);
        break;
    }
}

QCoro::Task<void> GatewaySessionBootstrap::persistFirebaseProfile(Json profile, QString token) {
    const QString uid = jsonTextAt(profile, "uid");
    const bool unchanged = co_await tokenUnchanged(token);
    if (jsonTextAt(profile, "loginMode") != u"firebase" || uid.isEmpty() || !unchanged)
        throw api::StateError(QStringLiteral("Account changed before profile persistence."));
    api::AuthSession s;
    s.token = token;
    s.role = profile.contains("role") && !profile["role"].is_null() ? jsonTextAt(profile, "role")
                                                                    : QStringLiteral("parent");
    s.franchiseSlug = jsonTextAt(profile, "centreId");
    s.userSlug = uid;
    s.franchiseName = jsonTextAt(profile, "centreName");
    s.displayName = jsonTextAt(profile, "displayName");
    const QString guardian = jsonTextAt(profile, "guardianId");
    s.guardianId =
        profile.contains("guardianId") && !profile["guardianId"].is_null() ? guardian : uid;
    if (profile.contains("studentSlugs") && profile["studentSlugs"].is_array())
        for (const Json& slug : profile["studentSlugs"])
            s.studentSlugs << (slug.is_string() ? json::toQString(slug)
                                                : QString::fromUtf8(json::dump(slug)));
    s.linkedStudents = Json::array();
    if (profile.contains("linkedStudents") && profile["linkedStudents"].is_array())
        for (const Json& item : profile["linkedStudents"])
            if (item.is_object())
                s.linkedStudents.push_back(item);
    auto storage = deps_.storage;
    co_await storage->write(s);
}

} // namespace tessaly::screens
