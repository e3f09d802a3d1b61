#pragma once

#include "app/session/app_session.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace tessaly {

// Holds the signed-in session. Every change notifies changed() first and then emits the session
// on sessions(), the broadcast stream.
class SessionManager : public QObject {
    Q_OBJECT
public:
    // A holder for a new run may start from the tenant configuration the last run applied:
    // the saved session it restores has none of its own.
    explicit SessionManager(std::shared_ptr<SessionStorage> storage,
                            std::optional<TenantConfig> tenantConfig = std::nullopt);

    const AppSession& session() const { return session_; }
    bool ready() const { return ready_; }
    const std::optional<TenantConfig>& tenantConfig() const { return tenantConfig_; }

    // Takes the stored legacy session; a failing read leaves the current session in place.
    QCoro::Task<void> initialize();
    // A complete session from the gateway bootstrap; a given configuration replaces the old one.
    void applyGatewaySession(const AppSession& session, std::optional<TenantConfig> tenantConfig);
    // Back to the guest; the tenant configuration stays.
    void clear();
    // For a holder that is being replaced: nothing is published after this.
    void dispose();

    static AppSession mapLegacySession(const SessionData& data);

Q_SIGNALS:
    void changed();
    void sessions(const tessaly::AppSession& session);
    void sessionsClosed();

private:
    void publish();
    AppSession resolved(const AppSession& session) const;

    std::shared_ptr<SessionStorage> storage_;
    CapabilityResolver resolver_;
    AppSession session_ = AppSession::guest();
    bool ready_ = false;
    std::optional<TenantConfig> tenantConfig_;
    bool disposed_ = false;
};

} // namespace tessaly
