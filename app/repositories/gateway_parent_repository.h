#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
namespace api {
class BearerSource;
class GatewayClient;
} // namespace api
namespace session {
class ActiveTenantStore;
}
} // namespace tessaly

namespace tessaly::repositories {

// A guardian of the active tenant and centre as the gateway lists it.
struct GatewayParent {
    QString guardianId; // empty when the server gave none
    QStringList studentSlugs;
    bool hasLoggedIn = false; // only the boolean true counts

    static GatewayParent fromJson(const Json& object);
};

// Trimmed, lower-cased slugs of the learners whose guardian has signed in, in first-seen order.
QStringList signedInLinkedStudentSlugs(const QList<GatewayParent>& parents);

// The guardians of the active tenant and centre, with the last answer per tenant and centre kept
// in the preferences store for when the gateway cannot be reached. Holds no state of its own.
class GatewayParentRepository {
public:
    struct Deps {
        std::shared_ptr<api::GatewayClient> client;
        session::ActiveTenantStore* tenants = nullptr;
        std::shared_ptr<api::BearerSource> tokens;
        // Asked at each use, so a store replaced meanwhile is never read dead.
        std::function<Preferences&()> preferences;
    };

    // Refuses missing parts (std::invalid_argument).
    explicit GatewayParentRepository(Deps deps);

    // With requireFresh the cache is never used: an empty list also stands for a failed load.
    // A failed profile refresh fails the call.
    QCoro::Task<QList<GatewayParent>> listParents(bool requireFresh = false);

    static QString cacheKey(const QString& tenantId, const std::optional<QString>& centreId);

private:
    QList<GatewayParent> readCache(const QString& key) const;

    Deps deps_;
};

} // namespace tessaly::repositories
