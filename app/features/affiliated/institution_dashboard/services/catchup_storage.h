#pragma once

#include <QString>

namespace tessaly::institution::catchup {

// The report-card cache sections of a centre's catch-ups, under institutionScope(centre).
inline const QString kWorkflowSection = QStringLiteral("catchup-workflow-v2");
inline const QString kCompletedIdentitySection = QStringLiteral("completed-identity");
inline const QString kCompletedHomeSection = QStringLiteral("completed-home");
inline QString activeSection(const QString& day) {
    return QStringLiteral("active-catchups:") + day;
}
inline QString institutionScope(const QString& centreId) {
    return QStringLiteral("institution:") + centreId;
}

} // namespace tessaly::institution::catchup
