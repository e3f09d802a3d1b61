#pragma once

#include <QString>
#include <QStringList>

namespace tessaly::session {

// The centre and tenant of the signed-in session, trimmed; empty without a session.
struct FranchiseSessionIds {
    QString centreId;
    QString activeTenantId;
};

bool looksLikeCanonicalId(const QString& id);

// The canonical id of a centre: a UUID as given; a slug or nothing becomes the session's centre.
QString resolveCanonicalFranchiseId(const QString& id, const FranchiseSessionIds& session);
// Every id the centre's data may be stored under: canonical id, the id itself, the session's
// centre and active tenant; without repeats or empty entries.
QStringList resolveFranchiseAliasIds(const QString& id, const FranchiseSessionIds& session);

// The same for the current session.
QString resolveCanonicalFranchiseId(const QString& id);
QStringList resolveFranchiseAliasIds(const QString& id);
FranchiseSessionIds currentFranchiseSessionIds();

} // namespace tessaly::session
