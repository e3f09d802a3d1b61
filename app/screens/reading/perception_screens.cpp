/*
 * Registers four reading screens by name, each with a factory that builds the screen from the
 * shared perception services and the route's argument map. Registering builds no screen; a factory
 * has to be called for that.
 */
#include "app/screens/reading/perception_screens.h"

#include "app/screens/reading/percept_reading_screen.h"
#include "app/screens/reading/percept_spelling_screen.h"
#include "app/screens/reading/ticket_screen.h"

namespace tessaly::reading {

void registerPerceptionScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("PerceptReadingScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new PerceptReadingScreen(c.service(kPerceptionServices), o);
                 });
    registry.add(QStringLiteral("PerceptSpellingScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     // No parent is passed, so the new screen starts unowned and the factory's
                     // caller has to place it in a widget tree or delete it. The map converts to
                     // the QVariant the constructor takes.
                     return new PerceptSpellingScreen(c.service(kPerceptionServices), o);
                 });
    registry.add(QStringLiteral("PerceptSpellingAdvancedScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new PerceptSpellingAdvancedScreen(c.service(kPerceptionServices), o);
                 });
    registry.add(QStringLiteral("TicketScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new TicketScreen(c.service(kPerceptionServices), o);
                 });
}

} // namespace tessaly::reading
