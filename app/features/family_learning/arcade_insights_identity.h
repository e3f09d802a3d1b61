#pragma once

#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::family {

class FamilyRepository;
struct FamilyPlayer;

// Whose arcade journal on this device holds a family player's original insights.
struct ArcadeInsightsIdentityRequest {
    std::shared_ptr<FamilyRepository> repository;
    QString familyId;
    QString playerId;
    std::optional<QString> arcadeSlug;      // the slug the host knows for this child
    std::optional<QString> personalLocalId; // the personal player the host knows
    // The asker is still shown for the same account; checked after every wait.
    std::function<bool()> current;
};

// The slug of a student: the host's slug when it is the student slug or one of its aliases,
// else the student slug; none for a player that is no student with a slug.
std::optional<QString> studentInsightsSlug(const FamilyPlayer& player,
                                           const std::optional<QString>& arcadeSlug);

// Reads the player's progress (and, for a personal player, its learning identity) and names
// the journal. None when the asker stopped being current. Fails with the family client's
// FamilyRequestException, or with a failure not fit for users when the answers do not fit
// together (another player, an identity that is refused or ambiguous): then no journal is read.
QCoro::Task<std::optional<QString>>
resolveArcadeInsightsSlug(ArcadeInsightsIdentityRequest request);

// The original insights of the named journal: its snapshot and the skill report over it.
struct ArcadeInsightsRead {
    QString slug;
    std::shared_ptr<const arcade::ArcadePlatformSnapshot> snapshot;
    arcade::ArcadeSkillInsightsReport report;
};

// Resolves the journal as above, then reads it under the current scope. None when the asker
// stopped being current; the journal is never changed.
QCoro::Task<std::optional<ArcadeInsightsRead>>
readArcadeInsights(ArcadeInsightsIdentityRequest request,
                   std::shared_ptr<arcade::ArcadeJournals> journals);

} // namespace tessaly::family
