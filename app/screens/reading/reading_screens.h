/*
 * Declares the call that adds the reading screens to a registry.
 */
#pragma once

#include "app/features/reading/reading_services.h"
#include "app/ui/screen_registry.h"

namespace tessaly::reading {

void registerReadingScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::reading
