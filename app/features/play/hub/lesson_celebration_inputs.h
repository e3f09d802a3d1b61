#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::play {

// What the card that closes a completed lesson shows: XP, Razur, accuracy, unlocks and results.
struct LessonCelebrationInputs {
    bool submitted = false;
    int lessonXp = 0;
    double accuracy = 0; // percent
    std::optional<QVariantMap> reward;
    std::optional<QString> unlockMessage;
    QList<QPair<QString, QString>> details;
    QStringList highlights;
    std::function<void()> onDone;
};

} // namespace tessaly::play
