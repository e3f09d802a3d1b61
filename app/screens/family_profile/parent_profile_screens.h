#pragma once

#include "app/ui/screen_registry.h"

namespace tessaly::family {

// "ParentProfileScreen", pushed by name with "displayName" and the typed family and avatar
// callback of parent_profile_screen.h.
void registerParentProfileScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
