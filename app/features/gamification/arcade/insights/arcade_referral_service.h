#pragma once

#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"

#include <QString>

namespace tessaly::arcade {

// When to suggest a professional reading assessment to a parent, and the plain-text summary a
// parent may prepare. Describes game performance only; sends nothing.
class ArcadeReferralService {
public:
    // Yes only after three comparable reading checks in the profile's language, at least 14
    // days from the first to the last, each low in one reading skill, with regular Reading
    // Booster practice between the first and the last.
    static bool shouldSuggestSupport(const ArcadePlatformSnapshot& snapshot);
    // The summary's lines joined by "\n".
    static QString summary(const ArcadePlatformSnapshot& snapshot, const QString& learnerName);
};

} // namespace tessaly::arcade
