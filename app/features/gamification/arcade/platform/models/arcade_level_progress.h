#pragma once

#include <QString>

namespace tessaly::arcade {

// A practice level by XP.
struct ArcadeLevelProgress {
    int level = 0;
    qint64 xp = 0;          // never negative
    qint64 levelXp = 0;     // where level starts
    qint64 nextLevelXp = 0; // where the next level starts
    QString name;

    // How far into the level, 0 to 1.
    double fraction() const;

    bool operator==(const ArcadeLevelProgress&) const = default;
};

} // namespace tessaly::arcade
