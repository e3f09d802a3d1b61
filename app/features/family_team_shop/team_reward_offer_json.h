#pragma once

#include "app/core/json.h"
#include "app/features/family_team_shop/team_reward_offer.h"

namespace tessaly::family {

// Accepts non-empty id and title, text description and visualId, both prices integers from 1
// to 1000, and the collection's version; anything else throws FamilyFormatError "Invalid reward
// collection".
TeamRewardOffer readTeamRewardOffer(const Json& entry, qint64 collectionVersion);

} // namespace tessaly::family
