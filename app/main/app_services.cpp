#include "app/main/app_services.h"

#include "app/api/gateway_api_client.h"
#include "app/api/identity_api.h"
#include "app/main/app_nav.h"
#include "app/main/app_screens.h"
#include "app/main/session_link.h"
#include "app/providers/legacy_providers.h"
#include "app/screens/post_login/post_login_services.h"
#include "app/services/device/device_lifecycle_service.h"
#include "app/services/token_store.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/ui/navigator.h"

namespace tessaly::app {
namespace {

std::shared_ptr<providers::LegacyProviders> legacyProviders() {
    providers::LegacyProviders::Inputs in;
    in.apiBaseUrl = [] { return api::BackendConfig::current().legacyBaseUrl; };
    in.config = [] { return api::BackendConfig::current(); };
    in.links = [] { return api::SessionLinks::defaults(); };
    in.session = [] {
        SessionNotifier::Dependencies d;
        d.sessionRejected = [] { return SessionLink::instance().sessionRejected(); };
        auto device = [] {
            api::GatewayApiClient::Options o;
            o.config = api::BackendConfig::current();
            o.links = api::SessionLinks::defaults();
            return std::make_shared<api::DeviceLifecycleService>(
                std::make_shared<api::GatewayApiClient>(o));
        };
        d.activateDevice = [device]() -> QCoro::Task<void> { co_await device()->activate(); };
        d.deactivateDevice = [device]() -> QCoro::Task<void> { co_await device()->deactivate(); };
        d.clearAuthSession = [] { return LocalSessionCleanup::clearAuthSession(); };
        return d;
    };
    in.toLoginRoute = [] {
        if (Navigator* nav = appNavigatorKey().navigator())
            nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    };
    return std::make_shared<providers::LegacyProviders>(std::move(in));
}

std::shared_ptr<const screens::PostLoginServices> postLoginServices() {
    auto s = std::make_shared<screens::PostLoginServices>();
    s->identityApi = [] {
        api::IdentityClientOptions o;
        o.config = api::BackendConfig::current();
        o.tokens = std::make_shared<TokenStore>();
        o.gate = api::SessionLinks::defaults().gate;
        return std::make_shared<api::IdentityApi>(o);
    };
    s->nav.toPublicHome = [](QWidget* c) { AppNav::toPublicHome(c); };
    s->nav.toPublicLogin = [](QWidget* c, bool clear) { AppNav::toPublicLogin(c, clear); };
    s->nav.toParentDashboard = [](QWidget* c, bool card, std::optional<QString> franchise,
                                  bool clearStack) {
        ParentDashboardNav options;
        options.franchiseId = std::move(franchise);
        options.clearStack = clearStack;
        AppNav::toParentDashboard(c, card, options);
    };
    s->nav.toInstitutionDashboard = [](QWidget* c, QString id, QString name) {
        AppNav::toInstitutionDashboard(c, id, name);
    };
    s->fullSignOut = [] { return LocalSessionCleanup::clear(); };
    s->clearIdentityToken = []() -> QCoro::Task<void> {
        TokenStore store;
        co_await store.clearIdentityParentToken();
    };
    s->suppressAutoRestoreOnce = [] { return LocalSessionCleanup::suppressAutoRestoreOnce(); };
    s->confirmRejection = [](QString token) {
        return SessionLink::instance().confirmRejection(std::move(token));
    };
    s->sessionRejected = [] { return SessionLink::instance().sessionRejected(); };
    s->setAffiliated = [](bool on) { return session::AffiliationStore::setAffiliated(on); };
    s->check();
    return s;
}

} // namespace

std::shared_ptr<const AppServices> AppServices::standard() {
    auto services = std::make_shared<AppServices>();
    services->screens = appScreens();
    services->copy = appCopy();
    services->legacy = legacyProviders();
    services->postLogin = postLoginServices();
    // A confirmed expiry signs the legacy session state out as well.
    std::weak_ptr<providers::LegacyProviders> legacy = services->legacy;
    GatewaySessionLink::setLegacySessionInvalidator([legacy] {
        if (auto providers = legacy.lock())
            providers->sessionNotifier()->invalidateLocalState();
    });
    return services;
}

} // namespace tessaly::app
