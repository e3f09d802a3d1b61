/*
 * Declares the function that adds the perception screens to a registry.
 */
#pragma once

#include "app/features/reading/perception_services.h"
#include "app/ui/screen_registry.h"

namespace tessaly::reading {

void registerPerceptionScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::reading
