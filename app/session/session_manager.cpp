/*
 * Builds the app session from one of two sources, the stored legacy data or a gateway bootstrap,
 * and publishes it to listeners. Both paths ask the validity gate first and fall back to the guest
 * when it has rejected the credential. Both then pass through resolved(), which adds what the
 * resolver derives from the session and the tenant configuration. A restored session leaves
 * ready() false; a gateway session sets it.
 */
#include "app/session/session_manager.h"

#include "app/session/session_auth.h"

namespace tessaly {

// A null storage is replaced by a default one, so initialize() can use it unchecked.
SessionManager::SessionManager(std::shared_ptr<SessionStorage> storage,
                               std::optional<TenantConfig> tenantConfig)
    : storage_(storage ? std::move(storage) : std::make_shared<SessionStorage>()),
      tenantConfig_(std::move(tenantConfig)) {}

AppSession SessionManager::mapLegacySession(const SessionData& data) {
    AppSession::Fields f;
    f.role = userRoleFromLegacyText(data.role);
    const QString slug = data.franchiseId.trimmed();
    if (!slug.isEmpty())
        f.tenantIds = QStringList{slug};
    if (!f.tenantIds.isEmpty())
        f.activeTenantId = f.tenantIds.first();
    f.centreId = slug;
    const QString guardian = data.guardianId.trimmed();
    // Parents without a guardian id fall back to their own slug: an empty guardianId with userSlug
    // "p7" gives "p7". Other roles leave the field unset, while the bootstrap below keeps the
    // trimmed original, even when empty.
    if (f.role == UserRole::parent || f.role == UserRole::affiliatedParent)
        f.guardianId = guardian.isEmpty() ? data.userSlug : guardian;
    f.userId = data.userSlug;
    f.displayName = data.displayName;
    f.studentSlugs = data.studentSlugs;
    f.isAuthenticated = data.isAuthenticated;
    f.loadedAt = QDateTime::currentDateTime();

    AppBootstrap b;
    b.tenantId = f.tenantIds.isEmpty() ? QString() : f.tenantIds.first();
    b.role = data.role;
    b.guardianId = guardian;
    b.studentSlugs = data.studentSlugs;
    b.linkedStudents = data.linkedStudents;
    f.bootstrap = std::move(b);
    return AppSession(std::move(f));
}

AppSession SessionManager::resolved(const AppSession& session) const {
    return session.copyWith(resolver_.resolve(session, tenantConfig_));
}

QCoro::Task<void> SessionManager::initialize() {
    const SessionData data = co_await storage_->read();
    // Asked after the read, because the credential may be rejected while the read is suspended.
    if (TessalySessionAuth::instance().isRejected()) {
        clear();
        co_return;
    }
    session_ = resolved(mapLegacySession(data));
    ready_ = false;
    publish();
}

void SessionManager::applyGatewaySession(const AppSession& session,
                                         std::optional<TenantConfig> tenantConfig) {
    if (TessalySessionAuth::instance().isRejected()) {
        clear();
        return;
    }
    // Must precede resolved(), which reads tenantConfig_. Without a new configuration the previous
    // one is used.
    if (tenantConfig)
        tenantConfig_ = std::move(tenantConfig);
    session_ = resolved(session);
    ready_ = true;
    publish();
}

void SessionManager::clear() {
    session_ = AppSession::guest();
    ready_ = false;
    publish();
}

void SessionManager::dispose() {
    if (disposed_)
        return;
    // Set before the signal, so a listener that calls back into clear() publishes nothing more.
    // The signal in turn must precede the disconnect, or nobody would receive it.
    disposed_ = true;
    Q_EMIT sessionsClosed();
    disconnect(this, nullptr, nullptr, nullptr);
}

void SessionManager::publish() {
    if (disposed_)
        return;
    Q_EMIT changed();
    Q_EMIT sessions(session_);
}

} // namespace tessaly
