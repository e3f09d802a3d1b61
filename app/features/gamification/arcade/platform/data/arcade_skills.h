#pragma once

#include <QList>
#include <QString>

namespace tessaly::arcade {

// A skill that games report in their sessions' skill results.
struct ArcadeSkillDefinition {
    QString id;
    QString label;
};

// The 29 skills, in their fixed order.
const QList<ArcadeSkillDefinition>& arcadeSkillDefinitions();
// The skill with exactly this id, or nullptr.
const ArcadeSkillDefinition* arcadeSkillById(const QString& id);

} // namespace tessaly::arcade
