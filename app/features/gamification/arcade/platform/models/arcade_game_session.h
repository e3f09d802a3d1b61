#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/platform/models/arcade_time.h"
#include "app/features/gamification/arcade/platform/models/arcade_values.h"

#include <QString>
#include <optional>

namespace tessaly::arcade {

// One played round of one game, or one module of a check. The JSON form is strict: fromJson
// takes only what toJson could have written for a valid session and refuses anything else with
// ArcadeFormatError and one fixed message per rule, since the same form is stored, sent and
// fingerprinted.
struct ArcadeGameSession {
    // The largest integer a JSON number carries exactly.
    static constexpr qint64 kMaxInteger = 9007199254740991;

    // The three pack fields are set together or not at all.
    std::optional<QString> packId;
    std::optional<QString> packSessionId;
    std::optional<qint64> packActivityIndex;
    QString sessionId;
    QString playerId;
    QString gameId;
    ArcadeTime startedAt;
    ArcadeTime completedAt;
    qint64 durationMs = 0;
    qint64 difficulty = 1;
    qint64 correct = 0;
    qint64 incorrect = 0;
    qint64 attempts = 0;
    std::optional<qint64> level;
    std::optional<qint64> score;
    std::optional<double> accuracy;
    std::optional<double> reactionTimeMean;
    std::optional<double> reactionTimeMedian;
    std::optional<double> reactionTimeVariability;
    std::optional<qint64> omissionErrors;
    std::optional<qint64> commissionErrors;
    std::optional<qint64> highestStreak;
    qint64 practiceXp = 0;
    qint64 xpEarned = 0;
    qint64 razurEarnedUnits = 0; // thousandths of a Razur
    ArcadeSkillResults skillResults;
    // The saved form's own open set of named numbers (at most 40): what a game measured beyond
    // the fields above, and the launch's stage marks. Other readers look up the names they know.
    ArcadeMetrics extraMetrics;
    QString appVersion;
    QString deviceType;
    QString measurementVersion = QStringLiteral("arcade-indicators-v1");
    QString language = QStringLiteral("en");
    QString contentVersion = QStringLiteral("arcade-content-v1");

    static ArcadeGameSession fromJson(const Json& map);
    Json toJson() const;
    // The session itself when fromJson would take its toJson, checked in fromJson's order so the
    // first broken rule gives the same message. Pack fields set only in part, and instants that
    // the saved form cannot write (outside the years 1 to 9999), are refused too.
    ArcadeGameSession validated() const;
    ArcadeGameSession withPracticeXp(qint64 xp) const;

    // The extra metric under name as a real number, or none.
    std::optional<double> metric(const QString& name) const;

    bool operator==(const ArcadeGameSession&) const = default;
};

} // namespace tessaly::arcade
