#include "app/session/tenant/franchise_scope.h"

#include "app/session/session_manager.h"
#include "app/session/session_scope.h"

#include <QRegularExpression>

namespace tessaly::session {

bool looksLikeCanonicalId(const QString& id) {
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(id).hasMatch();
}

QString resolveCanonicalFranchiseId(const QString& id, const FranchiseSessionIds& session) {
    const QString trimmed = id.trimmed();
    const QString centre = session.centreId.trimmed();
    const QString tenant = session.activeTenantId.trimmed();
    if (!trimmed.isEmpty())
        return looksLikeCanonicalId(trimmed) || centre.isEmpty() ? trimmed : centre;
    return centre.isEmpty() ? tenant : centre;
}

QStringList resolveFranchiseAliasIds(const QString& id, const FranchiseSessionIds& session) {
    QStringList out;
    for (const QString& candidate :
         {resolveCanonicalFranchiseId(id, session), id, session.centreId, session.activeTenantId}) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    }
    return out;
}

QString resolveCanonicalFranchiseId(const QString& id) {
    return resolveCanonicalFranchiseId(id, currentFranchiseSessionIds());
}

QStringList resolveFranchiseAliasIds(const QString& id) {
    return resolveFranchiseAliasIds(id, currentFranchiseSessionIds());
}

} // namespace tessaly::session

namespace tessaly::session {

FranchiseSessionIds currentFranchiseSessionIds() {
    const SessionManager* manager = SessionRuntime::manager();
    if (!manager)
        return {};
    const AppSession& session = manager->session();
    return {session.centreId().value_or(QString()).trimmed(),
            session.activeTenantId().value_or(QString()).trimmed()};
}

} // namespace tessaly::session
