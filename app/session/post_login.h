#pragma once

#include "app/core/json.h"
#include "app/session/app_session.h"
#include "app/session/tenant/active_tenant_store.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::post_login {

// How the gateway's bootstrap record and profile become the signed-in session.
UserRole mapRole(const Json& profile, const AppBootstrap& bootstrap);
AppSession mapMeToSession(const Json& profile, const AppBootstrap& bootstrap);
std::optional<TenantConfig> mapTenantConfig(const Json& profile);
QString bootstrapCentreId(const AppBootstrap& bootstrap);
QString bootstrapDisplayName(const AppBootstrap& bootstrap);
QString readDisplayName(const Json& profile);
QStringList readStringList(const Json* value);
bool looseBool(const Json* value);
QString firstNonEmpty(std::initializer_list<std::optional<QString>> candidates);

// Where a signed-in session goes first.
struct Destination {
    enum class Kind { institutionDashboard, parentDashboard, publicHome } kind = Kind::publicHome;
    QString franchiseId;                      // institution dashboard
    QString franchiseName;                    // institution dashboard
    std::optional<QString> parentFranchiseId; // parent dashboard
    bool showAffiliationCard = false;         // parent dashboard
    bool operator==(const Destination&) const = default;
};

QString resolveCentreId(const AppSession& session, const QString& tenantFallback);
QString resolveCentreDisplayName(const AppSession& session, const QString& tenantFallback);
Destination routeTarget(const AppSession& session);

// The previous session's first screen when the gateway cannot be reached.
Destination offlineTarget(const AppSession& session, const session::ActiveTenantContext& stored,
                          bool affiliated);
QString offlineFranchiseName(const AppSession& session);

// The centre a learner's assessment belongs to: the active centre when every centre id the
// learner carries is the active centre or one of its aliases; else none.
std::optional<QString> assessmentCentreForStudent(const QSet<QString>& aliasIds,
                                                  const QString& activeCentreId,
                                                  const Json& learner);

} // namespace tessaly::post_login
