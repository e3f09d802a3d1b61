#pragma once

#include "app/features/account/account_services.h"
#include "app/ui/screen_registry.h"

namespace tessaly::screens {

// "CreateStudentScreen" of the route "/createStudent" (option `franchiseId`).
// Its services come from the context (kLearnerScreenServices).
void registerAccountScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::screens
