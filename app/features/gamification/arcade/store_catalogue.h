#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"

#include <QList>
#include <functional>
#include <optional>

namespace tessaly::arcade {

// The store's looks of one learner, in the order the store sent them, with the store's
// discovery rules. It cannot be changed once built.
class StoreCatalogue {
public:
    StoreCatalogue() = default;
    // Checks the raw rules: absent or null gives none; otherwise at most 100 objects with a text
    // `rewardId`, a boolean `active`, an integer `xp` from 0 to 100,000,000 and text `title`
    // and `description`. Fails with ArcadeFormatError "Invalid discovery catalogue" or
    // "Invalid discovery rule".
    StoreCatalogue(QList<ArcadeCosmetic> items, const Json& rawRules);

    static std::optional<Json> checkRules(const Json& rawRules);

    const QList<ArcadeCosmetic>& items() const { return items_; }
    qsizetype size() const { return items_.size(); }
    bool isEmpty() const { return items_.isEmpty(); }
    const ArcadeCosmetic& at(qsizetype i) const { return items_.at(i); }
    QList<ArcadeCosmetic>::const_iterator begin() const { return items_.cbegin(); }
    QList<ArcadeCosmetic>::const_iterator end() const { return items_.cend(); }
    // The checked rules as an array; none when the store sent none (an empty array is rules).
    const std::optional<Json>& discoveryRules() const { return rules_; }

private:
    QList<ArcadeCosmetic> items_;
    std::optional<Json> rules_;
};

using CosmeticOwnership = std::function<bool(const ArcadeCosmetic&)>;

// The built-in looks and the store's merged by id (the store's item takes the built-in one's
// place), with the discovery rules applied to every look that unlocks with XP.
QList<ArcadeCosmetic> mergeStoreCatalogue(const QList<ArcadeCosmetic>& builtIn,
                                          const StoreCatalogue& store,
                                          const CosmeticOwnership& owns);
// A plain list carries no rules.
QList<ArcadeCosmetic> mergeStoreCatalogue(const QList<ArcadeCosmetic>& builtIn,
                                          const QList<ArcadeCosmetic>& store,
                                          const CosmeticOwnership& owns);

} // namespace tessaly::arcade
