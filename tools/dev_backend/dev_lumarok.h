#pragma once

#include "tests/support/rewards_server/rewards_server.h"

#include <string>
#include <vector>

namespace tessaly::devbackend {

// The demo's Lumarok journey: the built-in discovery catalogue of the asset folder (the folder
// that holds "assets/") as the service's rules, so the scheme learners have discoveries waiting,
// and three source achievements over the demo store's items (the first three of storeItemIds).
void seedLumarok(rewards::RewardsServer& service, const std::string& assetFolder,
                 const std::vector<std::string>& storeItemIds);

// The game XP the demo's scheme learners have earned, by game.
std::map<std::string, std::int64_t> demoGameXp();

} // namespace tessaly::devbackend
