/*
 * Registers the Kid Mode home with a factory that turns the screen context and navigation options
 * into PlayerModeScreenOptions.
 */
#include "app/screens/family/player_home/player_home_screens.h"

#include "app/features/family/player_home/child_arcade_launch.h"
#include "app/screens/family/player_home/player_mode_screen.h"
#include "app/ui/screen_registry.h"

namespace tessaly::family {

void registerPlayerHomeScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kPlayerModeScreen,
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               PlayerModeScreenOptions o;
                               o.home.intent = childLearningIntentFromOptions(options);
                               // The service must be available in the context when the screen
                               // opens, as the result is dereferenced here and copied into the
                               // options.
                               o.components = *c.service(widgets::kLearnerComponents);
                               o.languageCode = c.languageCode();
                               return new PlayerModeScreen(std::move(o));
                           });
}

} // namespace tessaly::family
