#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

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

struct ArcadeCategoryProgress {
    ArcadeCategory category = ArcadeCategory::reading;
    int count = 0;
};

// Comparable saved rounds (one comparability key), oldest first; never empty.
struct ArcadeComparisonGroup {
    QList<ArcadeGameSession> sessions;

    const ArcadeGameSession& latest() const { return sessions.back(); }
    // The highest effective accuracy; of equals, the earliest.
    const ArcadeGameSession& personalBest() const;
    // Of the six newest rounds, the mean accuracy of the newest three minus that of the three
    // before them; none with fewer than six rounds.
    std::optional<double> accuracyTrend() const;
};

// Figures over a player's saved results; every operation is a pure function of its arguments.
class ArcadeStatsService {
public:
    // The stored accuracy, else correct / attempts, else none.
    static std::optional<double> effectiveAccuracy(const ArcadeGameSession& session);
    // gameId, difficulty, language, contentVersion and measurementVersion joined by ":".
    static QString comparabilityKey(const ArcadeGameSession& session);
    // The rounds in the language and of the game (no filter for none), oldest first.
    static QList<ArcadeGameSession> filteredSessions(const QList<ArcadeGameSession>& sessions,
                                                     const std::optional<QString>& language,
                                                     const std::optional<QString>& gameId = {});
    // Qualifying missions in the language per category: ten entries, in the categories' order.
    static QList<ArcadeCategoryProgress>
    categoryProgress(const QList<ArcadeGameSession>& sessions,
                     const std::optional<QString>& language = {});
    // Groups of comparable measured rounds, the group with the most recent latest round first.
    // Rounds without attempts, under a second or without an accuracy in 0..1 are left out.
    static QList<ArcadeComparisonGroup> comparableGroups(const QList<ArcadeGameSession>& sessions,
                                                         const std::optional<QString>& gameId,
                                                         const std::optional<QString>& language);
    static QList<ArcadeAchievementProgress>
    achievementProgress(const QList<ArcadeGameSession>& sessions, int bestStreak,
                        std::optional<qint64> confirmedEarnedRazurUnits,
                        const QSet<QString>& earnedCodes);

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
