#pragma once

#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// One session of a pack as played: the rounds that carry its pack session id.
struct SkillPackRun {
    QString key; // the pack session id
    SkillPackDefinition pack;
    QList<ArcadeGameSession> sessions; // by pack activity index, ascending

    // One round per game of the pack, each at its own place and of the pack's game there.
    bool complete() const;
    // Started and not finished, every round at its own place, of the pack's game there and in
    // the language of the first round: the next activity continues it.
    bool resumable() const;
    qint64 durationMs() const;
    // The start of the first round; a run without rounds has none (ArcadeStateError).
    ArcadeTime startedAt() const;
};

enum class SkillPackTrend { unknown, improving, practice, steady };

struct SkillPackProgress {
    QList<SkillPackRun> runs; // oldest first

    QList<SkillPackRun> completed() const;
    // Whole minutes of play over every run, rounded down.
    qint64 minutes() const;
    // Distinct local calendar days on which a round of a run was completed.
    int practiceDays() const;
    // The rounds that can be compared over time: of the kinds (game, difficulty, language,
    // content and measurement) with at least four scored, fixed-difficulty rounds, the one whose
    // last round was completed latest, oldest first.
    QList<ArcadeGameSession> comparable() const;
    // The mean accuracy of the first two and of the last two comparable rounds.
    std::optional<double> baseline() const;
    std::optional<double> latest() const;
    SkillPackTrend trendKind() const;
    // "Keep practising to build a trend", "Improving", "Needs more practice" or "Steady".
    QString trend() const;
};

// The accuracy of a round: its stored accuracy, else correct / attempts (0 without attempts).
double skillPackAccuracy(const ArcadeGameSession& session);

// The hub copy key of a trend ("setTrend.unknown", ...).
QString skillPackTrendKey(SkillPackTrend trend);

} // namespace tessaly::arcade
