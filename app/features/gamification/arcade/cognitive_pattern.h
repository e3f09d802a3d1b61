#pragma once

#include "app/features/gamification/arcade/arcade_errors.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

struct CognitiveChallenge {
    // The position on the cognitive ladder, (track - 1) * 5 + level for both 1 to 5; anything
    // else fails with ArcadeArgumentError "Invalid cognitive track".
    static int stepFor(int track, int level);
};

struct CognitivePattern {
    // "cg2:" followed by 1, 4 or 9 cells separated by ";", each four comma-separated integers
    // below 6, 2, 4 and 3 (blanks and a sign around a value are read). The cells, or none.
    static std::optional<QList<QList<int>>> parse(const QString& track);
    static bool supports(const QString& track) { return parse(track).has_value(); }
};

} // namespace tessaly::arcade
