/*
 * Assembles the application's services once per run and hands them out as one shared AppServices.
 * AppServices::standard() fixes the order: the credential gate, the database, the backend
 * addresses and session links, the cloud clients, and then the services that copy pointers to
 * these. The builder functions mostly fill structs of closures, which capture shared pointers and
 * plain values by copy and ask the process-wide objects (database, preferences, outbox, tenant
 * store, session runtime) when they are called. A null cloud client, plug-in registry or messenger
 * is accepted and switches the matching feature off or to a fallback. The session manager is bound
 * separately by runtimeSessionManager(), so closures that read the session must cope with there
 * being none yet.
 */
#include "app/main/app_services.h"

#include "app/api/auth_coordinator.h"
#include "app/api/desktop_google_sign_in.h"
#include "app/api/device_lifecycle_service.h"
#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/api/identity_api.h"
#include "app/api/node_backend_api.h"
#include "app/api/outbox_operations.h"
#include "app/app_database/app_database.h"
#include "app/auth/gateway_bearer.h"
#include "app/auth/token_store.h"
#include "app/cloud/cloud_auth_client.h"
#include "app/cloud/cloud_config.h"
#include "app/cloud/firestore_document_store.h"
#include "app/config/gateway_config.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/http/http_client.h"
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/core/platform/reveal_file.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/account/account_services.h"
#include "app/features/affiliated/institution_dashboard/services/centre_dashboard_services.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_repository.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_rewards.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_services.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards/lesson_reward_coordinator.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/invoices/parent_invoice_repository.h"
#include "app/features/onboarding/registration_services.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/hub/play_hub_services.h"
#include "app/features/play/student_presence.h"
#include "app/features/public/parent_data_services.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_tables.h"
#include "app/features/sign_in/auth_services.h"
#include "app/features/sign_in/post_login_services.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_cloud_migration_service.h"
#include "app/features/student_sync/student_cloud_scope.h"
#include "app/features/student_sync/student_report_card_sync_repository.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/features/student_sync/student_settings_service.h"
#include "app/features/student_sync/student_store.h"
#include "app/main/app_nav.h"
#include "app/main/app_screens.h"
#include "app/main/evaluation_send_services.h"
#include "app/main/global_errors.h"
#include "app/main/saved_evaluation_services.h"
#include "app/onboarding/registration_screens.h"
#include "app/providers/contract_providers.h"
#include "app/providers/legacy_providers.h"
#include "app/repositories/centre_repositories.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/roster/centre_roster_repository.h"
#include "app/roster/roster_tables.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/screens/sign_in/post_login_screens.h"
#include "app/services/client_build_attribution.h"
#include "app/services/device/device_id_service.h"
#include "app/services/device_token_service.h"
#include "app/services/scope_changes.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/session/session_link.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/session/tenant/franchise_scope.h"
#include "app/sync/node_sync_service.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/player_portrait.h"
#include "app/widgets/video_assets.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "plugins/plugin_names.h"
#include "plugins/share.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

namespace tessaly::app {
namespace {

// Constructs just the provider object; its inputs are closures run later. The closures hold copies
// of backend and links, because both parameters are references that may be gone by the time an
// input is called.
std::shared_ptr<providers::LegacyProviders> legacyProviders(const api::BackendConfig& backend,
                                                            const api::SessionLinks& links) {
    providers::LegacyProviders::Inputs in;
    in.apiBaseUrl = [backend] { return backend.legacyBaseUrl; };
    in.config = [backend] { return backend; };
    in.links = [links] { return links; };
    in.session = [backend, links] {
        SessionNotifier::Dependencies d;
        d.sessionRejected = [] { return SessionLink::instance().sessionRejected(); };
        // Builds a gateway client and lifecycle service anew on each call, so activating and
        // deactivating a device share no client. Nothing is created until one of the two closures
        // below runs.
        auto device = [backend, links] {
            api::GatewayApiClient::Options o;
            o.config = backend;
            o.links = links;
            return std::make_shared<api::DeviceLifecycleService>(
                std::make_shared<api::GatewayApiClient>(o));
        };
        // The temporary pointer returned by device() lives until the whole co_await expression
        // ends, which keeps the service alive while its own activate() is suspended. The same
        // holds for the deactivation below.
        d.activateDevice = [device]() -> QCoro::Task<void> { co_await device()->activate(); };
        d.deactivateDevice = [device]() -> QCoro::Task<void> { co_await device()->deactivate(); };
        d.clearAuthSession = [] { return LocalSessionCleanup::clearAuthSession(); };
        return d;
    };
    // The navigator is looked up at call time. With no navigator on the key the call does nothing;
    // otherwise the login route replaces the whole page stack, so going back cannot reach a
    // signed-in page.
    in.toLoginRoute = [] {
        if (Navigator* nav = appNavigatorKey().navigator())
            nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    };
    in.database = []() -> db::DBHelper& { return db::DBHelper::instance(); };
    return std::make_shared<providers::LegacyProviders>(std::move(in));
}

// Gives the screens after sign-in their navigation, sign-out and identity calls as replaceable
// functions. authServices() later reuses identityApi and setAffiliated from this result, so a
// change to either also changes the sign-in screens.
std::shared_ptr<const screens::PostLoginServices>
postLoginServices(const api::BackendConfig& backend, const api::SessionLinks& links) {
    auto s = std::make_shared<screens::PostLoginServices>();
    // One override read for the run, shared by every identity client.
    auto host = std::make_shared<api::IdentityHostStore>(
        []() -> Preferences& { return Preferences::instance(); });
    // A new identity client and token store are made per call, while the gate and the host store
    // are shared through the capture. Making the host store inside this closure would give each
    // client its own override state.
    s->identityApi = [backend, gate = links.gate, host] {
        api::IdentityClientOptions o;
        o.config = backend;
        o.tokens = std::make_shared<TokenStore>();
        o.gate = gate;
        o.host = host;
        return std::make_shared<api::IdentityApi>(o);
    };
    s->nav.toPublicHome = [](QWidget* c) { AppNav::toPublicHome(c); };
    s->nav.toPublicLogin = [](QWidget* c, bool clear) { AppNav::toPublicLogin(c, clear); };
    // Two of the arguments travel in the options struct and the card flag travels on its own. An
    // absent franchise is passed on as an empty optional, not as an empty string.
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
    // The store is a local of the coroutine, so it stays in the coroutine's frame until the
    // clearing has finished. A plain lambda returning the store's task would destroy the store
    // first.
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
    // Runs after the last slot is filled. A slot added to this function has to be assigned above
    // this line to be set when check() looks.
    s->check();
    return s;
}

// Fills cloudAuth, cloudCore and documents, in that order, as far as the host's plug-ins allow. An
// early return leaves all three null, and the closures built later test the core pointer before
// using it. Must run before any builder that copies these pointers, since a copy taken earlier
// would stay null.
void buildCloud(AppServices& services, const engine::PluginRegistry& plugins) {
    const auto core = plugins.get(plugins::kCloudCore);
    const auto auth = plugins.get(plugins::kCloudAuth);
    // A plug-in that is present but carries no configuration counts the same as an absent one.
    // Both the core and the sign-in plug-in have to pass, because cloudCore is built from the two
    // together.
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
    // One client is shared by cloudAuth, cloudCore and the document store, so all three work with
    // the same cloud sign-in state.
    auto client = std::make_shared<cloud::CloudAuthClient>(std::move(options));
    services.cloudAuth = client;
    services.cloudCore = std::make_shared<cloud::CloudCore>(core, client);
    // Document storage is optional: without it the cloud sign-in and core stay in place and
    // documents is null. Code that needs documents must therefore test that pointer itself and not
    // infer it from an initialised core.
    const auto documentPlugin = plugins.get(plugins::kCloudDocumentStore);
    if (documentPlugin && documentPlugin->config())
        services.documents =
            std::make_shared<cloud::FirestoreDocumentStore>(*documentPlugin->config(), client);
}

// The dashboard contract over the session's centre ids and the cloud clients start-up made.
std::shared_ptr<providers::ContractProviders> contractProviders(const AppServices& services) {
    // Config, links, documents and core are copied into the closures now, so the cloud clients
    // must already have been built; assigning services.documents afterwards would not reach this
    // object. With a null core cloudReady answers false.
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
// The run's one lesson reward journal, made on first use: the drain's recovery and every play hub
// share it, and so its gate.
struct LessonJournalHolder {
    // Empty until the first get(). The reference get() returns points into this holder, so whoever
    // keeps it must also keep the holder alive; the outbox hook and the play hub do so by
    // capturing the shared pointer.
    std::unique_ptr<gamification::LessonRewardJournal> journal;
    gamification::LessonRewardJournal& get() {
        if (!journal)
            journal = std::make_unique<gamification::LessonRewardJournal>(
                db::DBHelper::instance(), [](const QString& slug) {
                    // Journal changes are passed on by learner slug to the process-wide notifier,
                    // so the journal needs to know nothing about who listens.
                    gamification::ProgressChanges::instance().notify(slug);
                });
        return *journal;
    }
};

// Installs the gateway access, the credential-change check and two reward hooks on the
// process-wide outbox. The hooks stay there after this function returns, so they capture the
// journal holder by shared pointer and refer to nothing local.
void connectOutbox(sync::NodeSyncService& outbox, std::shared_ptr<LessonJournalHolder> journal,
                   const api::BackendConfig& backend, const api::SessionLinks& links) {
    sync::NodeOutboxAccessOptions access;
    // The gateway's addresses and the session's gate and scope; the bearer is the row's own.
    access.client.config = backend;
    access.client.links = links;
    access.isAffiliated = [] { return session::AffiliationStore::isAffiliated(); };
    // Yields the application bearer without surrounding spaces, and an empty string when none is
    // stored. A stored \" abc \" becomes \"abc\", and one made of spaces alone becomes empty, so
    // emptiness is the one test for a missing credential.
    access.readCredential = []() -> QCoro::Task<QString> {
        TokenStore store;
        auto read = store.gatewayBearer(GatewayBearerRule::ApplicationApi);
        const QString credential = (co_await std::move(read)).value_or(QString()).trimmed();
        co_return credential;
    };
    // The parsed credential is thrown away; what counts is whether playerCredential() recognises
    // the token at all.
    access.isPlayerCredential = [](const QString& token) {
        return playerCredential(token).has_value();
    };
    outbox.setGatewayAccess(sync::nodeOutboxAccess(std::move(access)));
    outbox.setCredentialChangeCheck(
        [] { return SessionScopeChanges::credentialChangeInProgress(); });
    // The learner is marked under the scope the row was sent with, not under whichever scope is
    // current when the reply arrives. A sync scope that yields no key raises RewardScopeError,
    // which reaches whoever awaits the task, and no account is marked.
    outbox.setRewardsUpgradeRecorder([](QString learner, QString syncScope) -> QCoro::Task<void> {
        const auto key = gamification::RewardAccountStore::scopeKeyFromSyncScope(syncScope);
        if (!key)
            throw gamification::RewardScopeError(gamification::RewardAccountStore::kScopeRequired);
        auto mark = gamification::RewardAccountStore::instance().markUpgradeRequired(learner, *key);
        co_await std::move(mark);
    });
    // After every drain a plain coordinator settles what lessons left unsettled, through the
    // one journal (and so the one gate) of the run.
    outbox.setLessonRewardRecovery([journal]() -> QCoro::Task<void> {
        // The coordinator is a local of this coroutine, so awaiting the pass is what keeps it
        // alive until recovery ends. The scope key is given as a function and is thus asked for
        // during the pass. journal->get() may create the journal here if no play hub has done so
        // yet.
        gamification::LessonRewardCoordinator coordinator(
            journal->get(), arcade::ArcadeCloudService::instance(),
            [] { return gamification::RewardAccountStore::instance().currentScopeKey(); });
        auto pass = coordinator.recoverPending();
        co_await std::move(pass);
    });
}

// The centre roster follows the bound session and the cloud clients, and hears of every learner
// change the database makes.
void connectCentreRoster(AppServices& services) {
    // Built from closures so that session, cloud user and device id are read when the roster needs
    // them. documents is copied now and may be null; a null core gives \"not initialised\" and an
    // empty user id.
    roster::CentreRosterOptions options;
    options.database = &db::DBHelper::instance();
    options.documents = services.documents;
    const std::shared_ptr<cloud::CloudCore> core = services.cloudCore;
    options.cloudInitialised = [core] { return core && core->isInitialised(); };
    options.cloudUserId = [core] { return core ? core->currentUserId() : QString(); };
    // Returns a copy of the session, or none while no manager is bound. It does not ask whether
    // the manager is ready, unlike the session reader of the finished lesson.
    options.session = []() -> std::optional<AppSession> {
        if (SessionManager* manager = SessionRuntime::manager())
            return manager->session();
        return std::nullopt;
    };
    options.deviceId = [] { return api::DeviceIdService::getDeviceId(); };
    options.preferences = []() -> Preferences& { return Preferences::instance(); };
    services.roster = std::make_shared<roster::CentreRosterRepository>(std::move(options));
    // Set last because the hook comes from the roster just made. Learner changes the database
    // makes before this line go unheard by the roster.
    db::DBHelper::instance().setLearnerRosterHook(services.roster->learnerHook());
}

// A free coroutine with by-value parameters: the two repositories and the row live in its frame,
// so a detached copy keeps them alive even if the services are released meanwhile.
QCoro::Task<void>
copyResultToCloud(std::shared_ptr<student_sync::StudentResultsCloudRepository> results,
                  std::shared_ptr<student_sync::StudentReportCardSyncRepository> cards,
                  QVariantMap row) {
    // The slug is taken before the row is moved into syncResult(); reading it afterwards would
    // look into a moved-from map. A row without a student_slug gives an empty slug.
    const QString slug = row.value(QStringLiteral("student_slug")).toString().trimmed();
    auto sync = results->syncResult(std::move(row));
    co_await std::move(sync);
    // Whatever the write's outcome, the snapshot follows the cloud results.
    auto refresh = cards->refreshSnapshotFromRemote(slug);
    co_await std::move(refresh);
}

// The learner cloud copies, the result reconciliation and the settings services, over the
// cloud clients start-up made (none: every learner scope is none and the copies do nothing).
void buildStudentSync(AppServices& services, const ResultCloudCopy& resultCopy) {
    // The objects below are made in dependency order: scopes, then results, then report cards,
    // then migration, then the two settings services. Each options struct copies pointers already
    // stored in services, so moving a block above one it reads from would hand over a null
    // pointer.
    const std::shared_ptr<cloud::CloudCore> core = services.cloudCore;
    student_sync::StudentCloudScopeOptions scopeOptions;
    scopeOptions.documents = services.documents;
    scopeOptions.cloudInitialised = [core] { return core && core->isInitialised(); };
    scopeOptions.cloudUserId = [core] { return core ? core->currentUserId() : QString(); };
    scopeOptions.session = []() -> std::optional<AppSession> {
        if (SessionManager* manager = SessionRuntime::manager())
            return manager->session();
        return std::nullopt;
    };
    services.studentScopes =
        std::make_shared<student_sync::StudentCloudScopeResolver>(std::move(scopeOptions));

    // The results repository and the report cards get the same scope resolver, so both resolve a
    // learner's cloud location by the same rules and session.
    student_sync::StudentResultsCloudOptions resultOptions;
    resultOptions.scopes = services.studentScopes;
    resultOptions.deviceId = [] { return api::DeviceIdService::getDeviceId(); };
    services.studentResults =
        std::make_shared<student_sync::StudentResultsCloudRepository>(std::move(resultOptions));

    student_sync::StudentReportCardOptions cardOptions;
    cardOptions.scopes = services.studentScopes;
    cardOptions.results = services.studentResults;
    cardOptions.preferences = []() -> Preferences& { return Preferences::instance(); };
    services.reportCards =
        std::make_shared<student_sync::StudentReportCardSyncRepository>(std::move(cardOptions));

    // The migration works on the same results and report-card objects that the live copy uses, not
    // on instances of its own, so any state these hold is shared between the two.
    student_sync::StudentCloudMigrationOptions migrationOptions;
    migrationOptions.database = &db::DBHelper::instance();
    migrationOptions.scopes = services.studentScopes;
    migrationOptions.results = services.studentResults;
    migrationOptions.reportCards = services.reportCards;
    services.studentMigration =
        std::make_shared<student_sync::StudentCloudMigrationService>(std::move(migrationOptions));

    api::GatewayClient::Options gatewayOptions;
    gatewayOptions.config = services.backend;
    gatewayOptions.links = services.links;
    const auto gateway = std::make_shared<api::GatewayClient>(gatewayOptions);
    // Copied into both the cloud settings repository and the lesson settings service. Each copy
    // holds the same client pointer, which keeps the gateway client alive for as long as either of
    // them exists.
    const auto gatewaySnapshot = [gateway](QString slug) {
        return gateway->getStudentSettingsSnapshot(std::move(slug));
    };
    services.settingsCloud = std::make_shared<student_sync::StudentSettingsCloudRepository>(
        gatewaySnapshot, services.studentScopes);

    repositories::SettingsRepositoryOptions settingsOptions;
    settingsOptions.database = &db::DBHelper::instance();
    settingsOptions.outbox = &sync::NodeSyncService::instance();
    settingsOptions.cloud = services.settingsCloud;
    // A weak pointer, so the settings repository does not prolong the life of the migration
    // service. If that service is gone when a drain ends, the hook finishes without doing
    // anything.
    std::weak_ptr<student_sync::StudentCloudMigrationService> migration = services.studentMigration;
    settingsOptions.afterDrain = [migration]() -> QCoro::Task<void> {
        // The locked pointer m is held across the await, so the migration service cannot be
        // destroyed halfway through its reconciliation.
        if (auto m = migration.lock()) {
            auto run = m->reconcileSessionStudents();
            co_await std::move(run);
        }
    };
    services.settings =
        std::make_shared<repositories::SettingsRepository>(std::move(settingsOptions));

    settings::StudentSettingsServiceOptions lessonOptions;
    lessonOptions.gatewaySnapshot = gatewaySnapshot;
    // Weak again: the lesson settings service can outlive the local repository. The loader then
    // answers none, just as loadLocal() may when it has nothing for the slug.
    std::weak_ptr<repositories::SettingsRepository> repository = services.settings;
    lessonOptions.localLoader =
        [repository](QString slug) -> QCoro::Task<std::optional<repositories::StudentSettings>> {
        std::optional<repositories::StudentSettings> local;
        if (auto r = repository.lock()) {
            auto load = r->loadLocal(std::move(slug));
            local = co_await std::move(load);
        }
        co_return local;
    };
    // Here the capture is a strong pointer, so this service keeps the cloud settings repository
    // alive, in contrast to the local one above.
    lessonOptions.cloudLoader = [cloud = services.settingsCloud](QString slug) {
        return cloud->loadFirestoreSnapshot(std::move(slug));
    };
    // The revision question goes to the process-wide outbox, the same object the settings
    // repository above writes through, so both see the same queued rows.
    lessonOptions.revisionCheck = [](QString scope, Json data, QString slug, qint64 at) {
        return sync::NodeSyncService::instance().hasScopedSettingsRevision(
            std::move(scope), std::move(data), std::move(slug), at);
    };
    lessonOptions.scope = [] { return resolveCurrentSyncScope(); };
    lessonOptions.preferences = []() -> Preferences& { return Preferences::instance(); };
    services.studentSettings =
        std::make_shared<settings::StudentSettingsService>(std::move(lessonOptions));

    *resultCopy = [results = services.studentResults,
                   cards = services.reportCards](const QVariantMap& row) {
        // Fills the slot that AppServices::standard() gave to the database options before these
        // repositories existed. The row is a reference here but is copied into the coroutine's
        // parameter, so the caller may drop it on return. The work is detached: the caller does
        // not wait for the cloud and learns of no failure through this call.
        async::detach(QStringLiteral("results.cloud.copy"), copyResultToCloud(results, cards, row));
    };
}

// The clients and stores a gateway session bootstrap is made from.
struct BootstrapParts {
    // Held and passed by value. Each bootstrap and its retry closure carry their own copy, so a
    // retry can build a fresh bootstrap long after the first one has gone.
    api::BackendConfig backend;
    api::SessionLinks links;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
};

// Declared ahead because the two functions refer to each other: gatewayBootstrap() stores a retry
// that runs retryBootstrap(), which calls gatewayBootstrap() again.
std::shared_ptr<screens::GatewaySessionBootstrap> gatewayBootstrap(const BootstrapParts& parts);

// The error screen's retry: a fresh bootstrap from the application's navigator.
QCoro::Task<void> retryBootstrap(BootstrapParts parts) {
    // The local pointer keeps the bootstrap alive until its routing has finished. The context is
    // the navigator's at the time of the retry, held in a QPointer that turns null if the widget
    // is destroyed while the coroutine is suspended.
    auto bootstrap = gatewayBootstrap(parts);
    auto run = bootstrap->bootstrapAndRoute(QPointer<QWidget>(appNavigatorKey().context()));
    co_await std::move(run);
}

// Makes new gateway clients, a new token store and a new session storage per call, while the
// tenant store, the post-login services and the runtime's session manager are shared. Starting
// again therefore drops client state but not the session.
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
    // Goes through runtimeSessionManager(), so a bootstrap takes over a manager that start-up has
    // already bound and creates one only when there is none.
    d.sessionManager = [] { return runtimeSessionManager(); };
    // Captures the parts and not the bootstrap itself. A bootstrap that held a shared pointer to
    // itself through its own retry would never be released.
    d.retry = [parts] { async::detach(QStringLiteral("bootstrap.retry"), retryBootstrap(parts)); };
    return std::make_shared<screens::GatewaySessionBootstrap>(std::move(d));
}

// Reads the identity token through IdentityAuthStore over a fresh TokenStore. It is a coroutine so
// that the store remains in the frame while the read is pending. readMainBearer() is its
// counterpart for the token that TokenStore keeps as its main one.
QCoro::Task<std::optional<QString>> readIdentityToken() {
    api::IdentityAuthStore store(std::make_shared<TokenStore>());
    auto read = store.readToken();
    const std::optional<QString> token = co_await std::move(read);
    co_return token;
}

// The token is taken by value because the caller's string may be gone before the write completes;
// it is then moved on, as it is not used again here.
QCoro::Task<void> saveIdentityToken(QString token) {
    api::IdentityAuthStore store(std::make_shared<TokenStore>());
    auto save = store.saveToken(std::move(token));
    co_await std::move(save);
}

// Joins version and build number with a plus sign: \"1.4.0\" and \"27\" give \"1.4.0+27\". An
// empty build number still leaves the plus sign. Nothing suspends, so the task is finished when it
// is returned.
QCoro::Task<QString> buildVersionText() {
    const api::AppVersionInfo info = api::ClientBuildAttribution::buildVersion();
    const QString text = info.version + u'+' + info.buildNumber;
    co_return text;
}

// The database is a raw pointer that this coroutine does not own, so it must stay valid until the
// purge has ended. authServices() passes on the pointer from its parts, which standard() sets to
// the process-wide instance.
QCoro::Task<void> purgeCentres(db::DBHelper* database, QStringList ids) {
    auto purge = database->purgeFranchiseScopedCache(std::move(ids));
    co_await std::move(purge);
}

// Differs from retryBootstrap() in where the page context comes from: the caller names the widget.
// The QPointer is a parameter by value, so the coroutine sees null instead of a dangling pointer
// if that widget closes first.
QCoro::Task<void> bootstrapFrom(BootstrapParts parts, QPointer<QWidget> context) {
    auto bootstrap = gatewayBootstrap(parts);
    auto run = bootstrap->bootstrapAndRoute(context);
    co_await std::move(run);
}

QCoro::Task<std::optional<QString>> readMainBearer() {
    TokenStore store;
    auto read = store.readToken();
    const std::optional<QString> token = co_await std::move(read);
    co_return token;
}

// The result tells whether the desktop accepted the request, not whether a page was loaded. The
// call itself does not suspend; the task form exists to match the type of the replaceable opener.
QCoro::Task<bool> openInBrowser(QUrl url) {
    const bool opened = QDesktopServices::openUrl(url);
    co_return opened;
}

// The registration lookup over the host's position plug-ins (none: no location service) and the
// legacy back-end, and the learning-world service the return bar hands to the directory.
std::shared_ptr<const onboarding::RegistrationServices>
registrationServices(const AppServices& services, const engine::PluginRegistry* plugins) {
    auto s = std::make_shared<onboarding::RegistrationServices>();
    std::shared_ptr<plugins::Geolocation> geolocation;
    std::shared_ptr<plugins::Permissions> permissions;
    // Without a registry both plug-in pointers stay null and are still passed to the location
    // service, so registration itself is offered on a host with no plug-ins.
    if (plugins) {
        geolocation = plugins->get(plugins::kGeolocation);
        permissions = plugins->get(plugins::kPermissions);
    }
    s->repository = std::make_shared<onboarding::CorvantaRegistrationRepositoryImpl>(
        std::make_shared<onboarding::RegistrationLocationService>(geolocation, permissions),
        std::make_shared<onboarding::ChatBotRegistrationApiService>(
            services.backend.legacyBaseUrl));
    // The host's link opener when it has one.
    std::function<QCoro::Task<bool>(QUrl)> open = [](QUrl url) {
        return openInBrowser(std::move(url));
    };
    // Replaces the default opener when the host has a launcher; a missing registry and a missing
    // plug-in both keep the default. This must come before the assignment to openInBrowser and the
    // tenant service closure, since each of them takes its own copy of open.
    if (const auto launcher = plugins ? plugins->get(plugins::kUrlLauncher) : nullptr)
        open = [launcher](QUrl url) -> QCoro::Task<bool> {
            const bool opened = launcher->openUrl(url);
            co_return opened;
        };
    s->openInBrowser = open;
    s->readMainBearer = [] { return readMainBearer(); };
    s->sessionRejected = [] { return SessionLink::instance().sessionRejected(); };
    // Makes a new tenant service per call and turns the unique pointer into a shared one. Each
    // service receives the opener chosen above, so links from the directory open the same way as
    // those from registration.
    s->parentTenantService = [backend = services.backend, links = services.links, open] {
        return std::shared_ptr<parent::ParentTenantService>(
            parentTenantService(backend, links, open));
    };
    // Copies services.postLogin at this moment, so the post-login services must be built before
    // registration. AppServices::standard() keeps that order.
    s->bootstrapAndRoute = [parts = BootstrapParts{services.backend, services.links,
                                                   services.postLogin}](QWidget* context) {
        return bootstrapFrom(parts, QPointer<QWidget>(context));
    };
    s->check();
    return s;
}

// The parent dashboard's facades over the process-wide database, tenant store and session, the
// centre roster and the contract's shared objects.
std::shared_ptr<const parent::ParentDataServices> parentDataServices(const AppServices& services) {
    auto s = std::make_shared<parent::ParentDataServices>();
    const auto roster = services.roster;
    const auto contract = services.contract;
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    // Shared by the facade and its student repository, so both judge by the same session. It is
    // read afresh on each call and gives none until a manager has been bound.
    const auto currentSession = []() -> std::optional<AppSession> {
        if (SessionManager* manager = SessionRuntime::manager())
            return manager->session();
        return std::nullopt;
    };
    // Tested while the services are being built, so a wrong build order fails at start-up with a
    // logic_error and not when the first parent dashboard opens. buildStudentSync() has to run
    // earlier.
    const auto settings = services.settings;
    if (!settings)
        throw std::logic_error("the parent data needs the learner settings repository");
    // Each call returns a separate facade with its own gateway client and repositories. The
    // closure copies the pointers it needs and holds no reference to services, which owns this
    // closure through parentData.
    s->makeFacade = [roster, contract, backend, links, currentSession, settings] {
        api::GatewayClient::Options g;
        g.config = backend;
        g.links = links;
        repositories::GatewayStudentRepository::Deps r;
        r.client = std::make_shared<api::GatewayClient>(g);
        r.tenants = &session::ActiveTenantStore::instance();
        r.database = &db::DBHelper::instance();
        r.session = currentSession;
        // A coroutine so that the storage object lives until its read has completed. The read
        // yields the stored session data, separate from the session held by the bound manager that
        // currentSession asks.
        r.legacySession = []() -> QCoro::Task<SessionData> {
            SessionStorage storage;
            auto read = storage.read();
            co_return co_await std::move(read);
        };
        r.startRosterPush = repositories::rosterPushStarter(roster);
        // The learner's saved settings lie over the served row.
        r.loadSavedSettings = [settings](QString slug) -> QCoro::Task<std::optional<Json>> {
            auto read = settings->loadLocal(std::move(slug));
            const std::optional<repositories::StudentSettings> saved = co_await std::move(read);
            // None is passed on as none, so the repository can tell a learner without saved
            // settings from one whose saved settings are an empty object. Otherwise just the data
            // is returned, without the rest of the settings record.
            if (!saved)
                co_return std::nullopt;
            const Json data = saved->data;
            co_return data;
        };
        parent::ParentDashboardFacade::Deps d;
        d.backend = backend;
        d.links = links;
        d.gatewayStudents = std::make_shared<repositories::GatewayStudentRepository>(std::move(r));
        d.students = std::make_shared<storage::StudentStore>(db::DBHelper::instance(), roster);
        // The repository and the cloud store come from the one contract provider, which is
        // dereferenced without a test; contractProviders() must have run before a facade is made.
        d.contract = contract->tessalyRepository();
        d.cloudStore = contract->tessalyFirestoreStore();
        d.tenants = &session::ActiveTenantStore::instance();
        d.session = currentSession;
        d.currentSyncScope = [] { return currentSyncScope(); };
        d.resolveScope = defaultSyncScopeResolver();
        d.preferences = &Preferences::instance();
        return std::make_unique<parent::ParentDashboardFacade>(std::move(d));
    };
    return s;
}

// The centre dashboard's facades share one transport and the process-wide database, outbox,
// roster, contract client and cloud; the timetable asks the stored tokens for the scope.
std::shared_ptr<const institution::CentreDashboardServices>
centreDashboardServices(const AppServices& services) {
    auto s = std::make_shared<institution::CentreDashboardServices>();
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    // Created once outside the factory, so it is shared by the facades and by the clients of the
    // timetable repositories. Creating it inside makeFacade would give each dashboard a transport
    // of its own.
    const auto transport = std::make_shared<http::HttpTransport>();
    const auto roster = services.roster;
    const auto contract = services.contract;
    const auto documents = services.documents;
    const auto core = services.cloudCore;
    // The unique pointer becomes a shared one here, and all facades use this single guardian
    // repository. It is built now, from the backend and links of services, so these two must
    // already be set.
    const std::shared_ptr<repositories::GatewayParentRepository> guardians =
        gatewayParentRepository(services);
    // The default capture copies just the locals named in the body. Naming services in it would
    // copy the whole struct into the factory, because capturing a reference by value copies what
    // it refers to; add a local above for each further member needed.
    s->makeFacade = [=] {
        institution::InstitutionDashboardFacade::Deps d;
        d.backend = backend;
        d.links = links;
        d.transport = transport;
        d.database = &db::DBHelper::instance();
        d.roster = roster;
        d.outbox = &sync::NodeSyncService::instance();
        d.clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
        d.contract = contract->tessalyApiClient();
        d.documents = documents;
        d.cloudInitialised = [core] { return core && core->isInitialised(); };
        d.sessionIds = [] { return session::currentFranchiseSessionIds(); };
        d.guardians = guardians;
        d.clearLocalSession = [] { return LocalSessionCleanup::clear(); };
        return std::make_unique<institution::InstitutionDashboardFacade>(std::move(d));
    };
    institution::TimetableControllerRegistry::Deps t;
    t.identity = defaultSyncScopeResolver();
    // Each repository gets its own API client over the shared transport. The scope resolver is a
    // separate one from the registry's identity resolver, though both come from
    // defaultSyncScopeResolver().
    t.makeRepository = [backend, links, transport] {
        api::NodeApiClient::Options o;
        o.config = backend;
        o.links = links;
        o.transport = transport;
        institution::TimetableRepository::Deps r;
        r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        r.scopeResolver = defaultSyncScopeResolver();
        r.preferences = []() -> Preferences& { return Preferences::instance(); };
        return std::make_unique<institution::TimetableRepository>(std::move(r));
    };
    t.clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    s->timetables = std::make_shared<institution::TimetableControllerRegistry>(std::move(t));
    return s;
}

// One browser sign-in with Google over a plain client of its own (no bearer, no device stamp).
QCoro::Task<QString> desktopGoogleSignIn(api::BackendConfig backend,
                                         std::function<bool(const QUrl&)> openUrl,
                                         std::function<bool()> cancelled) {
    // The parameters are taken by value because the coroutine outlives the call that started it.
    // The path brings its own leading slash, so the gateway base has to end without one: a base
    // ending in \"/api\" gives \"/api/app/desktop-auth\".
    DesktopGoogleSignIn::Options options;
    options.endpoint = backend.gatewayApiBase() + QStringLiteral("/app/desktop-auth");
    // Guards against an empty function, which would throw bad_function_call when called. Answering
    // false instead tells the sign-in that no browser was opened, and the log line gives the
    // reason.
    DesktopGoogleSignIn::BrowserOpener open = [openUrl](const QUrl& url) {
        if (openUrl)
            return openUrl(url);
        debugLog(QStringLiteral("[google-sign-in] no browser opener was given"));
        return false;
    };
    DesktopGoogleSignIn::Delay wait = [](std::chrono::milliseconds d) { return async::delay(d); };
    // Held by a shared pointer in this frame until the attempt ends, since the attempt runs inside
    // the object. The options are moved here, so the endpoint has to be set before.
    auto signIn = std::make_shared<DesktopGoogleSignIn>(
        std::make_unique<http::HttpClient>(http::BaseOptions{}), std::move(open), std::move(wait),
        std::move(options));
    auto attempt = signIn->signIn(std::move(cancelled));
    QString token = co_await std::move(attempt);
    co_return token;
}

} // namespace

// Gives the learner screens their database, outbox and gateway as functions, so building this
// object touches neither singleton. Each gateway() call makes a new client from the copied backend
// and links.
std::shared_ptr<const screens::LearnerScreenServices>
learnerScreenServices(const api::BackendConfig& backend, const api::SessionLinks& links) {
    auto s = std::make_shared<screens::LearnerScreenServices>();
    s->store = std::make_shared<screens::StandardLearnerScreenStore>(
        []() -> db::DBHelper& { return db::DBHelper::instance(); });
    s->outbox = []() -> sync::NodeSyncService& { return sync::NodeSyncService::instance(); };
    s->gateway = [backend, links] {
        api::GatewayApiClient::Options o;
        o.config = backend;
        o.links = links;
        return std::make_shared<api::GatewayApiClient>(o);
    };
    s->syncScope = [] { return currentSyncScope(); };
    // Uses the same notifier as the lesson reward journal, so a learner edited on a screen and a
    // learner with a new reward reach the same listeners.
    s->learnerChanged = [](const QString& slug) {
        gamification::ProgressChanges::instance().notify(slug);
    };
    s->check();
    return s;
}

// Takes its parts by value and spreads them over closures for the sign-in screens. The legacy
// providers, the post-login services and the database are required, and a missing one throws
// invalid_argument at once. cloudAuth, openUrl and errors may be empty.
std::shared_ptr<screens::AuthServices> authServices(AuthServiceParts parts) {
    if (!parts.legacy || !parts.postLogin || !parts.database)
        throw std::invalid_argument("the sign-in services need the legacy providers, the "
                                    "post-login services and a database");
    auto s = std::make_shared<screens::AuthServices>();
    const auto legacy = parts.legacy;
    const auto postLogin = parts.postLogin;
    db::DBHelper* database = parts.database;
    s->postLogin = postLogin;
    // A coordinator is made per sign-in, but its auth API, students API and token store come from
    // the shared legacy providers. The captured pointer keeps those providers alive as long as
    // these services exist.
    s->coordinator = [legacy, database, backend = parts.backend] {
        api::AuthCoordinator::Options o;
        o.config = backend;
        // The coordinator is made per sign-in; the process-wide store outlives it.
        std::shared_ptr<Preferences> prefs(&Preferences::instance(), [](Preferences*) {});
        return std::make_shared<api::AuthCoordinator>(legacy->authApi(), legacy->studentsApi(),
                                                      *database, legacy->tokenStore(), prefs, o);
    };
    // Copies the function, and with it the captured host store, so sign-in and the screens after
    // it use one identity host override instead of reading it twice.
    s->identityApi = postLogin->identityApi;
    // Each call yields a new bootstrap. The parts are captured once, so postLogin here is the same
    // object that is stored in s->postLogin above.
    s->bootstrap = [bootstrap = BootstrapParts{parts.backend, parts.links, postLogin}] {
        return gatewayBootstrap(bootstrap);
    };
    s->cloudAuth = parts.cloudAuth;
    s->sessionStorage = [] { return std::make_shared<SessionStorage>(); };
    s->sessionNotifier = [legacy] { return legacy->sessionNotifier(); };
    s->preferences = []() -> Preferences& { return Preferences::instance(); };
    // The raw database pointer is captured, so the database must outlive these services; the
    // process-wide instance passed by standard() is not owned here.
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
    // Backend and opener are copied into each attempt, so an attempt still running does not depend
    // on this closure. cancelled is moved through for the sign-in to ask.
    s->googleSignIn = [backend = parts.backend,
                       openUrl = parts.openUrl](std::function<bool()> cancelled) {
        return desktopGoogleSignIn(backend, openUrl, std::move(cancelled));
    };
    s->appVersion = [] { return buildVersionText(); };
    // With an error sink the exception goes there; without one its description is written to the
    // debug log. An error is therefore recorded either way, and the sink may be left null.
    s->reportError = [errors = parts.errors](std::exception_ptr error) {
        if (errors)
            errors->report(error);
        else
            debugLog(QStringLiteral("Unhandled error: ") + describeError(error));
    };
    s->check();
    return s;
}

// The messenger is kept as a raw pointer inside the closure, so it has to outlive the returned
// services. A null messenger is allowed and means that there is no host to ask.
std::shared_ptr<const screens::DesktopUpdatesServices>
desktopUpdatesServices(const engine::Messenger* messenger) {
    auto s = std::make_shared<screens::DesktopUpdatesServices>();
    s->productVersion = []() -> QCoro::Task<QString> {
        co_return api::ClientBuildAttribution::productVersion();
    };
    s->callUpdates = [messenger](const QString& method) {
        // Answers with a finished future, so a run without a host gets a reply immediately and
        // takes the same path as a method the host does not implement.
        if (!messenger)
            return QtFuture::makeReadyFuture(engine::MethodReply::notImplemented());
        return messenger->invoke(QStringLiteral("tessaly/desktop-updates"), method);
    };
    s->check();
    return s;
}

namespace {

// Makes a new client per call. Callers share the addresses and the session links through the
// options, not the client object itself.
std::shared_ptr<api::GatewayClient> gatewayClient(const api::BackendConfig& backend,
                                                  const api::SessionLinks& links) {
    api::GatewayClient::Options o;
    o.config = backend;
    o.links = links;
    return std::make_shared<api::GatewayClient>(o);
}

} // namespace

// Puts a gateway-backed repository and a database-backed one behind a single interface. The
// database, tenant store and preferences are process-wide and not owned, so this object must not
// outlive them.
std::shared_ptr<repositories::CentresRepositoryImpl>
centresRepository(const api::BackendConfig& backend, const api::SessionLinks& links) {
    auto tenants = std::make_shared<repositories::GatewayTenantRepository>(
        gatewayClient(backend, links), session::ActiveTenantStore::instance());
    repositories::CentresRepositoryImpl::Deps d;
    d.main = std::make_shared<repositories::MainApiCentresRepository>(std::move(tenants));
    d.local = std::make_shared<repositories::LocalDbCentresRepository>(db::DBHelper::instance());
    d.preferences = &Preferences::instance();
    return std::make_shared<repositories::CentresRepositoryImpl>(std::move(d));
}

// Returns a unique pointer; centreDashboardServices() turns it into a shared one to use it in
// several facades. Reads backend and links from services, so both must be set first.
std::unique_ptr<repositories::GatewayParentRepository>
gatewayParentRepository(const AppServices& services) {
    // The members are given by position and must follow the order in which Deps declares them. The
    // last one is the function Preferences::instance itself, without a call, so the preferences
    // are fetched when the repository asks for them.
    return std::make_unique<repositories::GatewayParentRepository>(
        repositories::GatewayParentRepository::Deps{gatewayClient(services.backend, services.links),
                                                    &session::ActiveTenantStore::instance(),
                                                    services.links.tokens, &Preferences::instance});
}

// Used by registrationServices() for each tenant service it hands out. The token store is the one
// from the session links, while the session storage is a new object per service. openLink is moved
// in, so the caller's choice of opener is what the service uses.
std::unique_ptr<parent::ParentTenantService>
parentTenantService(const api::BackendConfig& backend, const api::SessionLinks& links,
                    std::function<QCoro::Task<bool>(QUrl)> openLink) {
    api::GatewayApiClient::Options o;
    o.config = backend;
    o.links = links;
    parent::ParentTenantService::Deps d;
    d.gateway = std::make_shared<api::GatewayApiClient>(o);
    d.tokens = links.tokens;
    d.sessions = std::make_shared<SessionStorage>();
    d.tenants = &session::ActiveTenantStore::instance();
    d.preferences = &Preferences::instance();
    d.openLink = std::move(openLink);
    return std::make_unique<parent::ParentTenantService>(std::move(d));
}

// Gives each repository an API client of its own with the session's links and no transport set, so
// the client's default applies.
std::unique_ptr<invoices::ParentInvoiceRepository>
parentInvoiceRepository(const AppServices& services) {
    api::NodeApiClient::Options o;
    o.config = services.backend;
    o.links = services.links;
    return std::make_unique<invoices::ParentInvoiceRepository>(
        std::make_shared<api::NodeApiClient>(o));
}

// The activity is fixed for the life of the object, whereas the sync scope is asked for through a
// function and can follow a change of learner. The hub gateway below fills the same fields by hand
// with the activity \"lesson\", as its closure does not keep an AppServices.
std::unique_ptr<presence::StudentPresence> studentPresence(const AppServices& services,
                                                           QString activity) {
    presence::StudentPresence::Deps d;
    d.activity = std::move(activity);
    d.client.config = services.backend;
    d.client.links = services.links;
    d.syncScope = [] { return currentSyncScope(); };
    return std::make_unique<presence::StudentPresence>(std::move(d));
}

// Joins the local database, the reward accounts, the arcade cloud and the remote XP into one
// loader. Both references below name process-wide objects, which is why their addresses may be
// kept after this function returns.
std::shared_ptr<gamification::RewardsDisplayLoader>
rewardsDisplayLoaderProvider(const api::BackendConfig& backend, const api::SessionLinks& links) {
    auto& cloud = arcade::ArcadeCloudService::instance();
    auto& accounts = gamification::RewardAccountStore::instance();
    api::NodeApiClient::Options node;
    node.config = backend;
    node.links = links;
    auto xp = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(node));
    gamification::GameSummarySources summary;
    summary.database = &db::DBHelper::instance();
    summary.accounts = &accounts;
    // Capturing cloud by reference binds to the process-wide service and not to the local name, so
    // it stays valid later. The refresh is detached: the summary is shown without waiting for it.
    summary.refreshPlayer = [&cloud](const QString& learner) {
        async::detach(QStringLiteral("arcade-cloud.refresh"), cloud.refreshPlayer(learner));
    };
    summary.remoteXp = [xp](QString learner) { return xp->getXp(learner); };
    summary.now = [] { return QDateTime::currentDateTime(); };
    // A shared hash, so that copies of summary go on using the same record of check times. A plain
    // hash member would split into separate records when summary is copied into the links below.
    summary.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
    gamification::PresentationGuard guard;
    // Identifies whose rewards are on display by user, tenant and centre together. None is
    // returned while the manager is missing or not ready. With user 7 in tenant A, a switch to
    // tenant B changes the identity although the user stays the same.
    guard.gatewaySession = []() -> std::optional<gamification::PresentationIdentity> {
        const SessionManager* manager = SessionRuntime::manager();
        if (!manager || !manager->ready())
            return std::nullopt;
        const AppSession& session = manager->session();
        return gamification::PresentationIdentity{session.userId(), session.activeTenantId(),
                                                  session.centreId()};
    };
    guard.resolveSyncScope = [] { return resolveCurrentSyncScope(); };
    return std::make_shared<gamification::RewardsDisplayLoader>(gamification::RewardsDisplayLinks{
        {&db::DBHelper::instance(), &accounts, &cloud}, summary, guard});
}

namespace {

// Order matters: rewardsDisplay and storeArtwork must exist before learnerComponents, which takes
// raw pointers to them. Without plug-ins the function still runs and just leaves sharing null.
void buildLearnerComponents(AppServices& services, const engine::PluginRegistry* plugins) {
    services.rewardsDisplay = rewardsDisplayLoaderProvider(services.backend, services.links);
    auto transport = std::make_shared<http::HttpTransport>();
    arcade::StoreAssetCache::Options artwork;
    artwork.folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/store-artwork-v1");
    // The address comes from the current backend URLs directly, not from services.backend that the
    // other clients use. A change to how one of them is chosen has to consider the other.
    artwork.gateway = QUrl(config::BackendUrls::current().gatewayBaseUrl);
    artwork.transport = transport;
    services.storeArtwork = std::make_shared<arcade::StoreAssetCache>(artwork);
    services.dashboardLook = std::make_shared<shared::DashboardViewModeController>(
        []() -> Preferences& { return Preferences::instance(); });
    report_cards::ReportCardFileService::Dependencies files;
    files.downloadsFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    };
    files.documentsFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    };
    files.openWithDesktop = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    files.reveal = [](QString path) { return platform::revealFile(std::move(path)); };
    // The share slot holds its own interface, also where it says it is unavailable.
    files.share =
        plugins ? plugins->get<plugins::SharePlugin>(QString::fromLatin1(plugins::kShare.name))
                : nullptr;
    // Services and the report-card file service hold the same plug-in object. It is null when
    // there is no plug-in registry.
    services.share = files.share;
    services.reportCardFiles = std::make_shared<report_cards::ReportCardFileService>(files);
    // The first two pointers are owned by services, not by this struct. Replacing rewardsDisplay
    // or storeArtwork later would leave them dangling, so these members must stay as they are
    // while the components are in use. The transport is the one the artwork cache uses.
    services.learnerComponents =
        std::make_shared<widgets::LearnerComponentServices>(widgets::LearnerComponentServices{
            services.rewardsDisplay.get(), services.storeArtwork.get(),
            &arcade::ArcadeCloudService::instance(), transport});
}

// What a finished lesson writes to and asks, over the run's process-wide services.
std::shared_ptr<const play::LessonCompletionLinks>
lessonCompletionLinks(const AppServices& services,
                      std::shared_ptr<stories::CentreStoryRepo> centreStories) {
    // centreStories is captured by a closure that calls through it without a test, so the story
    // repository has to be built before the play hub. documents is copied as it is and may be null
    // when the cloud is off.
    auto links = std::make_shared<play::LessonCompletionLinks>();
    links->database = &db::DBHelper::instance();
    links->outbox = &sync::NodeSyncService::instance();
    links->documents = services.documents;
    links->rewardsBlocked = [](QString slug) {
        return gamification::RewardAccountStore::instance().isBlocked(std::move(slug));
    };
    // No receipt is returned as none, not as an empty map, so the lesson can tell \"no reward
    // known\" from a receipt without fields.
    links->lessonReward = [](QString slug,
                             QString sessionId) -> QCoro::Task<std::optional<QVariantMap>> {
        auto fetch = arcade::ArcadeCloudService::instance().lessonReward(slug, sessionId);
        const std::optional<Json> receipt = co_await std::move(fetch);
        if (!receipt)
            co_return std::nullopt;
        co_return db::variantMapFromJson(*receipt);
    };
    // Stricter than the session readers above: besides being bound, the manager has to be ready. A
    // lesson finished while the session is still being restored therefore sees no session instead
    // of a half-loaded one.
    links->session = []() -> std::optional<AppSession> {
        const SessionManager* manager = SessionRuntime::manager();
        if (!manager || !manager->ready())
            return std::nullopt;
        return manager->session();
    };
    links->centreStories = [centreStories](QString franchise, QString language, QString level) {
        return centreStories->listStories(std::move(franchise), std::move(language),
                                          std::move(level));
    };
    links->assetKeys = [] { return utils::AssetManifestCache::assetKeys(); };
    return links;
}

// Each opened hub gets its own gateway (its own presence pings) and its own reward coordinator
// over the run's one journal.
std::shared_ptr<const play::PlayHubServices>
playHubServices(const AppServices& services, std::shared_ptr<LessonJournalHolder> journal) {
    // Settings, centre stories and learner components are copied from services here, so all of
    // them must already be built. The factories below run once per opened hub; progress,
    // completion links and preferences are made once and shared by the hubs.
    auto hub = std::make_shared<play::PlayHubServices>();
    std::shared_ptr<stories::CentreStoryRepo> centreStories = services.centreStories;
    // The same reader goes to the gateway and the rewards, so both look up a learner under the
    // same account scope.
    const play::ScopeKeyReader scopeKey = [] {
        return gamification::RewardAccountStore::instance().currentScopeKey();
    };
    std::shared_ptr<settings::StudentSettingsService> settings = services.studentSettings;
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    hub->gateway = [settings, centreStories, scopeKey, backend, links] {
        play::StandardPlayHubGateway::Deps d;
        d.database = &db::DBHelper::instance();
        d.settings = settings;
        d.centreStories = centreStories;
        d.currentScopeKey = scopeKey;
        d.presence = [backend, links] {
            presence::StudentPresence::Deps p;
            p.activity = QStringLiteral("lesson");
            p.client.config = backend;
            p.client.links = links;
            p.syncScope = [] { return currentSyncScope(); };
            return std::make_unique<presence::StudentPresence>(std::move(p));
        };
        d.assetFolder = utils::AssetManifestCache::bundleFolder();
        return std::make_shared<play::StandardPlayHubGateway>(std::move(d));
    };
    // The first hub may create the journal here, or find the one that the outbox recovery created.
    // Going through the holder is what keeps it to one; a journal constructed in this closure
    // would have a gate of its own.
    hub->rewards = [journal, scopeKey] {
        return std::make_shared<play::StandardPlayHubRewards>(
            journal->get(), arcade::ArcadeCloudService::instance(),
            gamification::RewardAccountStore::instance(), scopeKey,
            utils::AssetManifestCache::bundleFolder());
    };
    // The deleter does nothing because the preferences are a process-wide object that this pointer
    // does not own. With the default deleter, releasing the last copy would delete that object.
    hub->preferences = std::shared_ptr<Preferences>(&Preferences::instance(), [](Preferences*) {});
    hub->progress = std::make_shared<play::PlayProgressRegistry>();
    hub->completion = lessonCompletionLinks(services, centreStories);
    hub->audio = [] { return play::ArcadeAudioService::forLesson(); };
    hub->avatars = services.learnerComponents;
    return hub;
}

} // namespace

namespace {

// The arcade's journals over the run's database and preferences, owned by the signed-in scope.
std::shared_ptr<const arcade::ArcadeJournalServices> runArcadeJournals() {
    // The two pointers refer to process-wide objects. The scope is resolved through a function, so
    // the journals follow a change of sign-in, and the clock is read in UTC, so a time-zone change
    // on the device does not shift the recorded times.
    arcade::ArcadeJournalLinks links;
    links.database = &db::DBHelper::instance();
    links.preferences = &Preferences::instance();
    links.resolveScope = [] { return resolveCurrentSyncScope(); };
    links.now = [] { return arcade::ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc()); };
    return arcade::arcadeJournalServices(std::move(links));
}

// The arcade hub over the run's journals, wallets, rewards accounts and mission journal.
std::shared_ptr<const arcade::ArcadeHubServices> runArcadeHub(const AppServices& services) {
    // Reads arcadeJournals, storeArtwork and learnerComponents from services, so these are built
    // first. Missing journals or components are tolerated and leave the matching hub members null
    // or at their defaults.
    auto hub = std::make_shared<arcade::ArcadeHubServices>();
    const std::shared_ptr<arcade::ArcadeJournals> journals =
        services.arcadeJournals ? services.arcadeJournals->journals : nullptr;
    // Each call returns a fresh set of links, but the sets share the same journals. The wallet
    // closures build a store per operation over the process-wide database, accounts and cloud, so
    // wallet state lies in those and not in the short-lived store.
    hub->links = [journals] {
        arcade::ArcadeHubLinks l;
        l.journals = journals;
        l.isChildDevice = [] { return ChildSessionPolicy::isChildDevice(); };
        l.readWallet = [](QString slug) -> QCoro::Task<arcade::DodarAderur> {
            arcade::RazurStore store(slug, {&db::DBHelper::instance(),
                                            &gamification::RewardAccountStore::instance(),
                                            &arcade::ArcadeCloudService::instance()});
            auto read = store.read();
            co_return co_await std::move(read);
        };
        // Separate from readWallet, so the hub can tell a balance that is not known yet from one
        // that is really zero.
        l.walletKnown = [](QString slug) -> QCoro::Task<bool> {
            arcade::RazurStore store(slug, {&db::DBHelper::instance(),
                                            &gamification::RewardAccountStore::instance(),
                                            &arcade::ArcadeCloudService::instance()});
            auto known = store.knowsBalance();
            co_return co_await std::move(known);
        };
        l.buyOrEquip = [](QString slug, arcade::ArcadeCosmetic item,
                          bool owned) -> QCoro::Task<arcade::DodarAderur> {
            arcade::RazurStore store(slug, {&db::DBHelper::instance(),
                                            &gamification::RewardAccountStore::instance(),
                                            &arcade::ArcadeCloudService::instance()});
            // The caller's flag decides: an owned item is equipped by its id alone and nothing is
            // bought, while any other goes to the purchase with the whole product. The store is
            // local to the coroutine, so both calls are awaited here before it goes away.
            if (owned) {
                auto equip = store.equip(item.id);
                co_return co_await std::move(equip);
            }
            auto buy = store.purchaseProduct(std::move(item));
            co_return co_await std::move(buy);
        };
        l.readArcadeXp = [](QString slug) -> QCoro::Task<qint64> {
            auto read = gamification::RewardAccountStore::instance().read(slug);
            const std::optional<gamification::RewardAccountState> state = co_await std::move(read);
            // The conditional covers both tests: no account state, or a state without a snapshot,
            // gives 0. With a snapshot holding 120 arcade XP the result is 120, so a 0 may mean
            // either no XP or nothing known.
            co_return state && state->snapshot ? state->snapshot->arcadeXp() : 0;
        };
        l.rewardScopeKey = [] {
            return gamification::RewardAccountStore::instance().currentScopeKey();
        };
        l.hasPendingRewards = [](QString scopeKey, QString slug) {
            return arcade::missionRewardsPending(db::DBHelper::instance(), std::move(scopeKey),
                                                 std::move(slug));
        };
        // A saved round names the build that played it; the hub says "unknown" only when no
        // version is known at all.
        l.appVersion = [] { return api::ClientBuildAttribution::productVersion(); };
        return l;
    };
    hub->currentPlayer = std::make_shared<arcade::CurrentArcadePlayer>();
    hub->cloud = &arcade::ArcadeCloudService::instance();
    hub->audio = [] { return play::ArcadeAudioService::forGame(); };
    hub->preferences = std::shared_ptr<Preferences>(&Preferences::instance(), [](Preferences*) {});
    hub->accounts = &gamification::RewardAccountStore::instance();
    // A borrowed pointer, null if the artwork cache was not built. The cache is owned by services,
    // so the hub must not be used after services has been released.
    hub->artwork = services.storeArtwork.get();
    // The hub takes its rewards loader and transport from the learner components, so both parts of
    // the interface share them. Without components these two members are left untouched.
    if (services.learnerComponents) {
        hub->rewards = services.learnerComponents->rewards;
        hub->transport = services.learnerComponents->transport;
    }
    const api::BackendConfig backend = services.backend;
    // The cache asks for the gateway's origin through a function, so saved catalogues can be told
    // apart by the server they came from. The backend is copied because the cache lives longer
    // than this call.
    hub->catalogueCache = std::make_shared<arcade::StoreCatalogueCache>(
        db::DBHelper::instance(), [backend] { return backend.gatewayOrigin(); });
    hub->resolveScope = [] { return resolveCurrentSyncScope(); };
    return hub;
}

} // namespace

// Builds the services in dependency order; most builders copy pointers from services, so a line
// moved up may silently capture null. Both parameters may be null. The messenger is kept by the
// update services and must outlive the result.
std::shared_ptr<const AppServices> AppServices::standard(const engine::PluginRegistry* plugins,
                                                         const engine::Messenger* messenger) {
    // Before anything can store a token or send a request, or open the database.
    TokenStore::setCredentialGate(ValidityGateLink::credentialGate());
    // An empty slot that breaks a circle: the database options need the cloud copy of a result,
    // while the repositories behind that copy need the database. The options share this pointer,
    // and buildStudentSync() puts the real function in later.
    const auto resultCopy = std::make_shared<std::function<void(const QVariantMap&)>>();
    db::DBHelper::setUpInstance(applicationDatabaseOptions(resultCopy));
    auto services = std::make_shared<AppServices>();
    services->reportCardSections =
        report_cards::databaseSections(db::DBHelper::instance(), &Preferences::instance());
    // Nearly everything below copies the backend and the links, so both are set before the first
    // client is built.
    services->backend = api::BackendConfig::current();
    services->links = api::SessionLinks::application(std::make_shared<ValidityGateLink>());
    services->copy = appCopy();
    // Has to precede the roster, student sync and contract, which copy the cloud pointers. Without
    // a registry these pointers stay null and the learner copies, roster and contract see a cloud
    // that is not initialised.
    if (plugins)
        buildCloud(*services, *plugins);
    // The one holder of the run: it goes to the outbox here and to the play hub further down.
    // Making a second holder for the hub would create a second journal.
    auto lessonJournal = std::make_shared<LessonJournalHolder>();
    connectOutbox(sync::NodeSyncService::instance(), lessonJournal, services->backend,
                  services->links);
    connectCentreRoster(*services);
    buildStudentSync(*services, resultCopy);
    services->legacy = legacyProviders(services->backend, services->links);
    services->postLogin = postLoginServices(services->backend, services->links);
    services->contract = contractProviders(*services);
    services->parentData = parentDataServices(*services);
    services->centreDashboard = centreDashboardServices(*services);
    buildCentreCatchupProviders(*services);
    services->learners = learnerScreenServices(services->backend, services->links);
    services->desktopUpdates = desktopUpdatesServices(messenger);
    // Filled by position, so the order must match the struct's declaration. legacy and postLogin
    // have been built just above; authServices() refuses null ones. cloudAuth may be null.
    AuthServiceParts authParts{services->legacy,          services->postLogin, services->cloudAuth,
                               &db::DBHelper::instance(), services->backend,   services->links};
    // Without a launcher openUrl stays empty, and desktopGoogleSignIn() then logs that and answers
    // false. The registration services differ here: they fall back to the desktop's own opener.
    if (const auto launcher = plugins ? plugins->get(plugins::kUrlLauncher) : nullptr)
        authParts.openUrl = [launcher](const QUrl& url) { return launcher->openUrl(url); };
    authParts.errors = services->errors;
    services->auth = authServices(std::move(authParts));
    services->centres = centresRepository(services->backend, services->links);
    services->registration = registrationServices(*services, plugins);
    services->evaluation = evaluation::EvaluationProviders::standard(
        db::DBHelper::instance(), services->backend, services->links);
    services->evaluationSend = evaluationSendServices(
        services->backend, config::legacyWebBaseUrl(config::BackendUrls::current()),
        services->links, plugins);
    // Comes before the arcade hub and the play hub, since the first takes the artwork cache and
    // both take the learner components.
    buildLearnerComponents(*services, plugins);
    services->arcadeJournals = runArcadeJournals();
    // Reads the journals set one line above. In the opposite order the hub would be built with
    // null journals and no error.
    services->arcadeHub = runArcadeHub(*services);
    buildReportCardServices(*services);
    services->savedEvaluations = savedEvaluationServices(*services);
    {
        stories::CentreStoryRepo::Options o;
        o.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Uses the contract's document store, so stories and dashboards read through the same
        // object; the contract must exist by now. The block limits the options to this step, and
        // its result is needed by the play hub next.
        o.cloud = services->contract->tessalyFirestoreStore();
        services->centreStories = std::make_shared<stories::CentreStoryRepo>(std::move(o));
    }
    services->playHub = playHubServices(*services, lessonJournal);
    // Lesson videos depend on the host's player: without the plug-in lessonVideos stays null, and
    // code that plays videos has to test for that.
    if (const auto playback = plugins ? plugins->get(plugins::kVideoPlayer) : nullptr)
        services->lessonVideos = std::make_shared<shared::VideoAssetControllerFactory>(
            playback, play::ArcadeAudioService::standardSupportFolder());
    if (plugins)
        services->speech = plugins->get(plugins::kTextToSpeech);
    services->schoolReports = family::standardSchoolReportServices();
    services->screens = appScreens();
    return services;
}

// Called with finished services, since it reads legacy. Closures that call SessionLink::instance()
// look it up on each call and so reach the link installed here without being rebuilt.
void installSessionLink(const AppServices& services) {
    // A confirmed expiry signs the legacy session state out as well.
    std::weak_ptr<providers::LegacyProviders> legacy = services.legacy;
    // The link is process-wide and can outlive the services. Holding the providers weakly lets
    // them be released, and an expiry confirmed after that skips the legacy sign-out.
    SessionLink::setInstance(std::make_shared<GatewaySessionLink>([legacy] {
        if (auto providers = legacy.lock())
            providers->sessionNotifier()->invalidateLocalState();
    }));
}

namespace {

// The tenant configuration of the last gateway profile this device kept, none without one.
QCoro::Task<std::optional<TenantConfig>> lastKnownTenantConfig() {
    // The store is hydrated before current() is read; otherwise a profile saved by an earlier run
    // might not be loaded yet and the result would be none. The profile is copied, so a later
    // change of tenant does not affect the parsing.
    session::ActiveTenantStore& tenants = session::ActiveTenantStore::instance();
    auto hydrate = tenants.ensureHydrated();
    co_await std::move(hydrate);
    const std::optional<Json> profile = tenants.current().me;
    co_return profile ? TenantConfig::fromProfile(*profile) : std::nullopt;
}

} // namespace

// Returns the manager already bound, or builds, initialises and binds one. Start-up and the
// gateway bootstrap both call it and so end up with the same manager. Errors while reading or
// initialising reach the caller through the task, and nothing is bound then.
QCoro::Task<std::shared_ptr<SessionManager>> runtimeSessionManager() {
    if (auto bound = SessionRuntime::sharedManager())
        co_return bound;
    debugLog(QStringLiteral("[post-login] binding SessionRuntime session manager"));
    // A saved session restored without the server keeps the centre's configuration it had.
    auto lastConfig = lastKnownTenantConfig();
    std::optional<TenantConfig> config = co_await std::move(lastConfig);
    auto manager =
        std::make_shared<SessionManager>(std::make_shared<SessionStorage>(), std::move(config));
    // Initialised before it is bound, so closures that read SessionRuntime do not meet a manager
    // whose stored session is still being read.
    co_await manager->initialize();
    // Another start-up step may have bound one while this one read the stored session.
    if (auto bound = SessionRuntime::sharedManager())
        co_return bound;
    // There is no suspension between the second test and this line, so no other coroutine on this
    // thread can bind in between. If calls A and B both start unbound and A finishes first, B
    // finds A's manager after its own initialize(), returns that one and drops its own.
    SessionRuntime::bind(manager);
    co_return manager;
}

// The start-up form of runtimeSessionManager(): it waits for the binding but lets no exception
// out, so an unreadable saved session does not stop the application from starting. After a failure
// the runtime may have no manager, and the session readers above then answer none.
QCoro::Task<void> bindSavedSession() {
    try {
        auto bind = runtimeSessionManager();
        co_await std::move(bind);
    } catch (...) {
        // The gateway bootstrap binds one after the next sign-in.
        debugLog(QStringLiteral("STARTUP: saved session not bound: ") +
                 describeError(std::current_exception()));
    }
}

} // namespace tessaly::app
