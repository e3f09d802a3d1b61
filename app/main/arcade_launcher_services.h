#pragma once

#include "app/screens/gamification/arcade/arcade_launcher_host.h"

#include <memory>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::app {

struct AppServices;

// The hub launcher's server calls over what start-up built: the stage content cache and the
// confirmed progression over the gateway, and mission reward rounds through the arcade cloud.
std::shared_ptr<const arcade::ArcadeLauncherServices>
arcadeLauncherServices(const AppServices& services);

// "ArcadeLaunchedGame" and "ArcadeStageLevels": the pages the hub's launcher pushes by name.
void registerArcadeLauncherScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::app
