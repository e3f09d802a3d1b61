#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// One trial of a mission as the mission screen plays it, read from the trial map that the
// cognitive generator builds and the rewards service issues (arcade_mission_trial_json.h).
struct ArcadeMissionTrial {
    QString prompt;
    QStringList options;
    std::optional<QString> answer;
    QStringList sequence;
    std::optional<QString> clue;
    std::optional<bool> target;
    std::optional<qint64> ink;
    std::optional<QString> rule;
    std::optional<QString> passage;
    std::optional<QString> explanation;
    std::optional<int> cognitiveStep;
    std::optional<qint64> frameInk;
    std::optional<int> previewMs;
    std::optional<int> responseWindowMs;
    std::optional<QString> reference;
    QStringList flankers;

    bool operator==(const ArcadeMissionTrial&) const = default;
};

} // namespace tessaly::arcade
