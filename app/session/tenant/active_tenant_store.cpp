#include "app/session/tenant/active_tenant_store.h"

#include "app/api/gateway_client.h"
#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/preferences.h"

namespace tessaly::session {
namespace {

QString textOf(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    return json::asString(value).value_or(QString());
}

// The first key whose value is not null, as text.
QString firstText(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = map.find(key);
        if (it != map.end() && !it->is_null())
            return textOf(*it);
    }
    return {};
}

std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QCoro::Task<void> mustWrite(QCoro::Task<bool> write) {
    const bool written = co_await std::move(write);
    if (!written)
        throw TessalyException(QStringLiteral("The preferences store could not be written."));
}

} // namespace

ActiveTenantStore& ActiveTenantStore::instance() {
    static ActiveTenantStore store([]() -> Preferences& { return Preferences::instance(); });
    return store;
}

ActiveTenantStore::ActiveTenantStore(Preferences* preferences)
    : ActiveTenantStore(preferences ? std::function<Preferences&()>(
                                          [preferences]() -> Preferences& { return *preferences; })
                                    : std::function<Preferences&()>()) {}

ActiveTenantStore::ActiveTenantStore(std::function<Preferences&()> preferences)
    : preferences_(std::move(preferences)) {
    if (!preferences_)
        throw api::MissingLinksError(QStringLiteral("ActiveTenantStore needs a preferences store"));
}

Preferences& ActiveTenantStore::prefs() const {
    return preferences_();
}

QStringList ActiveTenantStore::tenantIdsOf(const std::optional<Json>& profile) {
    if (!profile || !profile->is_object())
        return {};
    const Json& map = *profile;
    const Json* list = json::find(map, {"tenantIds", "tenant_ids"});
    if (list && list->is_array()) {
        QStringList ids;
        for (const Json& item : *list) {
            const QString id = item.is_null() ? QString() : textOf(item);
            if (!id.isEmpty())
                ids.append(id);
        }
        return ids;
    }
    const QString single = firstText(map, {"tenantId", "tenant_id", "activeTenantId"});
    return single.isEmpty() ? QStringList{} : QStringList{single};
}

QCoro::Task<void> ActiveTenantStore::ensureHydrated() {
    if (hydrated_)
        co_return;
    auto& p = prefs();
    const auto tenant = p.getString(kTenantKey);
    const auto centre = p.getString(kCentreKey);
    std::optional<Json> me;
    if (const QString stored = p.getString(kProfileKey).value_or(QString()); !stored.isEmpty()) {
        if (auto parsed = json::parse(stored.toUtf8()); parsed && parsed->is_object())
            me = *parsed;
    }
    hydrated_ = true;
    publish({tenant, centre, tenantIdsOf(me), me});
}

QCoro::Task<ActiveTenantContext> ActiveTenantStore::applyProfile(Json profile) {
    co_await ensureHydrated();
    Json normalised = profile.is_object() ? std::move(profile) : Json::object();
    const QString tenant =
        firstText(normalised, {"tenantId", "tenant_id", "activeTenantId", "active_tenant_id"});
    if (!tenant.isEmpty()) {
        if (!normalised.contains("activeTenantId"))
            normalised["activeTenantId"] = tenant.toStdString();
        if (!normalised.contains("tenantIds"))
            normalised["tenantIds"] = Json::array({tenant.toStdString()});
    }
    ActiveTenantContext context;
    context.tenantIds = tenantIdsOf(normalised);
    context.tenantId = nonEmpty(
        firstText(normalised, {"activeTenantId", "active_tenant_id", "tenantId", "tenant_id"}));
    if (!context.tenantId && !context.tenantIds.isEmpty())
        context.tenantId = context.tenantIds.first();
    context.centreId = nonEmpty(
        firstText(normalised, {"centreId", "centre_id", "franchiseSlug", "franchise_slug"}));
    context.me = std::move(normalised);
    co_await persist(context);
    publish(context);
    co_return context;
}

QCoro::Task<ActiveTenantContext> ActiveTenantStore::refreshFromMe(api::GatewayClient& client) {
    Json profile = co_await client.getProfile();
    co_return co_await applyProfile(std::move(profile));
}

QCoro::Task<void> ActiveTenantStore::persist(const ActiveTenantContext& context) {
    auto& p = prefs();
    const QString tenant = context.tenantId.value_or(QString()).trimmed();
    if (tenant.isEmpty())
        co_await mustWrite(p.remove(kTenantKey));
    else
        co_await mustWrite(p.setString(kTenantKey, tenant));
    const QString centre = context.centreId.value_or(QString()).trimmed();
    if (centre.isEmpty())
        co_await mustWrite(p.remove(kCentreKey));
    else
        co_await mustWrite(p.setString(kCentreKey, centre));
    if (context.me)
        co_await mustWrite(p.setString(kProfileKey, QString::fromUtf8(json::dump(*context.me))));
}

QCoro::Task<void> ActiveTenantStore::clear() {
    auto& p = prefs();
    co_await mustWrite(p.remove(kTenantKey));
    co_await mustWrite(p.remove(kCentreKey));
    co_await mustWrite(p.remove(kProfileKey));
    hydrated_ = true;
    publish({});
}

void ActiveTenantStore::publish(ActiveTenantContext context) {
    current_ = std::move(context);
    Q_EMIT changed(current_);
}

QCoro::Task<void> AffiliationStore::setAffiliated(bool value) {
    co_await mustWrite(Preferences::instance().setBool(kKey, value));
}

bool AffiliationStore::isAffiliated() {
    return Preferences::instance().getBool(kKey).value_or(false);
}

QCoro::Task<void> AffiliationStore::clear() {
    co_await mustWrite(Preferences::instance().remove(kKey));
}

} // namespace tessaly::session
