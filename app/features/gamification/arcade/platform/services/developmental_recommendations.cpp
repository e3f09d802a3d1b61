/*
 * Turns the activity catalogue and a player's progress rows into a short list of games to try
 * next. Games that pass the filter get an evidence total, are sorted with the least practised
 * first and are cut to the limit. Only the kept ones have their opening step worked out by step().
 */
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"

#include <algorithm>
#include <utility>

namespace tessaly::arcade {

const QString ArcadeRecommendation::kReason = QStringLiteral("Explore this skill at your own step");

QList<ArcadeRecommendation>
DevelopmentalSelector::recommend(const ArcadeProfile& profile,
                                 const QList<DevelopmentalProgress>& progress, int limit) {
    struct Candidate {
        const DevelopmentalActivity* activity;
        qint64 evidence;
    };
    QList<Candidate> candidates;
    for (const DevelopmentalActivity& activity : DevelopmentalCatalogue::activities()) {
        const ArcadeGameDefinition& game = activity.definition;
        if (!game.playable() || game.check || !game.languages.contains(profile.language))
            continue;
        qint64 evidence = 0;
        // With 12 rounds in another language and 3 in the profile's, the total is 3; a game
        // without rows stays at 0 and so sorts to the front.
        for (const DevelopmentalProgress& row : progress)
            if (row.gameId == game.id && row.language == profile.language)
                evidence += row.evidenceCount;
        candidates.append({&activity, evidence});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.evidence != b.evidence)
                             return a.evidence < b.evidence;
                         return a.activity->id() < b.activity->id();
                     });
    QList<ArcadeRecommendation> out;
    for (const Candidate& c : candidates) {
        // Checked before adding, so a limit of zero or less gives an empty list.
        if (out.size() >= limit)
            break;
        ArcadeRecommendation r;
        r.game = c.activity->definition;
        r.step = DevelopmentalSelector::step(*c.activity, profile, progress);
        out.append(std::move(r));
    }
    return out;
}

} // namespace tessaly::arcade
