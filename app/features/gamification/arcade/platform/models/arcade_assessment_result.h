#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include <QList>
#include <QString>

namespace tessaly::arcade {

// One finished multi-module check: one session per module of the check, in the check's module
// order. fromJson holds the saved form to the check's protocol and refuses anything else with
// ArcadeFormatError and one fixed message per rule.
struct ArcadeAssessmentResult {
    QString resultId;
    QString playerId;
    QString assessmentId;
    QString protocolVersion;
    ArcadeTime completedAt;
    QList<ArcadeGameSession> modules;

    static ArcadeAssessmentResult fromJson(const Json& map);
    Json toJson() const;
    // The result itself when fromJson would take its toJson, checked in fromJson's order so the
    // first broken rule gives the same message; a completion the saved form cannot write as
    // itself is refused too.
    ArcadeAssessmentResult validated() const;

    // The sum of the modules' durations.
    qint64 durationMs() const;
    // The first module's start; a result without modules has none (ArcadeStateError).
    ArcadeTime startedAt() const;
    // The first module's language; a result without modules has none (ArcadeStateError
    // "No element").
    QString language() const;
    // Same player, check and protocol, and module by module the same game, difficulty,
    // language, attempts, content and measurement version.
    bool isComparableTo(const ArcadeAssessmentResult& other) const;

    bool operator==(const ArcadeAssessmentResult&) const = default;
};

} // namespace tessaly::arcade
