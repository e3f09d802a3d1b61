#include "app/repositories/gateway_parent_repository.h"

#include "app/api/gateway_client.h"
#include "app/api/session_links.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/session/tenant/active_tenant_store.h"

#include <QSet>
#include <stdexcept>

namespace tessaly::repositories {
namespace {

const QString kCachePrefix = QStringLiteral("gateway_parents_cache::");

bool nonBlank(const std::optional<QString>& token) {
    return token && !token->trimmed().isEmpty();
}

QList<GatewayParent> parentsOf(const Json& list) {
    QList<GatewayParent> out;
    if (!list.is_array())
        return out;
    for (const Json& entry : list)
        if (entry.is_object())
            out << GatewayParent::fromJson(entry);
    return out;
}

} // namespace

GatewayParent GatewayParent::fromJson(const Json& object) {
    GatewayParent p;
    if (!object.is_object())
        return p;
    if (const Json* slugs = json::find(object, {"studentSlugs", "student_slugs"});
        slugs && slugs->is_array()) {
        for (const Json& slug : *slugs) {
            const QString text = json::textForm(slug);
            if (!text.isEmpty())
                p.studentSlugs << text;
        }
    }
    if (const Json* id = json::find(object, {"guardianId", "guardian_id", "parentId", "id"}))
        p.guardianId = json::textForm(*id);
    const auto logged = object.find("hasLoggedIn");
    p.hasLoggedIn = logged != object.end() && logged->is_boolean() && logged->get<bool>();
    return p;
}

QStringList signedInLinkedStudentSlugs(const QList<GatewayParent>& parents) {
    QStringList out;
    QSet<QString> seen;
    for (const GatewayParent& parent : parents) {
        if (!parent.hasLoggedIn)
            continue;
        for (const QString& slug : parent.studentSlugs) {
            const QString key = slug.trimmed().toLower();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            out << key;
        }
    }
    return out;
}

GatewayParentRepository::GatewayParentRepository(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.client || !deps_.tenants || !deps_.tokens || !deps_.preferences)
        throw std::invalid_argument("GatewayParentRepository needs its client, tenant store, "
                                    "token store and preferences");
}

QString GatewayParentRepository::cacheKey(const QString& tenantId,
                                          const std::optional<QString>& centreId) {
    const QString centre = centreId ? centreId->trimmed() : QStringLiteral("all");
    return kCachePrefix + tenantId + QStringLiteral("::") + centre;
}

QList<GatewayParent> GatewayParentRepository::readCache(const QString& key) const {
    const auto text = deps_.preferences().getString(key);
    if (!text || text->isEmpty())
        return {};
    const auto decoded = json::parse(text->toUtf8());
    return decoded ? parentsOf(*decoded) : QList<GatewayParent>{};
}

QCoro::Task<QList<GatewayParent>> GatewayParentRepository::listParents(bool requireFresh) {
    bool signedIn = nonBlank(co_await deps_.tokens->readNodeToken());
    if (!signedIn)
        signedIn = nonBlank(co_await deps_.tokens->readToken());
    if (!signedIn) {
        if (requireFresh)
            co_return QList<GatewayParent>{};
        co_return readCache(cacheKey(QStringLiteral("unknown"), std::nullopt));
    }

    co_await deps_.tenants->ensureHydrated();
    const session::ActiveTenantContext context =
        co_await deps_.tenants->refreshFromMe(*deps_.client);
    const QString tenant = context.tenantId.value_or(QString());
    if (tenant.isEmpty()) {
        if (requireFresh)
            co_return QList<GatewayParent>{};
        co_return readCache(cacheKey(QStringLiteral("unknown"), context.centreId));
    }
    const QString centre = context.centreId.value_or(QString());
    QList<QPair<QString, QString>> query{{QStringLiteral("tenantId"), tenant}};
    if (!centre.isEmpty())
        query.append({QStringLiteral("centreId"), centre});
    const QString key = cacheKey(tenant, context.centreId);

    try {
        Json list;
        try {
            list = co_await deps_.client->getJsonList(QStringLiteral("/app/guardians"), query);
        } catch (...) {
            list = Json();
        }
        if (list.is_null())
            list = co_await deps_.client->getJsonList(QStringLiteral("/app/parents"), query);
        auto store = deps_.preferences().setString(key, QString::fromUtf8(json::dump(list)));
        if (!co_await std::move(store))
            throw std::runtime_error("the guardian cache could not be written");
        co_return parentsOf(list);
    } catch (...) {
        debugLog(QStringLiteral("[gateway.parents] guardian list unavailable; ") +
                 (requireFresh ? QStringLiteral("none") : QStringLiteral("cached copy")));
    }
    if (requireFresh)
        co_return QList<GatewayParent>{};
    co_return readCache(key);
}

} // namespace tessaly::repositories
