/*
 * Registers two reading screens under their names, each with a factory that builds a new screen
 * from the shared reading services and the caller's arguments.
 */
#include "app/screens/reading/reading_screens.h"

#include "app/screens/reading/comprehension_screen.h"
#include "app/screens/reading/reading_screen.h"

namespace tessaly::reading {

void registerReadingScreens(ui::ScreenRegistry& registry) {
    // The factories pass no parent, so their caller must take ownership.
    registry.add(QStringLiteral("ReadingScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new ReadingScreen(c.service(kReadingServices), o);
                 });
    registry.add(QStringLiteral("ComprehensionScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new ComprehensionScreen(c.service(kReadingServices), o);
                 });
}

} // namespace tessaly::reading
