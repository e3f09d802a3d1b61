/*
 * Ties the name "SpellingScreen" to a factory that builds the screen from the spelling services of
 * the context and the route's arguments.
 */
#include "app/screens/spelling/spelling_screens.h"

#include "app/screens/spelling/spelling_screen.h"

namespace tessaly::spelling {

void registerSpellingScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("SpellingScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new SpellingScreen(c.service(kSpellingServices), o);
                 });
}

} // namespace tessaly::spelling
