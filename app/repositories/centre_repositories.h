#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
namespace api {
class GatewayClient;
}
namespace db {
class DBHelper;
}
namespace session {
struct ActiveTenantContext;
class ActiveTenantStore;
} // namespace session
} // namespace tessaly

namespace tessaly::repositories {

// A centre of the directory.
struct CentreVm {
    QString id; // the main id; may be empty
    QString name = QStringLiteral("Centre");
    std::optional<QString> slug;
    std::optional<QString> franchiseId;
    std::optional<QString> sourceId;
    std::optional<QString> city;
    std::optional<QString> province;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> distance;

    // Cache entries and local rows.
    static CentreVm fromMap(const Json& map);
    static CentreVm fromMap(const QVariantMap& row);
    // A centre object of the gateway; none when it carries no id at all.
    static std::optional<CentreVm> fromGateway(const Json& object);
    Json toMap() const;

    bool operator==(const CentreVm&) const = default;
};

// One source of centres.
class CentresSource {
public:
    virtual ~CentresSource() = default;
    virtual QCoro::Task<QList<CentreVm>> fetchCentres() = 0;
};

// The centres of a tenant from the gateway.
class GatewayTenantRepository {
public:
    GatewayTenantRepository(std::shared_ptr<api::GatewayClient> client,
                            session::ActiveTenantStore& tenants);

    QCoro::Task<session::ActiveTenantContext> refreshContext();
    QCoro::Task<QList<CentreVm>> listCentresForActiveTenant();
    // The id goes into the path as one encoded segment; "." and ".." are refused.
    QCoro::Task<QList<CentreVm>> listCentresForTenant(QString tenantId);
    QCoro::Task<Json> getTenantConfig(QString tenantId);

private:
    std::shared_ptr<api::GatewayClient> client_;
    session::ActiveTenantStore& tenants_;
};

// The active tenant's centres; empty on any failure.
class MainApiCentresRepository : public CentresSource {
public:
    explicit MainApiCentresRepository(std::shared_ptr<GatewayTenantRepository> tenants);
    QCoro::Task<QList<CentreVm>> fetchCentres() override;

private:
    std::shared_ptr<GatewayTenantRepository> tenants_;
};

// The franchises table by name; empty on any failure.
class LocalDbCentresRepository : public CentresSource {
public:
    explicit LocalDbCentresRepository(db::DBHelper& database);
    QCoro::Task<QList<CentreVm>> fetchCentres() override;

private:
    db::DBHelper& database_;
};

// The directory: memory for 24 hours, else a preferences copy younger than 24 hours, else the
// gateway, else the local table. Never fails.
class CentresRepositoryImpl {
public:
    static inline const QString kCacheKey = QStringLiteral("centres_cache_v1");
    static inline const QString kCacheTimeKey = QStringLiteral("centres_cache_ts_v1");

    struct Deps {
        std::shared_ptr<CentresSource> main;
        std::shared_ptr<CentresSource> local;
        Preferences* preferences = nullptr;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // Refuses missing parts (std::invalid_argument).
    explicit CentresRepositoryImpl(Deps deps);

    QCoro::Task<QList<CentreVm>> fetchCentres();

private:
    std::optional<QList<CentreVm>> readCache(const QDateTime& now) const;
    QCoro::Task<void> writeCache(QList<CentreVm> centres);

    Deps deps_;
    std::optional<QList<CentreVm>> memory_;
    QDateTime fetchedAt_;
};

} // namespace tessaly::repositories
