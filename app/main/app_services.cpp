#include "app/main/app_services.h"

#include "app/main/app_screens.h"

namespace tessaly::app {

std::shared_ptr<const AppServices> AppServices::standard() {
    auto services = std::make_shared<AppServices>();
    services->screens = appScreens();
    services->copy = appCopy();
    return services;
}

} // namespace tessaly::app
