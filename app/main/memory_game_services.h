#pragma once

#include "app/screens/memory/memory_services.h"

#include <memory>

namespace tessaly::app {

struct AppServices;

// The Daroru Vera's services over what start-up built: the process-wide database, arcade cloud,
// rewards account store and audio, and one atlas maker for the run.
std::shared_ptr<const screens::MemoryGameServices> memoryGameServices(const AppServices& services);

} // namespace tessaly::app
