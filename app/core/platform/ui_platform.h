#pragma once

#include <optional>

namespace tessaly::platform {

// The user's text size setting as a factor (the scaled size of a 1-unit font); 1.0 where the
// system has no such setting.
double textScaleFactor();

// Whether the user asked the system for less motion; false where the system has no setting.
bool reduceMotion();

// Tests fix both values; nullopt returns to the system's.
void overrideUiSettings(std::optional<double> textScale, std::optional<bool> reduceMotion);

} // namespace tessaly::platform
