/*
 * Holds the stateless layout arithmetic of the player pages and the conversion of a player's
 * appearance map into a display-only wallet. The column functions choose a count from the width,
 * and the width functions then share out what the gaps leave. They divide by the column count, so
 * it must be at least 1, as the column functions here guarantee.
 */
#include "app/features/family_presentation/player_section_rules.h"

#include "app/core/json.h"

#include <algorithm>
#include <cmath>

namespace tessaly::family {

int playerActionGridColumns(double width, double textScale) {
    return width < 300 || textScale > 1.3 ? 1 : 2;
}

double playerActionTileWidth(double width, int columns) {
    // Two columns in 312 leave (312 - 12) / 2 = 150 each.
    return (width - 12.0 * (columns - 1)) / columns;
}

int collectionGalleryColumns(double width, double textScale) {
    const double scale = std::clamp(textScale, 1.0, 1.6);
    // Gaps are not counted: 620 at scale 1 gives two columns, whose cards are then 304 wide. At
    // scale 1.6 a card needs 496, so 620 gives one.
    const int columns = int(std::floor(width / (310.0 * scale)));
    return std::clamp(columns, 1, 3);
}

double collectionCardWidth(double width, int columns) {
    return (width - (columns - 1) * 12.0) / columns;
}

double kidStuffSideMargin(double windowWidth) {
    // Both branches meet at 1160, where (1160 - 1120) / 2 is also 20, so the margin does not jump.
    return windowWidth > 1160 ? (windowWidth - 1120) / 2 : 20;
}

int rewardGalaxyColumns(double width) {
    return width >= 650 ? 2 : 1;
}

double rewardGalaxyTileWidth(double width, int columns) {
    return (width - (columns - 1) * 14.0) / columns;
}

std::optional<arcade::DodarAderur> familyPlayerAppearance(const FamilyPlayer& player) {
    const std::optional<Json>& appearance = player.appearance;
    if (!appearance || !appearance->is_object())
        return std::nullopt;
    const Json& owned = json::member(*appearance, "ownedIds");
    const Json& equipped = json::member(*appearance, "equipped");
    if (!owned.is_array() || !equipped.is_object())
        return std::nullopt;
    arcade::DodarAderur::Fields f;
    f.purchases = Json::object();
    // Ownership is written as a purchase keyed by id. An owned id that is not text is skipped,
    // whereas an equipped value that is not text rejects the whole map.
    for (const Json& id : owned)
        if (id.is_string())
            f.purchases[id.get<std::string>()] = Json{{"price", 0}};
    for (auto it = equipped.begin(); it != equipped.end(); ++it) {
        if (!it.value().is_string())
            return std::nullopt;
        f.equipped.insert(QString::fromStdString(it.key()),
                          QString::fromStdString(it.value().get<std::string>()));
    }
    const Json& store = json::member(*appearance, "storeItems");
    // An absent store list is accepted and leaves the wallet without store items.
    if (!store.is_null()) {
        if (!store.is_array())
            return std::nullopt;
        for (const Json& item : store) {
            if (!item.is_object())
                return std::nullopt;
            try {
                f.storeItems.append(arcade::ArcadeCosmetic::fromStoreJson(item));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    f.legacyEarned = 0;
    f.accountEarnedUnits = 0;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = 0;
    f.usesRewardAccount = false;
    f.unavailable = false;
    f.canPurchase = false;
    f.canEquip = false;
    return arcade::DodarAderur(std::move(f));
}

} // namespace tessaly::family
