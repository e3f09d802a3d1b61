#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_leaderboard.h"

namespace tessaly::arcade {

// The service's leaderboard document as a record. Every key is optional; entries that are not
// objects are skipped and no limit is applied (the service sends its top 50).
ArcadeLeaderboard leaderboardFromJson(const Json& document);

} // namespace tessaly::arcade
