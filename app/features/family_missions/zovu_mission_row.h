#pragma once

#include "app/core/json.h"
#include "app/features/family_missions/zovu_mission_copy.h"

namespace tessaly::family {

// The facts the mission wording reads of a mission row as the Zovu home lists it, or of a map
// that holds only an "activity". A field of another type than the row's counts as absent.
ZovuMissionFacts zovuMissionFacts(const Json& row);

} // namespace tessaly::family
