#pragma once

#include "app/core/json.h"
#include "app/features/family_team_shop/team_shop_controller.h"

namespace tessaly::family {

// The readers of the shop's answer into the rows its screen shows (team_shop_controller.h).
TeamShopItem readTeamShopItem(const Json& row);
TeamShopOrder readTeamShopOrder(const Json& row);
TeamShopShelf readTeamShopShelf(const Json& answer);

} // namespace tessaly::family
