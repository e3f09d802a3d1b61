/*
 * Groups a flat list of game sessions into the runs of one skill pack. Sessions of other packs or
 * without a pack session id are dropped, and the rest are gathered by that id. Sessions are then
 * ordered inside their run, and after that the runs by start.
 */
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"

#include "app/features/gamification/arcade/arcade_errors.h"

#include <QHash>
#include <algorithm>

namespace tessaly::arcade {

SkillPackProgress SkillPackProgressService::progress(const SkillPackDefinition& pack,
                                                     const QList<ArcadeGameSession>& sessions) {
    QList<SkillPackRun> runs;
    // Holds positions instead of pointers, since appending to runs may move its elements; they are
    // valid only until runs is sorted.
    QHash<QString, qsizetype> placeOf;
    for (const ArcadeGameSession& s : sessions) {
        if (s.packId != pack.id || !s.packSessionId)
            continue;
        const auto at = placeOf.constFind(*s.packSessionId);
        if (at != placeOf.constEnd()) {
            runs[*at].sessions.append(s);
            continue;
        }
        placeOf.insert(*s.packSessionId, runs.size());
        runs.append({*s.packSessionId, pack, {s}});
    }
    for (SkillPackRun& run : runs)
        std::stable_sort(run.sessions.begin(), run.sessions.end(),
                         [](const ArcadeGameSession& a, const ArcadeGameSession& b) {
                             return a.packActivityIndex.value_or(0) <
                                    b.packActivityIndex.value_or(0);
                         });
    std::stable_sort(runs.begin(), runs.end(), [](const SkillPackRun& a, const SkillPackRun& b) {
        return a.startedAt() < b.startedAt();
    });
    return {runs};
}

} // namespace tessaly::arcade
