#pragma once

#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tessaly::arcade {

// A player's arcade journal as one read or write left it. A value: it changes nothing.
struct ArcadePlatformSnapshot {
    ArcadeProfile profile;
    QList<ArcadeGameSession> sessions; // oldest first
    qint64 practiceXp = 0;
    QSet<QString> achievements;
    // Today's challenge at the time of the read.
    ArcadeDailyChallengeState dailyChallenge;
    // As shown: 0 once the last qualifying day is neither today nor yesterday.
    int currentStreak = 0;
    int bestStreak = 0;
    QList<QuickReadingCheckResult> assessmentResults; // by completion, oldest first
    QList<ArcadeAssessmentResult> batteryResults;     // by completion, oldest first
};

} // namespace tessaly::arcade
