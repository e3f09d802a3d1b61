#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/arcade/razur_wallet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tessaly::family {

// What the reward galaxy's tiles are made from; the owner's inputs and the galaxy's own state.
struct RewardGalaxyTileInput {
    QList<Json> familyRewards;
    std::optional<qint64> zovuBalance;
    bool canAct = false;
    QSet<QString> requestedRewardIds;
    std::optional<arcade::DodarAderur> wallet;
    bool canChooseRazur = false; // the owner gave an action that buys or uses a look
    QList<arcade::ArcadeCosmetic> storeItems;
    QString filter = QStringLiteral("All"); // "All", "Family" or "Tessaly"
    bool busy = false;
};

// What the reward galaxy page shows of the Zovu home answer, read once.
struct RewardGalaxyHome {
    QString playerId;                  // "player"."playerId"; "" when not text
    QList<Json> familyRewards;         // "rewards"."items" as they stand
    std::optional<qint64> zovuBalance; // "earned"."balance" when a whole number
    std::optional<qint64> razurUnits;  // "progress"."balanceRazurUnits" when a whole number

    static RewardGalaxyHome fromJson(const Json& home);
};

struct RewardGalaxyTile {
    bool family = false;
    QString id;
    QString key; // "galaxy-family-" or "galaxy-razur-" and the id
    QString title;
    QString source;
    QString price;
    QString label;
    bool enabled = false;
    QString visualId;            // family rewards
    Json reward;                 // the family reward row
    arcade::ArcadeCosmetic item; // Razur items
    bool owned = false;
};

// The wallet's catalogue then the loaded store items, one per id in first-seen order (a later
// item takes the earlier one's place), without retired avatars, unavailable items and free
// built-in items with no picture.
QList<arcade::ArcadeCosmetic> galaxyRazurItems(const std::optional<arcade::DodarAderur>& wallet,
                                               const QList<arcade::ArcadeCosmetic>& storeItems);
// The Razur the wallet can spend, in thousandths.
qint64 galaxySpendableUnits(const arcade::DodarAderur& wallet);
// Every tile under the filter, family and Razur tiles taking turns (a family tile first).
QList<RewardGalaxyTile> rewardGalaxyTiles(const RewardGalaxyTileInput& input);

// The question asked before a reward is sent.
struct RewardGalaxyQuestion {
    QString title;
    QString text;
    QString yes;
};
RewardGalaxyQuestion rewardGalaxyQuestion(const RewardGalaxyTile& tile);

} // namespace tessaly::family
