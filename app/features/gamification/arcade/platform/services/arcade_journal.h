#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/models/arcade_level_progress.h"
#include "app/features/gamification/arcade/platform/models/arcade_values.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The rules of a player's arcade journal that need no storage: its head, practice XP, the streak
// and the learning observations. Pure functions of their arguments.
namespace tessaly::arcade {

inline constexpr qint64 kArcadeCounterMax = 9007199254740991;

// The stored members of a journal.
namespace journal_member {
inline const QString sessions = QStringLiteral("sessions");
inline const QString sessionDigests = QStringLiteral("sessionDigests");
inline const QString assessmentResults = QStringLiteral("assessmentResults");
inline const QString assessmentDigests = QStringLiteral("assessmentDigests");
inline const QString batteryResults = QStringLiteral("batteryResults");
inline const QString batteryDigests = QStringLiteral("batteryDigests");
inline const QString learningPending = QStringLiteral("learningPending");
inline const QString learningDigests = QStringLiteral("learningDigests");
} // namespace journal_member

// Everything of a journal but its lists, kept as one JSON object: schemaVersion, profile,
// practiceXp, achievements, claimedChallenges, currentStreak, bestStreak, lastPlayDay,
// practiceDay, practiceDayXp and practiceGameDayXp, in that order.
struct ArcadeJournalHead {
    ArcadeProfile profile;
    qint64 practiceXp = 0;
    QSet<QString> achievements;
    QSet<QString> claimedChallenges;
    qint64 currentStreak = 0;
    qint64 bestStreak = 0;
    std::optional<QString> lastPlayDay;
    std::optional<QString> practiceDay;
    qint64 practiceDayXp = 0;
    ArcadeOrderedMap<qint64> practiceGameDayXp;

    // Strict: ArcadeFormatError "This Arcade journal uses another version." for a schema other
    // than 1, "Invalid saved Arcade progress." for a counter that is no integer of 0 to 2^53 - 1
    // or a member of the wrong kind, the profile reader's own error for a bad profile.
    static ArcadeJournalHead read(const QByteArray& text);
    // Compact JSON, the two id sets sorted, the unset days as null.
    QByteArray write() const;

    // Moves the streak to a qualifying day: one more for the day after the last, 1 after a gap,
    // nothing for the same day or an earlier one.
    void advanceStreak(const QString& dayKey);

    bool operator==(const ArcadeJournalHead&) const = default;
};

class ArcadeProgressionService {
public:
    // The practice XP a round earns before the day's budgets: 0 without attempts or under a
    // second, else 2 × difficulty (1 to 5) + 8 + floor(10 × accuracy), 0 to 28.
    static qint64 practiceXpFor(const ArcadeGameSession& session);
    // The overall rank of the XP, a negative XP counting as 0.
    static ArcadeLevelProgress levelForXp(qint64 xp);
};

// "check" for the checks' ids (quick_reading_check, memory_check, attention_profile,
// maths_profile), else "practice".
QString arcadeLearningKind(const QString& gameId);

// What the named values of an observation replace of the session's.
struct ArcadeLearningOverrides {
    std::optional<QString> id;
    std::optional<QString> gameId;
    std::optional<QString> protocol;
    std::optional<Json> modules;
};

// The learning observation of a round, for the family back-end. A round launched at a stage
// (launchVersion 1 to 3) carries its stage; one that lacks its launch level or stage fails with
// ArcadeFormatError "This Arcade result does not match its player or game.".
Json learningObservation(const ArcadeGameSession& session,
                         const ArcadeLearningOverrides& overrides = {});
// The observation of a multi-module check: the first module's, over the whole check.
Json batteryLearning(const ArcadeAssessmentResult& result);
// kind, ":" and id of an observation; empty when either is not a text.
QString learningKey(const Json& observation);

// The canonical fingerprint a session is saved under: its JSON with practiceXp 0.
QString sessionFingerprint(const ArcadeGameSession& session);

} // namespace tessaly::arcade
