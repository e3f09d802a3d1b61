#pragma once

#include <QString>

namespace tessaly::play {

// Loads the lesson fonts from the bundle's "assets/fonts" and makes the families "Kids" and
// "Sen" reach them. False (after logging) when a file is missing; the look then falls back to
// the system's fonts.
bool registerLessonFonts(const QString& bundleFolder);

} // namespace tessaly::play
