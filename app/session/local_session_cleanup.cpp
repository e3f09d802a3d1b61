#include "app/session/local_session_cleanup.h"

#include "app/auth/token_store.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/services/device_token_service.h"
#include "app/services/shared_phone_vault.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/session/tessaly_logout.h"

namespace tessaly {
namespace {

// The entry point hands every step in; a missing one fails alone and the sign-out goes on.
LocalSessionCleanup::Step missing(const char* what) {
    return [what]() -> QCoro::Task<void> {
        throw std::logic_error(std::string(what) + " was not handed in");
        co_return;
    };
}

LocalSessionCleanup::Collaborators& collaboratorsRef() {
    static LocalSessionCleanup::Collaborators c;
    return c;
}

QCoro::Task<void> isolated(const char* name, LocalSessionCleanup::Step step) {
    try {
        co_await step();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[logout] clean-up step %1 failed: %2")
                     .arg(QLatin1String(name), QString::fromUtf8(e.what())));
    } catch (...) {
        debugLog(QStringLiteral("[logout] clean-up step %1 failed").arg(QLatin1String(name)));
    }
}

} // namespace

void LocalSessionCleanup::setCollaborators(Collaborators c) {
    collaboratorsRef() = std::move(c);
}

LocalSessionCleanup::Collaborators LocalSessionCleanup::collaborators() {
    Collaborators c = collaboratorsRef();
    if (!c.signOutCloudAuth)
        c.signOutCloudAuth = missing("the cloud sign-out");
    if (!c.clearActiveTenant)
        c.clearActiveTenant = missing("the active tenant store");
    if (!c.clearAffiliation)
        c.clearAffiliation = missing("the affiliation store");
    return c;
}

QCoro::Task<void> LocalSessionCleanup::clearAuthSession(ClearAuthSessionOptions options) {
    SessionScopeChanges::sessionChanged(false);
    Preferences& prefs = Preferences::instance();
    // Without the barrier a later bearer read could hand out the old session: the caller hears.
    auto barrier = prefs.setBool(token_keys::reauthenticationRequired, true);
    if (!co_await std::move(barrier))
        throw SignOutNotRecordedException();
    co_await DeviceTokenService::instance().stopForLogout();

    const Collaborators c = collaborators();
    const bool clearIdentityTokens = options.clearIdentityTokens;
    const Step clearLegacySession = []() -> QCoro::Task<void> {
        SessionStorage storage;
        co_await storage.clear();
    };
    const Step clearTokens = [clearIdentityTokens]() -> QCoro::Task<void> {
        TokenStore store;
        co_await store.clearAllAuthTokens(clearIdentityTokens);
    };
    const Step signOutJwt = c.signOutJwt ? c.signOutJwt : []() -> QCoro::Task<void> { co_return; };
    const Step clearVault = [] { return SharedPhoneVault::clear(); };
    const Step clearSessionManager = []() -> QCoro::Task<void> {
        SessionManager* manager = SessionRuntime::manager();
        if (manager)
            manager->clear();
        co_return;
    };
    const Step clearSignInPreferences = []() -> QCoro::Task<void> {
        Preferences& p = Preferences::instance();
        co_await p.setBool(token_keys::skipAutoRestoreOnce, true);
        const QStringList keys{
            QStringLiteral("last_main_login_email"), QStringLiteral("cloud_connected"),
            QStringLiteral("cloud_persona"),         QStringLiteral("cloud_franchise_slug"),
            QStringLiteral("cloud_guardian_slug"),   QStringLiteral("cloud_student_slugs")};
        for (const QString& key : keys)
            co_await p.remove(key);
    };

    co_await isolated("legacy session", clearLegacySession);
    co_await isolated("tokens", clearTokens);
    co_await isolated("cloud sign-out", c.signOutCloudAuth);
    co_await isolated("jwt sign-out", signOutJwt);
    if (!options.preserveSharedParent)
        co_await isolated("shared phone vault", clearVault);
    co_await isolated("active tenant", c.clearActiveTenant);
    co_await isolated("affiliation", c.clearAffiliation);
    co_await isolated("session manager", clearSessionManager);
    co_await isolated("sign-in preferences", clearSignInPreferences);
}

QCoro::Task<void> LocalSessionCleanup::clear() {
    Step local = [] { return clearAuthSession({.clearIdentityTokens = true}); };
    TessalyLogout logout;
    co_await logout.run(local);
}

QCoro::Task<void> LocalSessionCleanup::suppressAutoRestoreOnce() {
    try {
        co_await Preferences::instance().setBool(token_keys::skipAutoRestoreOnce, true);
    } catch (...) {
        debugLog(QStringLiteral("[logout] auto-restore skip not stored: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace tessaly
