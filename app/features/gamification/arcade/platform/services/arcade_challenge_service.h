#pragma once

#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>

namespace tessaly::arcade {

// The day's challenge: three qualifying missions on one arcade day.
struct ArcadeDailyChallengeState {
    QString id; // "three_missions:" and the day key
    QString dayKey;
    QString title = QStringLiteral("Complete 3 missions");
    int target = 3;
    int progress = 0; // 0 to target
    int bonusXp = 20;
    bool claimed = false;

    // Progress over target, 0 to 1 (0 for a target that is not positive).
    double fraction() const {
        if (target <= 0)
            return 0;
        return std::clamp(double(progress) / double(target), 0.0, 1.0);
    }

    bool operator==(const ArcadeDailyChallengeState&) const = default;
};

// The arcade's day rules. An arcade day is the date at UTC+2, whatever the machine's zone, so it
// starts at 22:00 UTC of the day before. Every operation is a pure function of its arguments.
class ArcadeChallengeService {
public:
    // "YYYY-MM-DD" of the time at UTC+2.
    static QString dayKey(ArcadeTime time);
    static QString dayKey(const QDateTime& time);

    static ArcadeDailyChallengeState daily(const QList<ArcadeGameSession>& sessions, ArcadeTime now,
                                           const QSet<QString>& claimedIds);

    // A round of a catalogue game that is no check and no check module, with at least one
    // attempt, that lasted at least a second (the one rule the statistics use too).
    static bool isQualifyingMission(const ArcadeGameSession& session);

    // The stored streak while the last play day is today or yesterday, else 0; 0 too for a
    // last day that is no real calendar date.
    static int currentStreakFor(const std::optional<QString>& lastPlayDay, ArcadeTime now,
                                int storedStreak);

    // The achievement codes the sessions themselves prove.
    static QSet<QString> achievements(const QList<ArcadeGameSession>& sessions, int streak);

    // What the badge and statistics rules read of a session.
    static ArcadeSessionFacts factsOf(const ArcadeGameSession& session);
};

} // namespace tessaly::arcade
