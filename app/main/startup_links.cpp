#include "app/main/startup_links.h"

#include "app/api/identity_api.h"
#include "app/cloud/cloud_auth.h"
#include "app/core/log.h"
#include "app/core/platform/media_runtime.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/family_kid_mode/shared_phone_session.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_link.h"
#include "app/session/session_scope.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/sync/node_sync_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace tessaly::app {
namespace {

void loadSqlite() {
    // Opening and closing an in-memory database loads the driver and SQLite itself; the local
    // database later opens through the same, process-wide driver.
    const QString name =
        QStringLiteral("tessaly-startup-") + QUuid::createUuid().toString(QUuid::Id128);
    bool opened = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        opened = db.open();
        if (!opened)
            error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    debugLog(opened ? QStringLiteral("STARTUP: SQLite ready")
                    : QStringLiteral("STARTUP: SQLite could not be loaded: ") + error);
}

} // namespace

IdentityStartup::IdentityStartup(api::BackendConfig backend) : backend_(std::move(backend)) {}

QCoro::Task<bool> IdentityStartup::isAffiliated() {
    co_return session::AffiliationStore::isAffiliated();
}

QCoro::Task<void> IdentityStartup::healthCheck() {
    api::IdentityClientOptions options;
    options.config = backend_;
    auto check = api::IdentityApi::healthCheck(std::move(options));
    const bool healthy = co_await std::move(check);
    debugLog(QStringLiteral("STARTUP: identity service ") +
             (healthy ? QStringLiteral("healthy") : QStringLiteral("not reachable")));
}

StartupServices StartupServices::standard() {
    StartupServices s;
    s.isolateSharedPhone = isolateSharedPhoneWith(std::make_shared<family::NoCloudSignIn>());
    s.initialiseMediaPlayer = []() -> QCoro::Task<void> {
        // Not awaited: the host starts the load after its first frame (the dynamic loader's
        // one lock would stall the GUI thread's own loading), and a player awaits it.
        platform::MediaRuntime::whenLoaded(
            QCoreApplication::instance(), [](const std::optional<QString>& version) {
                debugLog(version
                             ? QStringLiteral("STARTUP: media player library ready (client API ") +
                                   *version + u')'
                             : QStringLiteral("STARTUP: media player library not found; playback "
                                              "is unavailable"));
            });
        co_return;
    };
    s.initialiseSqlite = [] {
        loadSqlite();
        // Outbox rows carry the scope of the signed-in account's tokens.
        sync::NodeSyncService::instance().setSyncScopeSource(defaultSyncScopeResolver());
        db::DBHelper::instance().setLearnerOutboxScope(defaultSyncScopeResolver());
    };
    s.contentPackBinding = arcade::normalContentPackBinding;
    s.startArcadeCloud = [] { arcade::ArcadeCloudService::instance().start(); };
    s.startPushTokens = [] {
        // Push messages are not delivered on the desktop: the service has nothing to start.
        debugLog(QStringLiteral("STARTUP: push tokens are not supported on this platform"));
    };
    return s;
}

std::function<QCoro::Task<void>()>
isolateSharedPhoneWith(std::shared_ptr<family::ParentCloudSession> parentCloud) {
    return [parentCloud]() -> QCoro::Task<void> {
        family::SharedPhoneSession::Dependencies deps;
        deps.preferences = &Preferences::instance();
        deps.cloud = parentCloud;
        deps.setProtectedReturnPending = [](bool pending) {
            SessionLink::instance().setProtectedReturnPending(pending);
        };
        co_await family::SharedPhoneSession::isolateOnStartup(std::move(deps));
    };
}

void connectCloudSignIn(StartupServices& startup, std::shared_ptr<cloud::CloudAuth> cloudAuth) {
    startup.isolateSharedPhone =
        cloudAuth ? isolateSharedPhoneWith(std::make_shared<family::CloudParentSession>(cloudAuth))
                  : isolateSharedPhoneWith(std::make_shared<family::NoCloudSignIn>());
}

LocalSessionCleanup::Collaborators sessionCleanupSteps(std::shared_ptr<cloud::CloudAuth> cloudAuth,
                                                       AuthStartupLink* jwt) {
    LocalSessionCleanup::Collaborators steps;
    if (cloudAuth) {
        steps.signOutCloudAuth = [cloudAuth] { return cloudAuth->signOut(); };
    } else {
        auto logged = std::make_shared<bool>(false);
        steps.signOutCloudAuth = [logged]() -> QCoro::Task<void> {
            if (!*logged) {
                *logged = true;
                debugLog(
                    QStringLiteral("[cloud-auth] no cloud is configured: nothing to sign out"));
            }
            co_return;
        };
    }
    // A QPointer, not a weak_ptr: the module's control block may live in the application
    // library, which the host unloads before the process clears these steps.
    steps.signOutJwt = [module = QPointer<AuthStartupLink>(jwt)]() -> QCoro::Task<void> {
        if (module)
            co_await module->signOut();
    };
    // Sign-out forgets the centre scope too.
    steps.clearActiveTenant = [] { return session::ActiveTenantStore::instance().clear(); };
    steps.clearAffiliation = [] { return session::AffiliationStore::clear(); };
    return steps;
}

} // namespace tessaly::app
