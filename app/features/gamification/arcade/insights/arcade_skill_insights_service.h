#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

namespace tessaly::arcade {

// Whose evidence a report reads, under which journal scope. Blank texts fail with
// ArcadeArgumentError "A scoped Arcade player is required.".
class ArcadeInsightScope {
public:
    ArcadeInsightScope(QString scope, QString playerId);
    const QString& scope() const { return scope_; }
    const QString& playerId() const { return playerId_; }
    bool operator==(const ArcadeInsightScope&) const = default;

private:
    QString scope_;
    QString playerId_;
};

// What the latest comparable rounds of one game show.
struct ArcadeActivityEvidence {
    ArcadeGameDefinition game;
    int matchingRounds = 0;
    qint64 step = 1;
    QStringList sessionIds; // newest first
    ArcadeTime lastPlayedAt;
    QString language;
    double accuracy = 0;
    bool fixedProtocol = true;
    std::optional<double> change;
};

struct ArcadeSectionInsight {
    DevelopmentalSection section = DevelopmentalSection::language;
    ArcadeInsightStatus status = ArcadeInsightStatus::insufficientEvidence;
    QList<ArcadeActivityEvidence> evidence;
    QList<ArcadeGameDefinition> practiceGames; // fewest matching rounds first
    QList<ArcadeGameDefinition> checkGames;
    QList<SkillPackDefinition> skillPacks;
};

struct ArcadeSkillInsightsReport {
    QList<ArcadeSectionInsight> sections; // seven, language first
    int savedChecks = 0;
};

// Per developmental section, what the player's saved play shows. Describes practice; never
// rates ability. Synchronous and without side effects.
class ArcadeSkillInsightsService {
public:
    // Fails (ArcadeStateError) for checks or rounds of another player and for one session id
    // with two different records; leaves invalid or unknown rounds out.
    static ArcadeSkillInsightsReport report(const ArcadeInsightScope& scope,
                                            const ArcadePlatformSnapshot& snapshot);
};

// The last report of a player, made again only for a new snapshot or scope, so a view that is
// rebuilt or repainted does not recompute it. A failure is kept the same way.
class ArcadeSkillInsightsCache {
public:
    // Rethrows the report's failure.
    const ArcadeSkillInsightsReport& report(const ArcadeInsightScope& scope,
                                            std::shared_ptr<const ArcadePlatformSnapshot> snapshot);
    int computations() const { return computations_; }

private:
    std::shared_ptr<const ArcadePlatformSnapshot> snapshot_;
    std::optional<ArcadeInsightScope> scope_;
    ArcadeSkillInsightsReport report_;
    std::exception_ptr failure_;
    int computations_ = 0;
};

} // namespace tessaly::arcade
