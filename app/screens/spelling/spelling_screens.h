/*
 * Declares the call that makes the spelling screen known to a registry.
 */
#pragma once

#include "app/features/spelling/spelling_services.h"
#include "app/ui/screen_registry.h"

namespace tessaly::spelling {

void registerSpellingScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::spelling
