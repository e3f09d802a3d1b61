#include "app/main/app_services.h"

#include "app/api/auth_coordinator.h"
#include "app/api/client_build_attribution.h"
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/api/identity_api.h"
#include "app/auth/desktop_google_sign_in.h"
#include "app/auth/gateway_bearer.h"
#include "app/cloud/cloud_auth_client.h"
#include "app/cloud/cloud_config.h"
#include "app/cloud/firestore_document_store.h"
#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/http/http_client.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/notifications/device_token_service.h"
#include "app/main/app_database.h"
#include "app/main/app_nav.h"
#include "app/main/app_screens.h"
#include "app/main/global_errors.h"
#include "app/main/session_link.h"
#include "app/providers/contract_providers.h"
#include "app/providers/legacy_providers.h"
#include "app/roster/centre_roster_repository.h"
#include "app/screens/account/account_services.h"
#include "app/screens/auth/auth_services.h"
#include "app/screens/not_built_page.h"
#include "app/screens/post_login/gateway_session_bootstrap.h"
#include "app/screens/post_login/post_login_screens.h"
#include "app/screens/post_login/post_login_services.h"
#include "app/services/device/device_id_service.h"
#include "app/services/device/device_lifecycle_service.h"
#include "app/services/token_store.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/scope_changes.h"
#include "app/session/session_auth.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/session/tenant/franchise_scope.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_operations.h"
#include "app/ui/navigator.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "plugins/plugin_names.h"

#include <QCoreApplication>

namespace tessaly::app {
namespace {

std::shared_ptr<providers::LegacyProviders> legacyProviders(const api::BackendConfig& backend,
                                                            const api::SessionLinks& links) {
    providers::LegacyProviders::Inputs in;
    in.apiBaseUrl = [backend] { return backend.legacyBaseUrl; };
    in.config = [backend] { return backend; };
    in.links = [links] { return links; };
    in.session = [backend, links] {
        SessionNotifier::Dependencies d;
        d.sessionRejected = [] { return SessionLink::instance().sessionRejected(); };
        auto device = [backend, links] {
            api::GatewayApiClient::Options o;
            o.config = backend;
            o.links = links;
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

std::shared_ptr<const screens::PostLoginServices>
postLoginServices(const api::BackendConfig& backend, const api::SessionLinks& links) {
    auto s = std::make_shared<screens::PostLoginServices>();
    s->identityApi = [backend, gate = links.gate] {
        api::IdentityClientOptions o;
        o.config = backend;
        o.tokens = std::make_shared<TokenStore>();
        o.gate = gate;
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

void buildCloud(AppServices& services, const engine::PluginRegistry& plugins) {
    const auto core = plugins.get(plugins::kCloudCore);
    const auto auth = plugins.get(plugins::kCloudAuth);
    if (!core || !core->config() || !auth || !auth->config())
        return; // the "not available" line is start-up's
    const auto store = plugins.get(plugins::kSecureStorage);
    if (!store) {
        debugLog(QStringLiteral("[cloud-auth] no secure store: the cloud sign-in is off"));
        return;
    }
    cloud::CloudAuthOptions options;
    options.config = *auth->config();
    options.secureStore = store;
    auto client = std::make_shared<cloud::CloudAuthClient>(std::move(options));
    services.cloudAuth = client;
    services.cloudCore = std::make_shared<cloud::CloudCore>(core, client);
    const auto documentPlugin = plugins.get(plugins::kCloudDocumentStore);
    if (documentPlugin && documentPlugin->config())
        services.documents =
            std::make_shared<cloud::FirestoreDocumentStore>(*documentPlugin->config(), client);
}

// The dashboard contract over the session's centre ids and the cloud clients start-up made.
std::shared_ptr<providers::ContractProviders> contractProviders(const AppServices& services) {
    providers::ContractProviders::Inputs in;
    in.config = [backend = services.backend] { return backend; };
    in.links = [links = services.links] { return links; };
    in.preferences = []() -> Preferences& { return Preferences::instance(); };
    in.aliases = [](const QString& id) { return session::resolveFranchiseAliasIds(id); };
    in.documents = [documents = services.documents] { return documents; };
    in.cloudReady = [core = services.cloudCore] { return core && core->isInitialised(); };
    return std::make_shared<providers::ContractProviders>(std::move(in));
}

// The outbox sends with the application API's bearer, to the affiliated centre or as a paired
// child, and tells the reward account store of learners whose account must be upgraded.
void connectOutbox(sync::NodeSyncService& outbox) {
    sync::NodeOutboxAccessOptions access;
    access.isAffiliated = [] { return session::AffiliationStore::isAffiliated(); };
    access.readCredential = []() -> QCoro::Task<QString> {
        TokenStore store;
        auto read = store.gatewayBearer(GatewayBearerRule::ApplicationApi);
        const QString credential = (co_await std::move(read)).value_or(QString()).trimmed();
        co_return credential;
    };
    access.isPlayerCredential = [](const QString& token) {
        return playerCredential(token).has_value();
    };
    outbox.setGatewayAccess(sync::nodeOutboxAccess(std::move(access)));
    outbox.setCredentialChangeCheck(
        [] { return SessionScopeChanges::credentialChangeInProgress(); });
    outbox.setRewardsUpgradeRecorder([](QString learner, QString syncScope) -> QCoro::Task<void> {
        const auto key = gamification::RewardAccountStore::scopeKeyFromSyncScope(syncScope);
        if (!key)
            throw gamification::RewardScopeError(gamification::RewardAccountStore::kScopeRequired);
        auto mark = gamification::RewardAccountStore::instance().markUpgradeRequired(learner, *key);
        co_await std::move(mark);
    });
    // The lesson reward recovery is not built yet; the outbox logs so after each drain.
}

// The centre roster follows the bound session and the cloud clients, and hears of every learner
// change the database makes.
void connectCentreRoster(AppServices& services) {
    roster::CentreRosterOptions options;
    options.database = &db::DBHelper::instance();
    options.documents = services.documents;
    const std::shared_ptr<cloud::CloudCore> core = services.cloudCore;
    options.cloudInitialised = [core] { return core && core->isInitialised(); };
    options.cloudUserId = [core] { return core ? core->currentUserId() : QString(); };
    options.session = []() -> std::optional<AppSession> {
        if (SessionManager* manager = SessionRuntime::manager())
            return manager->session();
        return std::nullopt;
    };
    options.deviceId = [] { return api::DeviceIdService::getDeviceId(); };
    options.preferences = []() -> Preferences& { return Preferences::instance(); };
    services.roster = std::make_shared<roster::CentreRosterRepository>(std::move(options));
    db::DBHelper::instance().setLearnerRosterHook(services.roster->learnerHook());
}

// The clients and stores a gateway session bootstrap is made from.
struct BootstrapParts {
    api::BackendConfig backend;
    api::SessionLinks links;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
};

std::shared_ptr<screens::GatewaySessionBootstrap> gatewayBootstrap(const BootstrapParts& parts);

// The error screen's retry: a fresh bootstrap from the application's navigator.
QCoro::Task<void> retryBootstrap(BootstrapParts parts) {
    auto bootstrap = gatewayBootstrap(parts);
    auto run = bootstrap->bootstrapAndRoute(QPointer<QWidget>(appNavigatorKey().context()));
    co_await std::move(run);
}

std::shared_ptr<screens::GatewaySessionBootstrap> gatewayBootstrap(const BootstrapParts& parts) {
    screens::GatewaySessionBootstrap::Dependencies d;
    api::GatewayClient::Options gateway;
    gateway.config = parts.backend;
    gateway.links = parts.links;
    d.gateway = std::make_shared<api::GatewayClient>(gateway);
    api::GatewayApiClient::Options gatewayApi;
    gatewayApi.config = gateway.config;
    gatewayApi.links = gateway.links;
    d.gatewayApi = std::make_shared<api::GatewayApiClient>(gatewayApi);
    d.tokens = std::make_shared<TokenStore>();
    d.storage = std::make_shared<SessionStorage>();
    d.tenants = &session::ActiveTenantStore::instance();
    d.isAffiliated = [] { return session::AffiliationStore::isAffiliated(); };
    d.services = parts.postLogin;
    d.sessionManager = [] { return screens::GatewaySessionBootstrap::runtimeSessionManager(); };
    d.retry = [parts] {
        auto retry = retryBootstrap(parts);
        Q_UNUSED(retry); // runs on by itself
    };
    return std::make_shared<screens::GatewaySessionBootstrap>(std::move(d));
}

QCoro::Task<std::optional<QString>> readIdentityToken() {
    api::IdentityAuthStore store(std::make_shared<TokenStore>());
    auto read = store.readToken();
    const std::optional<QString> token = co_await std::move(read);
    co_return token;
}

QCoro::Task<void> saveIdentityToken(QString token) {
    api::IdentityAuthStore store(std::make_shared<TokenStore>());
    auto save = store.saveToken(std::move(token));
    co_await std::move(save);
}

QCoro::Task<QString> buildVersionText() {
    const api::AppVersionInfo info = api::ClientBuildAttribution::buildVersion();
    const QString text = info.version + u'+' + info.buildNumber;
    co_return text;
}

QCoro::Task<void> purgeCentres(db::DBHelper* database, QStringList ids) {
    auto purge = database->purgeFranchiseScopedCache(std::move(ids));
    co_await std::move(purge);
}

void pushNotBuilt(QWidget* context, const QString& screen, bool asOnlyPage) {
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    auto page = [screen] { return new screens::NotBuiltPage({}, screen); };
    if (asOnlyPage)
        nav->pushAndRemoveAll(page, screen);
    else
        nav->push(page, screen);
}

// One browser sign-in with Google over a plain client of its own (no bearer, no device stamp).
QCoro::Task<QString> desktopGoogleSignIn(api::BackendConfig backend,
                                         std::function<bool(const QUrl&)> openUrl,
                                         std::function<bool()> cancelled) {
    DesktopGoogleSignIn::Options options;
    options.endpoint = backend.gatewayApiBase() + QStringLiteral("/app/desktop-auth");
    DesktopGoogleSignIn::BrowserOpener open = [openUrl](const QUrl& url) {
        if (openUrl)
            return openUrl(url);
        debugLog(QStringLiteral("[google-sign-in] the url_launcher plug-in is not built"));
        return false;
    };
    DesktopGoogleSignIn::Delay wait = [](std::chrono::milliseconds d) { return async::delay(d); };
    auto signIn = std::make_shared<DesktopGoogleSignIn>(
        std::make_unique<http::HttpClient>(http::BaseOptions{}), std::move(open), std::move(wait),
        std::move(options));
    auto attempt = signIn->signIn(std::move(cancelled));
    QString token = co_await std::move(attempt);
    co_return token;
}

} // namespace

std::shared_ptr<const screens::LearnerScreenServices>
learnerScreenServices(const api::BackendConfig& backend, const api::SessionLinks& links) {
    auto s = std::make_shared<screens::LearnerScreenServices>();
    s->database = []() -> db::DBHelper& { return db::DBHelper::instance(); };
    s->outbox = []() -> sync::NodeSyncService& { return sync::NodeSyncService::instance(); };
    s->gateway = [backend, links] {
        api::GatewayApiClient::Options o;
        o.config = backend;
        o.links = links;
        return std::make_shared<api::GatewayApiClient>(o);
    };
    s->syncScope = [] { return currentSyncScope(); };
    s->learnerChanged = [](const QString& slug) {
        gamification::ProgressChanges::instance().notify(slug);
    };
    s->check();
    return s;
}

std::shared_ptr<screens::AuthServices> authServices(AuthServiceParts parts) {
    if (!parts.legacy || !parts.postLogin || !parts.database)
        throw std::invalid_argument("the sign-in services need the legacy providers, the "
                                    "post-login services and a database");
    auto s = std::make_shared<screens::AuthServices>();
    const auto legacy = parts.legacy;
    const auto postLogin = parts.postLogin;
    db::DBHelper* database = parts.database;
    s->postLogin = postLogin;
    s->nav.toInstitutionDashboard = [](QWidget* c, QString id, QString name) {
        AppNav::toInstitutionDashboard(c, id, name);
    };
    s->nav.toParentDashboard = [](QWidget* c, bool card, std::optional<QString> franchise) {
        ParentDashboardNav options;
        options.franchiseId = std::move(franchise);
        options.replace = true;
        AppNav::toParentDashboard(c, card, options);
    };
    s->nav.toPlayerMode = [](QWidget* c) {
        pushNotBuilt(c, QStringLiteral("PlayerModeScreen"), true);
    };
    s->nav.toPlayerPairing = [](QWidget* c) {
        pushNotBuilt(c, QStringLiteral("PlayerPairingScreen"), false);
    };
    s->nav.toPostLoginRouter = [postLogin](QWidget* c, QString token) {
        if (Navigator* nav = Navigator::of(c))
            nav->pushAndRemoveAll(
                [token, postLogin] { return new screens::PostLoginRouter(token, postLogin); },
                QStringLiteral("PostLoginRouter"));
    };
    s->coordinator = [legacy, database, backend = parts.backend] {
        api::AuthCoordinator::Options o;
        o.config = backend;
        // The coordinator is made per sign-in; the process-wide store outlives it.
        std::shared_ptr<Preferences> prefs(&Preferences::instance(), [](Preferences*) {});
        return std::make_shared<api::AuthCoordinator>(legacy->authApi(), legacy->studentsApi(),
                                                      *database, legacy->tokenStore(), prefs, o);
    };
    s->identityApi = postLogin->identityApi;
    s->bootstrap = [bootstrap = BootstrapParts{parts.backend, parts.links, postLogin}] {
        return gatewayBootstrap(bootstrap);
    };
    s->cloudAuth = parts.cloudAuth;
    s->sessionStorage = [] { return std::make_shared<SessionStorage>(); };
    s->sessionNotifier = [legacy] { return legacy->sessionNotifier(); };
    s->preferences = []() -> Preferences& { return Preferences::instance(); };
    s->purgeCentreCache = [database](QStringList ids) { return purgeCentres(database, ids); };
    s->drainOutbox = [](int limit) {
        return sync::NodeSyncService::instance().drainPending(limit);
    };
    s->registerDeviceToken = [] { return DeviceTokenService::instance().registerAfterLogin(); };
    s->deviceId = [] { return api::DeviceIdService::getDeviceId(); };
    s->setAffiliated = postLogin->setAffiliated;
    s->clearSavedSignIn = [] { return LocalSessionCleanup::clearAuthSession(); };
    s->sessionRejected = [] { return SessionLink::instance().sessionRejected(); };
    s->currentGatewayToken = [] { return TessalySessionAuth::currentToken(); };
    s->validateCachedSession = [] {
        return TessalySessionAuth::instance().validateCachedSession();
    };
    s->readIdentityToken = [] { return readIdentityToken(); };
    s->saveIdentityToken = [](QString token) { return saveIdentityToken(std::move(token)); };
    s->googleSignIn = [backend = parts.backend,
                       openUrl = parts.openUrl](std::function<bool()> cancelled) {
        return desktopGoogleSignIn(backend, openUrl, std::move(cancelled));
    };
    s->appVersion = [] { return buildVersionText(); };
    s->reportError = [](std::exception_ptr error) { reportUnhandledError(error); };
    s->check();
    return s;
}

std::shared_ptr<const screens::DesktopUpdatesServices>
desktopUpdatesServices(const engine::Messenger* messenger) {
    auto s = std::make_shared<screens::DesktopUpdatesServices>();
    s->productVersion = []() -> QCoro::Task<QString> {
        // The host's own version where it set one, else the build's.
        QString text = QCoreApplication::applicationVersion();
        if (text.isEmpty()) {
            const auto build = api::ClientBuildAttribution::buildVersion();
            text = build.version + QLatin1Char('+') + build.buildNumber;
        }
        co_return text;
    };
    s->callUpdates = [messenger](const QString& method) {
        if (!messenger)
            return QtFuture::makeReadyFuture(engine::MethodReply::notImplemented());
        return messenger->invoke(QStringLiteral("tessaly/desktop-updates"), method);
    };
    s->check();
    return s;
}

std::shared_ptr<const AppServices> AppServices::standard(const engine::PluginRegistry* plugins,
                                                         const engine::Messenger* messenger) {
    // Before anything can store a token or send a request, or open the database.
    ValidityGateLink::install();
    db::DBHelper::setUpInstance(applicationDatabaseOptions());
    auto services = std::make_shared<AppServices>();
    services->backend = api::BackendConfig::current();
    services->links = api::SessionLinks::application(std::make_shared<ValidityGateLink>());
    services->copy = appCopy();
    if (plugins)
        buildCloud(*services, *plugins);
    connectOutbox(sync::NodeSyncService::instance());
    connectCentreRoster(*services);
    services->legacy = legacyProviders(services->backend, services->links);
    services->postLogin = postLoginServices(services->backend, services->links);
    services->contract = contractProviders(*services);
    services->learners = learnerScreenServices(services->backend, services->links);
    services->desktopUpdates = desktopUpdatesServices(messenger);
    AuthServiceParts authParts{services->legacy,          services->postLogin, services->cloudAuth,
                               &db::DBHelper::instance(), services->backend,   services->links};
    if (const auto launcher = plugins ? plugins->get(plugins::kUrlLauncher) : nullptr)
        authParts.openUrl = [launcher](const QUrl& url) { return launcher->openUrl(url); };
    services->auth = authServices(std::move(authParts));
    // The screens last: some registrations take the services above.
    services->screens = appScreens(*services);
    // A confirmed expiry signs the legacy session state out as well.
    std::weak_ptr<providers::LegacyProviders> legacy = services->legacy;
    GatewaySessionLink::setLegacySessionInvalidator([legacy] {
        if (auto providers = legacy.lock())
            providers->sessionNotifier()->invalidateLocalState();
    });
    return services;
}

} // namespace tessaly::app
