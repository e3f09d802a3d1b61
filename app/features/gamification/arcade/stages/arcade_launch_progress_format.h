#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"

#include <optional>

namespace tessaly::arcade {

// The progress a stored record holds ("arcade-launch-progress-v2", or v1 whose stars all count
// as passed); the starting state for none. ArcadeArgumentError for a game that is not a stage
// game; ArcadeFormatError "Invalid stage progress", "Invalid completed stages" or
// "Nonsequential stage progress" for a record that breaks the rules.
ArcadeLaunchProgress parseLaunchProgress(const QString& gameId, const std::optional<Json>& record);
// The current format, keys format, gameId, stars, passed.
Json writeLaunchProgress(const ArcadeLaunchProgress& progress);

} // namespace tessaly::arcade
