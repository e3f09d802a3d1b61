#include "app/main/arcade_launcher_services.h"
#include "app/screens/arcade_launch/arcade_launched_game.h"

namespace tessaly::app {

void registerArcadeLauncherScreens(ui::ScreenRegistry& registry) {
    arcade::registerArcadeLaunchedGameScreens(registry);
}

} // namespace tessaly::app
