#pragma once

#include "app/core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly {

enum class UserRole {
    guest,
    parent,
    affiliatedParent,
    institutionStaff,
    institutionAdmin,
    superAdmin
};

enum class AppCapability {
    viewPublicHub,
    playArcade,
    launchLessons,
    viewStudentReports,
    bookEvaluations,
    manageRoster,
    manageInstitutionSchedule,
    manageInstitutionNotifications,
    syncCloudIdentity,
    manageTenantBranding,
    manageTenantUsers,
};

QString toString(UserRole role);
QString toString(AppCapability capability);

// The legacy centre back-end's role text as a role; the first matching marker wins.
UserRole userRoleFromLegacyText(const QString& roleText);

// A set that remembers the order in which capabilities were added.
class CapabilitySet {
public:
    CapabilitySet() = default;
    CapabilitySet(std::initializer_list<AppCapability> items);

    void add(AppCapability c);
    void remove(AppCapability c);
    bool contains(AppCapability c) const { return items_.contains(c); }
    qsizetype size() const { return items_.size(); }
    bool isEmpty() const { return items_.isEmpty(); }
    const QList<AppCapability>& toList() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const CapabilitySet& other) const { return items_ == other.items_; }

private:
    QList<AppCapability> items_;
};

// The gateway's answer of the bootstrap call, read tolerantly.
struct AppBootstrap {
    QString tenantId;
    std::optional<QString> centreId;
    bool hasCentreId = false;
    QList<Json> centres;
    QString role;
    QString guardianId;
    QStringList studentSlugs;
    QList<Json> linkedStudents;
    std::optional<Json> institutionAccess;

    static AppBootstrap fromJson(const Json& map);
};

struct TenantBranding {
    quint32 primaryColor = 0xFF0F766E;
    quint32 secondaryColor = 0xFFF59E0B;
    QString logoUrl;
};

// Each module is on unless the configuration switches it off.
struct TenantModules {
    bool lessonsEnabled = true;
    bool arcadeEnabled = true;
    bool rosterEnabled = true;
    bool evaluationsEnabled = true;
    bool notificationsEnabled = true;

    static TenantModules fromJson(const Json& modules);
};

// The centre's configuration as the gateway profile carries it.
struct TenantConfig {
    QString activeTenantId;
    QString name = QStringLiteral("Tessaly");
    TenantBranding branding;
    TenantModules modules;

    // The profile's "tenantConfig" (or "tenant_config"); none when the profile has no map there.
    static std::optional<TenantConfig> fromProfile(const Json& profile);
};

// A loose switch: texts other than "false" and "0" and values of other kinds count as on.
bool tenantSwitch(const Json* value);
// "#0f766e" and "0F766E" give opaque colours; eight digits carry their own alpha.
std::optional<quint32> tenantColor(const std::optional<QString>& text);

// The signed-in user, immutable.
class AppSession {
public:
    struct Fields {
        QString userId;
        UserRole role = UserRole::guest;
        QStringList tenantIds;
        std::optional<QString> activeTenantId;
        std::optional<QString> centreId;
        QString displayName;
        QString email;
        std::optional<QString> guardianId;
        QStringList studentSlugs;
        bool isAuthenticated = false;
        QDateTime loadedAt;
        std::optional<AppBootstrap> bootstrap;
        CapabilitySet capabilities;
    };

    explicit AppSession(Fields fields);
    static AppSession guest();

    const QString& userId() const { return f_.userId; }
    UserRole role() const { return f_.role; }
    const QStringList& tenantIds() const { return f_.tenantIds; }
    const std::optional<QString>& activeTenantId() const { return f_.activeTenantId; }
    const std::optional<QString>& centreId() const { return f_.centreId; }
    const QString& displayName() const { return f_.displayName; }
    const QString& email() const { return f_.email; }
    const std::optional<QString>& guardianId() const { return f_.guardianId; }
    const QStringList& studentSlugs() const { return f_.studentSlugs; }
    bool isAuthenticated() const { return f_.isAuthenticated; }
    const QDateTime& loadedAt() const { return f_.loadedAt; }
    const std::optional<AppBootstrap>& bootstrap() const { return f_.bootstrap; }
    const CapabilitySet& capabilities() const { return f_.capabilities; }
    bool can(AppCapability c) const { return f_.capabilities.contains(c); }

    AppSession copyWith(CapabilitySet capabilities) const;

private:
    Fields f_;
};

class CapabilityResolver {
public:
    CapabilitySet resolve(const AppSession& session,
                          const std::optional<TenantConfig>& config) const;
};

} // namespace tessaly
