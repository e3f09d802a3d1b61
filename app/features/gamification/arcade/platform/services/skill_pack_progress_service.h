#pragma once

#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"

#include <QList>
#include <QString>

namespace tessaly::arcade {

// One session of a pack as played: the rounds that carry its pack session id.
struct SkillPackRun {
    QString key; // the pack session id
    SkillPackDefinition pack;
    QList<ArcadeGameSession> sessions; // by pack activity index, ascending

    // One round per game of the pack, each at its own place and of the pack's game there.
    bool complete() const;
    // The start of the first round; a run without rounds has none (ArcadeStateError).
    ArcadeTime startedAt() const;
};

struct SkillPackProgress {
    QList<SkillPackRun> runs; // oldest first

    QList<SkillPackRun> completed() const;
};

class SkillPackProgressService {
public:
    static SkillPackProgress progress(const SkillPackDefinition& pack,
                                      const QList<ArcadeGameSession>& sessions);
};

} // namespace tessaly::arcade
