#pragma once

#include "app/core/json.h"
#include "app/features/family_player_home/player_home.h"

namespace tessaly::family {

// Reads a player home answer; never fails.
PlayerHome readPlayerHome(const Json& home);

} // namespace tessaly::family
