#include "app/repositories/centre_repositories.h"

#include "app/api/gateway_client.h"
#include "app/api/path_segment.h"
#include "app/core/json_text.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/session/tenant/active_tenant_store.h"

#include <stdexcept>

namespace tessaly::repositories {
namespace {

constexpr qint64 kMaxAgeMs = 24LL * 60 * 60 * 1000;

std::optional<QString> textOf(const Json& object, json::Keys keys) {
    const Json* v = json::find(object, keys);
    return v ? std::optional<QString>(json::textForm(*v)) : std::nullopt;
}

std::optional<double> coordinate(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_number())
        return it->get<double>();
    bool ok = false;
    const double d = json::textForm(*it).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

Json optionalText(const std::optional<QString>& v) {
    return v ? Json(json::toStd(*v)) : Json();
}

Json optionalReal(const std::optional<double>& v) {
    return v ? Json(*v) : Json();
}

QList<CentreVm> mapGatewayList(const Json& list) {
    QList<CentreVm> out;
    if (!list.is_array())
        return out;
    for (const Json& entry : list) {
        if (!entry.is_object())
            continue;
        if (auto centre = CentreVm::fromGateway(entry))
            out << *centre;
    }
    return out;
}

} // namespace

CentreVm CentreVm::fromMap(const Json& map) {
    CentreVm c;
    if (!map.is_object())
        return c;
    c.slug = textOf(map, {"slug"});
    c.franchiseId = textOf(map, {"franchise_id"});
    c.sourceId = textOf(map, {"id"});
    if (c.slug && !c.slug->isEmpty())
        c.id = *c.slug;
    else if (c.franchiseId && !c.franchiseId->isEmpty())
        c.id = *c.franchiseId;
    else
        c.id = c.sourceId.value_or(QString());
    c.name = textOf(map, {"name"}).value_or(QStringLiteral("Centre"));
    c.city = textOf(map, {"city"});
    c.province = textOf(map, {"province"});
    c.latitude = coordinate(map, "latitude");
    c.longitude = coordinate(map, "longitude");
    return c;
}

CentreVm CentreVm::fromMap(const QVariantMap& row) {
    Json map = Json::object();
    for (auto it = row.begin(); it != row.end(); ++it)
        map[json::toStd(it.key())] = json::fromVariant(it.value());
    return fromMap(map);
}

std::optional<CentreVm> CentreVm::fromGateway(const Json& object) {
    const auto raw = textOf(object, {"centreId", "id", "franchise_id", "slug"});
    if (!raw)
        return std::nullopt; // nothing to address the centre by
    CentreVm c;
    c.slug = textOf(object, {"franchiseSlug", "slug"}).value_or(*raw);
    c.name =
        textOf(object, {"displayName", "name", "franchiseName"}).value_or(QStringLiteral("Centre"));
    c.city = textOf(object, {"city"});
    c.province = textOf(object, {"province"});
    c.id = raw->isEmpty() ? *c.slug : *raw;
    c.franchiseId = *raw;
    c.sourceId = *raw;
    return c;
}

Json CentreVm::toMap() const {
    Json m = Json::object();
    m["slug"] = optionalText(slug);
    m["franchise_id"] = optionalText(franchiseId);
    m["id"] = json::toStd(sourceId.value_or(id));
    m["name"] = json::toStd(name);
    m["city"] = optionalText(city);
    m["province"] = optionalText(province);
    m["latitude"] = optionalReal(latitude);
    m["longitude"] = optionalReal(longitude);
    m["distance"] = optionalReal(distance);
    m["distance_available"] = false;
    return m;
}

GatewayTenantRepository::GatewayTenantRepository(std::shared_ptr<api::GatewayClient> client,
                                                 session::ActiveTenantStore& tenants)
    : client_(std::move(client)), tenants_(tenants) {
    if (!client_)
        throw std::invalid_argument("GatewayTenantRepository needs its gateway client");
}

QCoro::Task<session::ActiveTenantContext> GatewayTenantRepository::refreshContext() {
    return tenants_.refreshFromMe(*client_);
}

QCoro::Task<QList<CentreVm>> GatewayTenantRepository::listCentresForActiveTenant() {
    auto refresh = refreshContext();
    const session::ActiveTenantContext context = co_await std::move(refresh);
    const QString tenant = context.tenantId.value_or(QString());
    if (tenant.isEmpty())
        co_return QList<CentreVm>{};
    co_return co_await listCentresForTenant(tenant);
}

QCoro::Task<QList<CentreVm>> GatewayTenantRepository::listCentresForTenant(QString tenantId) {
    if (tenantId.trimmed().isEmpty())
        co_return QList<CentreVm>{};
    const QString segment = api::pathSegment(tenantId);
    const QStringList paths{QStringLiteral("/admin/tenants/") + segment +
                                QStringLiteral("/centres"),
                            QStringLiteral("/tenants/") + segment + QStringLiteral("/centres")};
    for (const QString& path : paths) {
        QList<CentreVm> centres;
        try {
            const Json list = co_await client_->getJsonList(path);
            centres = mapGatewayList(list);
        } catch (...) {
            debugLog(QStringLiteral("[centres] a tenant centre path failed; trying the next"));
        }
        if (!centres.isEmpty())
            co_return centres;
    }
    const Json config = co_await getTenantConfig(tenantId);
    const auto listed = config.find("centres");
    if (listed == config.end() || !listed->is_array())
        co_return QList<CentreVm>{};
    co_return mapGatewayList(*listed);
}

QCoro::Task<Json> GatewayTenantRepository::getTenantConfig(QString tenantId) {
    if (tenantId.trimmed().isEmpty())
        co_return Json::object();
    const QString path =
        QStringLiteral("/tenants/") + api::pathSegment(tenantId) + QStringLiteral("/config");
    co_return co_await client_->getJson(path);
}

MainApiCentresRepository::MainApiCentresRepository(std::shared_ptr<GatewayTenantRepository> tenants)
    : tenants_(std::move(tenants)) {
    if (!tenants_)
        throw std::invalid_argument("MainApiCentresRepository needs its tenant repository");
}

QCoro::Task<QList<CentreVm>> MainApiCentresRepository::fetchCentres() {
    try {
        co_return co_await tenants_->listCentresForActiveTenant();
    } catch (...) {
        debugLog(QStringLiteral("[centres] the gateway gave no centres"));
    }
    co_return QList<CentreVm>{};
}

LocalDbCentresRepository::LocalDbCentresRepository(db::DBHelper& database) : database_(database) {}

QCoro::Task<QList<CentreVm>> LocalDbCentresRepository::fetchCentres() {
    QList<CentreVm> out;
    try {
        const db::SqlRows rows = co_await database_.getAllFranchises();
        for (const db::SqlRow& row : rows)
            out << CentreVm::fromMap(row);
    } catch (...) {
        debugLog(QStringLiteral("[centres] the local centres could not be read"));
        out.clear();
    }
    co_return out;
}

CentresRepositoryImpl::CentresRepositoryImpl(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.main || !deps_.local || !deps_.preferences || !deps_.now)
        throw std::invalid_argument("CentresRepositoryImpl needs both sources, the preferences "
                                    "and a clock");
}

std::optional<QList<CentreVm>> CentresRepositoryImpl::readCache(const QDateTime& now) const {
    const auto stamp = deps_.preferences->getInt(kCacheTimeKey);
    if (!stamp || now.toMSecsSinceEpoch() - *stamp >= kMaxAgeMs)
        return std::nullopt;
    const auto text = deps_.preferences->getString(kCacheKey);
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto decoded = json::parse(text->toUtf8());
    if (!decoded || !decoded->is_array())
        return std::nullopt;
    QList<CentreVm> out;
    for (const Json& entry : *decoded)
        if (entry.is_object())
            out << CentreVm::fromMap(entry);
    return out;
}

QCoro::Task<void> CentresRepositoryImpl::writeCache(QList<CentreVm> centres) {
    Json list = Json::array();
    for (const CentreVm& c : centres)
        list.push_back(c.toMap());
    try {
        auto store = deps_.preferences->setString(kCacheKey, QString::fromUtf8(json::dump(list)));
        if (co_await std::move(store)) {
            auto stamp = deps_.preferences->setInt(kCacheTimeKey, deps_.now().toMSecsSinceEpoch());
            co_await std::move(stamp);
        }
    } catch (...) {
        debugLog(QStringLiteral("[centres] the centre cache could not be written"));
    }
}

QCoro::Task<QList<CentreVm>> CentresRepositoryImpl::fetchCentres() {
    const QDateTime now = deps_.now();
    if (memory_ && fetchedAt_.isValid() && fetchedAt_.msecsTo(now) < kMaxAgeMs) {
        QList<CentreVm> held = *memory_;
        co_return held;
    }
    std::optional<QList<CentreVm>> cached;
    try {
        cached = readCache(now);
    } catch (...) {
        cached.reset();
    }
    QList<CentreVm> list;
    if (cached) {
        list = *cached;
    } else {
        list = co_await deps_.main->fetchCentres();
        if (list.isEmpty())
            list = co_await deps_.local->fetchCentres();
        if (!list.isEmpty())
            co_await writeCache(list);
    }
    memory_ = list;
    fetchedAt_ = now;
    co_return list;
}

} // namespace tessaly::repositories
