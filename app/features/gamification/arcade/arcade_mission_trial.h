#pragma once

#include "app/core/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// One trial of a mission as the mission screen plays it, read from the trial map that the
// cognitive generator builds and the rewards service issues.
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

    // Each field from the member of the same name; absent, null or mistyped members give the
    // empty value ("trialId" is not part of the record).
    static ArcadeMissionTrial fromJson(const Json& map);
};

} // namespace tessaly::arcade
