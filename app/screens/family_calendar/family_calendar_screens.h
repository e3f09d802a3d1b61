#pragma once

#include "app/ui/screen_registry.h"

namespace tessaly::family {

// "SharedCalendarScreen", pushed by name with "initialDay" (YYYY-MM-DD) and "initialItemId"
// (both optional), kCalendarOnChanged (required) and kCalendarOnOpen (optional).
void registerFamilyCalendarScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
