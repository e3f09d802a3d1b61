#pragma once

#include "app/screens/account/account_services.h"
#include "app/ui/screen_registry.h"

#include <memory>

namespace tessaly::screens {

// "CreateStudentScreen" of the route "/createStudent" (option `franchiseId`).
void registerAccountScreens(ui::ScreenRegistry& registry,
                            std::shared_ptr<const LearnerScreenServices> services);

} // namespace tessaly::screens
