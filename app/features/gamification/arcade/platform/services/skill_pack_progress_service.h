/*
 * Declares a stateless helper that builds one pack's progress from the sessions passed in, without
 * reading any store.
 */
#pragma once

#include "app/features/gamification/arcade/checks/skill_pack_progress.h"

#include <QList>
#include <QString>

namespace tessaly::arcade {

class SkillPackProgressService {
public:
    static SkillPackProgress progress(const SkillPackDefinition& pack,
                                      const QList<ArcadeGameSession>& sessions);
};

} // namespace tessaly::arcade
