#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaly {
class Preferences;
namespace api {
class GatewayClient;
}
} // namespace tessaly

namespace tessaly::session {

// The active tenant and centre, the user's tenants and the last gateway profile.
struct ActiveTenantContext {
    std::optional<QString> tenantId;
    std::optional<QString> centreId;
    QStringList tenantIds;
    std::optional<Json> me;

    bool operator==(const ActiveTenantContext&) const = default;
};

// Keeps the active tenant context in the preferences store so start-up and offline routing know
// the last centre before the network answers. Every change is published through changed().
class ActiveTenantStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kTenantKey = QStringLiteral("active_tenant_id");
    static inline const QString kCentreKey = QStringLiteral("active_centre_id");
    static inline const QString kProfileKey = QStringLiteral("gateway_last_me");

    // Over the process-wide preferences.
    static ActiveTenantStore& instance();
    // Refuses a missing preferences store (MissingLinksError).
    explicit ActiveTenantStore(Preferences* preferences);

    QCoro::Task<void> ensureHydrated();
    const ActiveTenantContext& current() const { return current_; }
    bool hydrated() const { return hydrated_; }

    // Makes a gateway profile the active context; throws when the preferences store fails.
    QCoro::Task<ActiveTenantContext> applyProfile(Json profile);
    QCoro::Task<ActiveTenantContext> refreshFromMe(api::GatewayClient& client);
    QCoro::Task<void> clear();

    static QStringList tenantIdsOf(const std::optional<Json>& profile);

Q_SIGNALS:
    void changed(const tessaly::session::ActiveTenantContext& context);

private:
    Preferences& prefs() const;
    QCoro::Task<void> persist(const ActiveTenantContext& context);
    void publish(ActiveTenantContext context);

    explicit ActiveTenantStore(std::function<Preferences&()> preferences);

    std::function<Preferences&()> preferences_;
    ActiveTenantContext current_;
    bool hydrated_ = false;
};

// Whether the signed-in account is linked to a reading centre.
class AffiliationStore {
public:
    static inline const QString kKey = QStringLiteral("is_affiliated");
    static QCoro::Task<void> setAffiliated(bool value);
    static bool isAffiliated();
    static QCoro::Task<void> clear();
};

} // namespace tessaly::session
