/*
 * Turns JSON maps into typed session data and works out what a session may do.
 * AppBootstrap::fromJson() and TenantConfig::fromProfile() accept several spellings for many keys
 * and skip values of an unsuitable kind. userRoleFromLegacyText() reduces free role text to a
 * UserRole. CapabilityResolver::resolve() then grants capabilities by role and takes away those
 * whose tenant module is switched off.
 */
#include "app/session/app_session.h"

namespace tessaly {
namespace {

// A value that is not text is written as JSON, so the number 42 becomes "42". A JSON null would
// become the word "null", which is why the list loops below test for null first.
QString text(const Json& value) {
    if (const auto s = json::asString(value))
        return *s;
    return QString::fromUtf8(json::dump(value));
}

// A null pointer or a value that is not an array gives an empty list. Elements that are not
// objects are dropped, so [{}, 3, null] yields one element.
QList<Json> mapElements(const Json* list) {
    QList<Json> out;
    if (!list || !list->is_array())
        return out;
    for (const Json& item : *list) {
        if (item.is_object())
            out.append(item);
    }
    return out;
}

} // namespace

QString toString(UserRole role) {
    switch (role) {
    case UserRole::guest:
        return QStringLiteral("guest");
    case UserRole::parent:
        return QStringLiteral("parent");
    case UserRole::affiliatedParent:
        return QStringLiteral("affiliatedParent");
    case UserRole::institutionStaff:
        return QStringLiteral("institutionStaff");
    case UserRole::institutionAdmin:
        return QStringLiteral("institutionAdmin");
    case UserRole::superAdmin:
        return QStringLiteral("superAdmin");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new role lacks a case.
    return QString();
}

QString toString(AppCapability c) {
    switch (c) {
    case AppCapability::viewPublicHub:
        return QStringLiteral("viewPublicHub");
    case AppCapability::playArcade:
        return QStringLiteral("playArcade");
    case AppCapability::launchLessons:
        return QStringLiteral("launchLessons");
    case AppCapability::viewStudentReports:
        return QStringLiteral("viewStudentReports");
    case AppCapability::bookEvaluations:
        return QStringLiteral("bookEvaluations");
    case AppCapability::manageRoster:
        return QStringLiteral("manageRoster");
    case AppCapability::manageInstitutionSchedule:
        return QStringLiteral("manageInstitutionSchedule");
    case AppCapability::manageInstitutionNotifications:
        return QStringLiteral("manageInstitutionNotifications");
    case AppCapability::syncCloudIdentity:
        return QStringLiteral("syncCloudIdentity");
    case AppCapability::manageTenantBranding:
        return QStringLiteral("manageTenantBranding");
    case AppCapability::manageTenantUsers:
        return QStringLiteral("manageTenantUsers");
    }
    return QString();
}

// The first match wins and most tests look for a part of the text, so their order matters.
// "institution_admin" also contains "institution" and must meet the admin test before the staff
// one; "affiliated_parent" must meet "affiliated" before "parent". Case and outer spaces are
// ignored: " Teacher " gives institutionStaff. Text that matches nothing, the empty one included,
// gives guest.
UserRole userRoleFromLegacyText(const QString& roleText) {
    const QString r = roleText.trimmed().toLower();
    auto has = [&r](const char* marker) { return r.contains(QLatin1String(marker)); };
    if (has("super"))
        return UserRole::superAdmin;
    if (r == u"admin" || (has("institution") && has("admin")) || has("centre_admin") ||
        has("tenant_admin") || has("owner"))
        return UserRole::institutionAdmin;
    if (has("institution") || has("teacher") || has("franchise") || has("staff"))
        return UserRole::institutionStaff;
    if (has("affiliated"))
        return UserRole::affiliatedParent;
    if (has("guardian") || has("parent"))
        return UserRole::parent;
    return UserRole::guest;
}

CapabilitySet::CapabilitySet(std::initializer_list<AppCapability> items) {
    for (AppCapability c : items)
        add(c);
}

// Keeps the list free of duplicates, so resolve() can add viewPublicHub and playArcade again for
// administrators without effect.
void CapabilitySet::add(AppCapability c) {
    if (!items_.contains(c))
        items_.append(c);
}

void CapabilitySet::remove(AppCapability c) {
    items_.removeAll(c);
}

AppBootstrap AppBootstrap::fromJson(const Json& map) {
    AppBootstrap b;
    if (const Json* v = json::find(map, {"tenantId", "tenant_id", "activeTenantId"}))
        b.tenantId = text(*v);
    if (const Json* v = json::find(map, {"centreId"}); v && v->is_string()) {
        const QString centre = json::toQString(*v).trimmed();
        if (!centre.isEmpty())
            b.centreId = centre;
    }
    // Records that the key is present, whatever its value. {"centreId": null} sets this and leaves
    // centreId unset, which tells it apart from a map without the key.
    b.hasCentreId = map.is_object() && map.contains("centreId");
    b.centres = mapElements(json::find(map, {"centres"}));
    if (const Json* v = json::find(map, {"role"}))
        b.role = text(*v);
    if (const Json* v = json::find(map, {"guardianId", "guardian_id", "uid"}))
        b.guardianId = text(*v).trimmed();
    // Blank and null entries are dropped and the rest trimmed: ["ana", null, " ", 7] gives "ana"
    // and "7".
    if (const Json* v = json::find(map, {"studentSlugs", "student_slugs"}); v && v->is_array()) {
        for (const Json& item : *v) {
            if (item.is_null())
                continue;
            const QString slug = text(item).trimmed();
            if (!slug.isEmpty())
                b.studentSlugs.append(slug);
        }
    }
    b.linkedStudents = mapElements(json::find(map, {"linkedStudents", "linked_students"}));
    if (const Json* v = json::find(map, {"institutionAccess"}); v && v->is_object())
        b.institutionAccess = *v;
    return b;
}

// A switch is on unless it is plainly off, so an absent key leaves the module enabled. false, 0,
// "0" and "False" turn it off. Other text, the empty one included, counts as on, and so does an
// object or a list.
bool tenantSwitch(const Json* value) {
    if (!value)
        return true;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    if (value->is_string()) {
        const QString t = json::toQString(*value).toLower();
        return !(t == u"false" || t == u"0");
    }
    return true;
}

// Gives the colour as alpha, red, green and blue, one byte each. Six digits get a full alpha in
// front: "#336699" becomes "FF336699" and then 0xFF336699. Eight digits keep their own alpha. Text
// that is not hexadecimal gives none, so the caller can keep its default.
std::optional<quint32> tenantColor(const std::optional<QString>& colorText) {
    if (!colorText || colorText->isEmpty())
        return std::nullopt;
    QString hex = colorText->trimmed().remove(QLatin1Char('#'));
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return quint32(value & 0xFFFFFFFFu);
}

// Each switch is read on its own, so an empty map gives a tenant with all five modules on.
TenantModules TenantModules::fromJson(const Json& modules) {
    TenantModules m;
    m.lessonsEnabled =
        tenantSwitch(json::find(modules, {"lessonsEnabled", "lessons_enabled", "lessons"}));
    m.arcadeEnabled =
        tenantSwitch(json::find(modules, {"arcadeEnabled", "arcade_enabled", "arcade"}));
    m.rosterEnabled =
        tenantSwitch(json::find(modules, {"rosterEnabled", "roster_enabled", "roster"}));
    m.evaluationsEnabled = tenantSwitch(
        json::find(modules, {"evaluationsEnabled", "evaluations_enabled", "evaluations"}));
    m.notificationsEnabled = tenantSwitch(
        json::find(modules, {"notificationsEnabled", "notifications_enabled", "notifications"}));
    return m;
}

// None means that the profile carries no configuration object, and resolve() then applies no
// module switches at all. The active tenant id is read from the profile itself, while the name,
// modules and branding come from the nested object.
std::optional<TenantConfig> TenantConfig::fromProfile(const Json& profile) {
    const Json* config = json::find(profile, {"tenantConfig", "tenant_config"});
    if (!config || !config->is_object())
        return std::nullopt;
    const Json modules = json::readObject(*config, {"modules"});
    const Json branding = json::readObject(*config, {"branding"});

    TenantConfig c;
    // The default colour stays in place when the text is absent or cannot be parsed.
    if (const auto color =
            tenantColor(json::readString(branding, {"primaryColor", "primary_color"})))
        c.branding.primaryColor = *color;
    if (const auto color =
            tenantColor(json::readString(branding, {"secondaryColor", "secondary_color"})))
        c.branding.secondaryColor = *color;
    if (const Json* v = json::find(branding, {"logoUrl", "logo_url"}))
        c.branding.logoUrl = text(*v);

    // The tenant list is consulted only when no active id is found. Its first usable entry is then
    // taken: [null, "", "t2"] gives "t2".
    if (const Json* v = json::find(profile, {"activeTenantId", "active_tenant_id"})) {
        c.activeTenantId = text(*v);
    } else if (const Json* list = json::find(profile, {"tenantIds", "tenant_ids"});
               list && list->is_array()) {
        for (const Json& item : *list) {
            const QString id = item.is_null() ? QString() : text(item);
            if (!id.isEmpty()) {
                c.activeTenantId = id;
                break;
            }
        }
    }
    if (const Json* v = json::find(*config, {"name"}))
        c.name = text(*v);
    c.modules = TenantModules::fromJson(modules);
    return c;
}

AppSession::AppSession(Fields fields) : f_(std::move(fields)) {}

// Only the name and the load time are set here; the other fields keep their defaults.
AppSession AppSession::guest() {
    Fields f;
    f.displayName = QStringLiteral("Guest");
    f.loadedAt = QDateTime::currentDateTime();
    return AppSession(std::move(f));
}

// The other fields, loadedAt among them, are carried over, and this session stays as it was.
AppSession AppSession::copyWith(CapabilitySet capabilities) const {
    Fields f = f_;
    f.capabilities = std::move(capabilities);
    return AppSession(std::move(f));
}

// Works in two stages: the role grants, then the tenant's modules take away. A module that is on
// grants nothing, so a guest does not gain launchLessons from a tenant with lessons enabled. The
// capabilities already held by the session are not consulted; the set is built afresh from the
// role.
CapabilitySet CapabilityResolver::resolve(const AppSession& session,
                                          const std::optional<TenantConfig>& config) const {
    using C = AppCapability;
    CapabilitySet set{C::viewPublicHub, C::playArcade};
    switch (session.role()) {
    case UserRole::guest:
        break;
    case UserRole::parent:
    case UserRole::affiliatedParent:
        for (C c :
             {C::launchLessons, C::viewStudentReports, C::bookEvaluations, C::syncCloudIdentity})
            set.add(c);
        break;
    case UserRole::institutionStaff:
        for (C c : {C::launchLessons, C::viewStudentReports, C::manageRoster,
                    C::manageInstitutionSchedule, C::manageInstitutionNotifications,
                    C::syncCloudIdentity})
            set.add(c);
        break;
    // Both administrator roles get the same set, so nothing here tells a superAdmin from an
    // institutionAdmin.
    case UserRole::institutionAdmin:
    case UserRole::superAdmin:
        for (C c : {C::viewPublicHub, C::playArcade, C::launchLessons, C::viewStudentReports,
                    C::bookEvaluations, C::manageRoster, C::manageInstitutionSchedule,
                    C::manageInstitutionNotifications, C::syncCloudIdentity,
                    C::manageTenantBranding, C::manageTenantUsers})
            set.add(c);
        break;
    }
    if (!config)
        return set;
    const TenantModules& m = config->modules;
    if (!m.lessonsEnabled)
        set.remove(C::launchLessons);
    if (!m.arcadeEnabled)
        set.remove(C::playArcade);
    // The schedule has no switch of its own and goes with the roster.
    if (!m.rosterEnabled) {
        set.remove(C::manageRoster);
        set.remove(C::manageInstitutionSchedule);
    }
    // Reports go with evaluations, so institution staff, who never had bookEvaluations, still lose
    // viewStudentReports here. Removing a capability that is not in the set does nothing.
    if (!m.evaluationsEnabled) {
        set.remove(C::bookEvaluations);
        set.remove(C::viewStudentReports);
    }
    if (!m.notificationsEnabled)
        set.remove(C::manageInstitutionNotifications);
    return set;
}

} // namespace tessaly
