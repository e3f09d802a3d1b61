#pragma once

#include <optional>

namespace tessaly::lesson_xp {

// The XP a completed lesson earns on the device: a base of 20, a bonus for its accuracy and a
// bonus for beating the previous lesson. Every accuracy is clamped to 0..100 first.
int calculateLessonAccuracyBonus(double accuracy);
int calculateLessonImprovementBonus(std::optional<double> previousAccuracy, double accuracy);
int calculateLessonXp(std::optional<double> previousAccuracy, double accuracy);

} // namespace tessaly::lesson_xp
