#pragma once

#include "app/screens/spelling_bee/spelling_bee_screen.h"

#include <memory>

namespace tessaly::app {

struct AppServices;

// The spelling bee's services over what start-up built: the process-wide database, arcade
// cloud and audio, the gateway for the narration, libmpv for clips and the device voices.
std::shared_ptr<const screens::SpellingBeeServices>
spellingBeeServices(const AppServices& services);

} // namespace tessaly::app
