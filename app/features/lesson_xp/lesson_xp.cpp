/*
 * Scores a completed lesson by adding a tiered accuracy bonus and a capped improvement bonus to a
 * fixed base, which gives 20 to 70 XP.
 */
#include "app/features/lesson_xp/lesson_xp.h"

#include <algorithm>
#include <cmath>

namespace tessaly::lesson_xp {

namespace {

double clampAccuracy(double accuracy) {
    // Caught first because clamp's comparisons would let NaN through.
    if (std::isnan(accuracy))
        return 0;
    return std::clamp(accuracy, 0.0, 100.0);
}

} // namespace

int calculateLessonAccuracyBonus(double accuracy) {
    const double a = clampAccuracy(accuracy);
    if (a >= 90)
        return 30;
    if (a >= 80)
        return 20;
    if (a >= 70)
        return 10;
    return 0;
}

int calculateLessonImprovementBonus(std::optional<double> previousAccuracy, double accuracy) {
    if (!previousAccuracy)
        return 0;
    const double previous = clampAccuracy(*previousAccuracy);
    const double current = clampAccuracy(accuracy);
    if (current <= previous)
        return 0;
    // Only whole points count: 72.5 to 85.2 gives 12, and 40 to 85 stops at 20.
    return std::min(20, static_cast<int>(std::floor(current - previous)));
}

int calculateLessonXp(std::optional<double> previousAccuracy, double accuracy) {
    return 20 + calculateLessonAccuracyBonus(accuracy) +
           calculateLessonImprovementBonus(previousAccuracy, accuracy);
}

} // namespace tessaly::lesson_xp
