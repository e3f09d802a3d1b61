#pragma once

#include "tests/support/rewards_server/rewards_server.h"

#include <string>

namespace tessaly::rewards {

// The eight issued trials of a mission round for its selection ("game", "language", "band").
Json missionTrialsFor(const Json& selection, const std::string& requestId);

} // namespace tessaly::rewards
