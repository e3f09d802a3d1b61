#include "app/main/app_services.h"

#include "app/main/app_screens.h"
#include "app/session/session_auth.h"

namespace tessaly::app {

std::shared_ptr<const AppServices> AppServices::standard() {
    // Before anything can store a token or send a request.
    ValidityGateLink::install();
    auto services = std::make_shared<AppServices>();
    services->backend = api::BackendConfig::current();
    services->links = api::SessionLinks::application(std::make_shared<ValidityGateLink>());
    services->screens = appScreens();
    services->copy = appCopy();
    return services;
}

} // namespace tessaly::app
