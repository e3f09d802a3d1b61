#include "app/session/post_login.h"

#include "app/core/json_text.h"

namespace tessaly::post_login {
namespace {

using json::firstText;
using json::textOf;

const Json* present(const Json& map, json::Keys keys) {
    return json::find(map, keys);
}

QString centreIdOf(const Json& centre) {
    return firstText(centre, {"centreId", "franchiseId", "franchiseSlug", "id"}).trimmed();
}

QString centreNameOf(const Json& centre) {
    return firstText(centre,
                     {"displayName", "display_name", "name", "franchiseName", "franchise_name"})
        .trimmed();
}

bool isStaff(UserRole role) {
    return role == UserRole::institutionAdmin || role == UserRole::institutionStaff ||
           role == UserRole::superAdmin;
}

bool isParent(UserRole role) {
    return role == UserRole::parent || role == UserRole::affiliatedParent;
}

std::optional<QString> firstOf(const QStringList& list) {
    return list.isEmpty() ? std::nullopt : std::optional<QString>(list.first());
}

} // namespace

QStringList readStringList(const Json* value) {
    QStringList out;
    if (value && value->is_array())
        for (const Json& item : *value) {
            const QString t = textOf(item);
            if (!t.isEmpty())
                out << t;
        }
    return out;
}

bool looseBool(const Json* value) {
    return tenantSwitch(value);
}

QString firstNonEmpty(std::initializer_list<std::optional<QString>> candidates) {
    for (const auto& c : candidates)
        if (c && !c->trimmed().isEmpty())
            return c->trimmed();
    return QString();
}

UserRole mapRole(const Json& profile, const AppBootstrap& bootstrap) {
    const Json* roleValue = present(profile, {"role", "corvantaRole", "corvanta_role"});
    const QString role = (roleValue ? textOf(*roleValue) : bootstrap.role).toLower();
    const QString platform = firstText(profile, {"platformRole", "platform_role"}).toLower();
    QString accountType;
    if (bootstrap.institutionAccess)
        accountType = firstText(*bootstrap.institutionAccess, {"accountType"}).toLower();
    const Json* guardianValue = present(profile, {"guardianId", "guardian_id"});
    const QString guardian =
        (guardianValue ? textOf(*guardianValue) : bootstrap.guardianId).trimmed().toLower();

    auto has = [](const QString& text, const char* marker) {
        return text.contains(QLatin1String(marker));
    };
    const bool parentLike = has(role, "parent") || has(role, "guardian") ||
                            has(platform, "parent") || has(platform, "guardian");
    if (platform == u"super_admin" || has(role, "super"))
        return UserRole::superAdmin;
    if (parentLike || !guardian.isEmpty()) {
        const QString centre =
            firstText(profile, {"activeCentreId", "active_centre_id", "centreId"}).trimmed();
        if (!centre.isEmpty() || has(role, "affiliated") || has(platform, "affiliated"))
            return UserRole::affiliatedParent;
        return UserRole::parent;
    }
    const bool adminText = role == u"admin" || (has(role, "institution") && has(role, "admin")) ||
                           has(role, "centre_admin") || has(role, "tenant_admin") ||
                           has(role, "owner");
    if (accountType == u"institution_user")
        return adminText ? UserRole::institutionAdmin : UserRole::institutionStaff;
    if (accountType == u"parent" || accountType == u"individual")
        return UserRole::parent;
    if (adminText)
        return UserRole::institutionAdmin;
    if (has(role, "institution") || has(role, "teacher") || has(role, "franchise") ||
        has(role, "staff"))
        return UserRole::institutionStaff;
    if (has(role, "affiliated"))
        return UserRole::affiliatedParent;
    if (has(role, "parent") || has(role, "guardian"))
        return UserRole::parent;
    return UserRole::guest;
}

QString bootstrapCentreId(const AppBootstrap& bootstrap) {
    if (bootstrap.hasCentreId)
        return bootstrap.centreId.value_or(QString());
    if (bootstrap.institutionAccess) {
        const QString access = firstText(*bootstrap.institutionAccess, {"centreId"}).trimmed();
        if (!access.isEmpty())
            return access;
    }
    for (const Json& centre : bootstrap.centres) {
        const QString id = centreIdOf(centre);
        if (!id.isEmpty())
            return id;
    }
    return QString();
}

QString bootstrapDisplayName(const AppBootstrap& bootstrap) {
    const QString centreId = bootstrapCentreId(bootstrap);
    for (const Json& centre : bootstrap.centres) {
        const QString name = centreNameOf(centre);
        if (centreIdOf(centre) == centreId && !name.isEmpty())
            return name;
    }
    return centreId.isEmpty() ? bootstrap.tenantId : centreId;
}

QString readDisplayName(const Json& profile) {
    const QString first =
        firstText(profile, {"first_name", "firstName", "given_name", "givenName"}).trimmed();
    const QString last =
        firstText(profile, {"surname", "last_name", "lastName", "family_name", "familyName"})
            .trimmed();
    if (!first.isEmpty() && !last.isEmpty())
        return first + u' ' + last;
    return firstText(profile,
                     {"displayName", "display_name", "guardianName", "guardian_name", "parentName",
                      "parent_name", "fullName", "full_name", "name", "username", "email"})
        .trimmed();
}

AppSession mapMeToSession(const Json& profile, const AppBootstrap& bootstrap) {
    AppSession::Fields f;
    f.userId = firstText(profile, {"uid", "userSlug", "user_slug"});
    f.role = mapRole(profile, bootstrap);
    const QStringList profileTenants =
        readStringList(present(profile, {"tenantIds", "tenant_ids"}));
    f.tenantIds = profileTenants;
    if (f.tenantIds.isEmpty() && !bootstrap.tenantId.trimmed().isEmpty())
        f.tenantIds = {bootstrap.tenantId.trimmed()};
    if (const Json* active = present(profile, {"activeTenantId", "active_tenant_id"}))
        f.activeTenantId = textOf(*active);
    else if (!profileTenants.isEmpty())
        f.activeTenantId = profileTenants.first();
    else
        f.activeTenantId = bootstrap.tenantId;
    const QString centre = bootstrapCentreId(bootstrap);
    if (!centre.isEmpty())
        f.centreId = centre;
    const QString name = readDisplayName(profile);
    f.displayName = name.isEmpty() ? bootstrapDisplayName(bootstrap) : name;
    f.email = firstText(profile, {"email"});
    if (isParent(f.role))
        f.guardianId =
            firstText(profile, {"guardianId", "guardian_id", "userSlug", "user_slug", "uid"});
    f.studentSlugs = bootstrap.studentSlugs;
    f.isAuthenticated = true;
    f.loadedAt = QDateTime::currentDateTime();
    f.bootstrap = bootstrap;
    return AppSession(f);
}

std::optional<TenantConfig> mapTenantConfig(const Json& profile) {
    return TenantConfig::fromProfile(profile);
}

QString resolveCentreId(const AppSession& session, const QString& tenantFallback) {
    const QString own = session.centreId().value_or(QString()).trimmed();
    if (!own.isEmpty())
        return own;
    const auto& bootstrap = session.bootstrap();
    if (bootstrap && bootstrap->institutionAccess) {
        const QString access = firstText(*bootstrap->institutionAccess, {"centreId"}).trimmed();
        if (!access.isEmpty())
            return access;
    }
    if (!bootstrap)
        return tenantFallback;
    for (const Json& centre : bootstrap->centres) {
        const QString id = centreIdOf(centre);
        if (!id.isEmpty())
            return id;
    }
    return tenantFallback;
}

QString resolveCentreDisplayName(const AppSession& session, const QString& tenantFallback) {
    const QString own = session.displayName().trimmed();
    if (!own.isEmpty())
        return own;
    if (const auto& bootstrap = session.bootstrap()) {
        const QString active = session.activeTenantId().value_or(QString());
        for (const Json& centre : bootstrap->centres) {
            const bool isActive = (centre.contains("isActive") && centre["isActive"].is_boolean() &&
                                   centre["isActive"].get<bool>()) ||
                                  (centre.contains("active") && centre["active"].is_boolean() &&
                                   centre["active"].get<bool>()) ||
                                  (centre.contains("id") && textOf(centre["id"]) == active);
            if (isActive) {
                const QString name = centreNameOf(centre);
                if (!name.isEmpty())
                    return name;
                break;
            }
        }
    }
    if (!tenantFallback.isEmpty())
        return tenantFallback;
    return QStringLiteral("Centre");
}

Destination routeTarget(const AppSession& session) {
    QString tenant = session.activeTenantId().value_or(QString());
    if (tenant.isEmpty() && !session.tenantIds().isEmpty())
        tenant = session.tenantIds().first();
    const QString centreId = resolveCentreId(session, tenant);
    const QString centreName = resolveCentreDisplayName(session, tenant);
    Destination d;
    if (isStaff(session.role()) && !tenant.isEmpty()) {
        d.kind = Destination::Kind::institutionDashboard;
        d.franchiseId = centreId.isEmpty() ? tenant : centreId;
        d.franchiseName = centreName;
    } else if (isParent(session.role())) {
        d.kind = Destination::Kind::parentDashboard;
        d.showAffiliationCard = session.role() == UserRole::affiliatedParent;
        if (!centreId.isEmpty())
            d.parentFranchiseId = centreId;
    }
    return d;
}

QString offlineFranchiseName(const AppSession& session) {
    QString name;
    if (session.bootstrap() && !session.bootstrap()->centres.isEmpty())
        name = firstText(session.bootstrap()->centres.first(),
                         {"name", "franchiseName", "displayName"})
                   .trimmed();
    return firstNonEmpty({name, session.displayName(), QStringLiteral("Center")});
}

Destination offlineTarget(const AppSession& session, const session::ActiveTenantContext& stored,
                          bool affiliated) {
    const auto& bootstrap = session.bootstrap();
    const bool staff = isStaff(session.role());
    const QString bootstrapRole = bootstrap ? bootstrap->role.toLower() : QString();
    const bool parentLike = isParent(session.role()) ||
                            bootstrapRole.contains(QStringLiteral("guardian")) ||
                            bootstrapRole.contains(QStringLiteral("parent")) ||
                            (bootstrap && !bootstrap->guardianId.trimmed().isEmpty()) ||
                            !session.guardianId().value_or(QString()).trimmed().isEmpty();
    const QString bootCentre = bootstrap ? bootstrapCentreId(*bootstrap) : QString();
    const QString centreKey =
        firstNonEmpty({session.centreId(), bootCentre, stored.centreId, session.activeTenantId(),
                       stored.tenantId, firstOf(session.tenantIds()), firstOf(stored.tenantIds)});
    Destination d;
    if (staff || (affiliated && !centreKey.isEmpty() && !parentLike)) {
        const QString franchise = firstNonEmpty({centreKey, stored.centreId, stored.tenantId});
        if (!franchise.isEmpty()) {
            d.kind = Destination::Kind::institutionDashboard;
            d.franchiseId = franchise;
            d.franchiseName = offlineFranchiseName(session);
            return d;
        }
    }
    if (isParent(session.role())) {
        d.kind = Destination::Kind::parentDashboard;
        d.showAffiliationCard = session.role() == UserRole::affiliatedParent;
        d.parentFranchiseId = firstNonEmpty(
            {session.centreId(), session.activeTenantId(), stored.centreId, stored.tenantId,
             firstOf(session.tenantIds()), firstOf(stored.tenantIds)});
        return d;
    }
    return d;
}

std::optional<QString> assessmentCentreForStudent(const QSet<QString>& aliasIds,
                                                  const QString& activeCentreId,
                                                  const Json& learner) {
    const QString active = activeCentreId.trimmed();
    if (active.isEmpty())
        return std::nullopt;
    QSet<QString> accepted{active};
    for (const QString& alias : aliasIds)
        if (!alias.trimmed().isEmpty())
            accepted.insert(alias.trimmed());
    QStringList ids;
    for (const char* key :
         {"centreId", "centre_id", "franchiseId", "franchise_id", "franchiseSlug"})
        if (const Json* v = present(learner, {key})) {
            const QString id = textOf(*v).trimmed();
            if (!id.isEmpty())
                ids << id;
        }
    if (ids.isEmpty())
        return std::nullopt;
    for (const QString& id : ids)
        if (!accepted.contains(id))
            return std::nullopt;
    return active;
}

} // namespace tessaly::post_login
