#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// A built-in practice programme: a fixed sequence of games played as one session of the pack.
struct SkillPackDefinition {
    QString id;
    QString title;
    QString description;
    ArcadeCategory area = ArcadeCategory::reading;
    std::optional<QString> checkId;
    std::optional<QString> secondCheckId;
    QStringList skills;     // the labels of the skills trained
    QStringList activities; // game ids of one session, in order; a game may come twice
    int programmeDays = 28;
    int sessionsPerWeek = 3;
};

// The five built-in packs, in their fixed order.
const QList<SkillPackDefinition>& skillPacks();
// The built-in pack with this id, or nullptr.
const SkillPackDefinition* skillPackById(const QString& id);
// The arcade plays the pack: every one of its activities is a built-in game that can be played.
bool skillPackPlayable(const SkillPackDefinition& pack);

} // namespace tessaly::arcade
