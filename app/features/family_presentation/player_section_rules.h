#pragma once

#include "app/features/family_core/family_records.h"
#include "app/features/gamification/arcade/razur_wallet.h"

#include <optional>

namespace tessaly::family {

// Layout rules of the player pieces, "My stuff" and the reward galaxy.
int playerActionGridColumns(double width, double textScale);
double playerActionTileWidth(double width, int columns);
// Cards of 310 × scale (scale held to 1 … 1.6), one to three columns.
int collectionGalleryColumns(double width, double textScale);
double collectionCardWidth(double width, int columns);
// 20, or what keeps the content 1120 wide once the window is wider than 1160.
double kidStuffSideMargin(double windowWidth);
int rewardGalaxyColumns(double width);
double rewardGalaxyTileWidth(double width, int columns);

// A family player's appearance map as a wallet: owned ids, equipped items and store items, with
// no Razur and every flag off. None when the map is missing or any part of it is malformed (one
// refused store item spoils the whole appearance).
std::optional<arcade::DodarAderur> familyPlayerAppearance(const FamilyPlayer& player);

} // namespace tessaly::family
