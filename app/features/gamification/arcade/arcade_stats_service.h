#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// One built-in arcade achievement as the badge views name it.
struct ArcadeAchievementDefinition {
    QString code;
    QString title;
    QString description;
};

// The fourteen built-in achievements, from FIRST_BOOSTER_SESSION to RAZUR_1000.
const QList<ArcadeAchievementDefinition>& arcadeAchievementDefinitions();
// The built-in definition of a code, or nullptr.
const ArcadeAchievementDefinition* arcadeAchievementDefinition(const QString& code);

// What the badge rules read of one saved arcade result. The journal's reader fills it from the
// saved session and the game's definition (its category and whether it is a check).
struct ArcadeSessionFacts {
    QString gameId;
    // None for a game the arcade does not know: such a result never qualifies.
    std::optional<ArcadeCategory> category;
    bool check = false;
    bool assessmentModule = false;   // extraMetrics "assessmentModule" = 1
    bool adventureCompleted = false; // extraMetrics "adventureCompleted" = 1
    int attempts = 0;
    int correct = 0;
    std::optional<double> accuracy;
    qint64 durationMs = 0;
    QDateTime completedAt;
    QString difficulty;
    QString language;
    QString contentVersion;
    QString measurementVersion;

    // The stored accuracy, else correct / attempts, else none.
    std::optional<double> effectiveAccuracy() const;
};

struct ArcadeAchievementProgress {
    ArcadeAchievementDefinition definition;
    std::optional<int> current; // none only for RAZUR_1000 without confirmed Razur
    int target = 1;
    bool earned = false;

    std::optional<double> fraction() const;
};

// Figures over a player's saved results; every operation is a pure function of its arguments.
class ArcadeStatsService {
public:
    static bool isQualifyingMission(const ArcadeSessionFacts& session);
    // The codes the results themselves prove.
    static QSet<QString> derivedAchievements(const QList<ArcadeSessionFacts>& sessions, int streak);
    // One record per built-in achievement, in the definitions' order.
    static QList<ArcadeAchievementProgress>
    achievementProgress(const QList<ArcadeSessionFacts>& sessions, int bestStreak,
                        std::optional<qint64> confirmedEarnedRazurUnits,
                        const QSet<QString>& earnedCodes);
};

} // namespace tessaly::arcade
