#pragma once

#include "app/screens/gamification/arcade/arcade_hub_support.h"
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

// The support page's hand-offs over the application's navigation: the parent dashboard with
// the affiliation card and the login, both pushed over the hub.
std::shared_ptr<const arcade::ArcadeHubHandoffs> arcadeHubHandoffs();

// "ArcadeLaunchedGame" and "ArcadeStageLevels": the pages the hub's launcher pushes by name.
void registerArcadeLauncherScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::app
