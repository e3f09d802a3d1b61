/*
 * Registers the factory that builds the Kid Mode home when its route is pushed, gathering the
 * options from the route's arguments and the screen context's services.
 */
#include "app/screens/family_player_home/player_home_screens.h"

#include "app/features/family_core/family_device_services.h"
#include "app/features/family_player_home/child_arcade_launch.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/screens/family_player_home/player_mode_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"

namespace tessaly::family {

namespace {

// The run's preferences: kept by the run, not owned here.
std::shared_ptr<Preferences> runPreferences(const ui::ScreenContext& c) {
    // The shared pointer is built on an empty owner, so it points at the preferences without
    // counting or freeing them; they must outlive the screen.
    return std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(),
                                        c.service(kFamilyDeviceServices)->preferences);
}

} // namespace

void registerPlayerHomeScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kPlayerModeScreen,
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               PlayerModeScreenOptions o;
                               o.home.intent = childLearningIntentFromOptions(options);
                               o.home.preferences = runPreferences(c);
                               // Dereferenced without a test, as the device services are: both
                               // must be available before this screen is pushed. The journals
                               // below are optional.
                               o.components = *c.service(widgets::kLearnerComponents);
                               o.languageCode = c.languageCode();
                               // Without journals the home runs with no learning sync.
                               if (const auto journals = c.service(arcade::kArcadeJournalServices))
                                   o.journals = journals->journals;
                               // Made inside the navigator that shows it, so it is styled
                               // only once.
                               return new PlayerModeScreen(
                                   std::move(o), c.navigator ? c.navigator->context() : nullptr);
                           });
}

} // namespace tessaly::family
