#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace tessaly::gamification {
struct RewardAccountState;
}

namespace tessaly::arcade {

// Derived properties of a store or built-in item.
bool physicalReward(const ArcadeCosmetic& item);
bool purchasable(const ArcadeCosmetic& item);
bool soldOut(const ArcadeCosmetic& item);
bool retiredAvatar(const ArcadeCosmetic& item);
std::optional<CollectionKind> collectionKindOf(const ArcadeCosmetic& item);
bool showcaseOnly(const ArcadeCosmetic& item);

// The twenty looks compiled into the application, always in the same order.
const QList<ArcadeCosmetic>& builtInCosmetics();
// The first free built-in item of the kind.
const ArcadeCosmetic& defaultCosmetic(CosmeticKind kind);
// Throws std::invalid_argument naming itemId for an id that is not built in.
const ArcadeCosmetic& cosmeticById(const QString& itemId);

// A learner's Razur figures and looks, from the rewards account or from the legacy record in the
// learner's game progress.
class DodarAderur {
public:
    struct Fields {
        qint64 legacyEarned = 0; // whole Razur
        std::optional<qint64> accountEarnedUnits;
        std::optional<qint64> accountSpentUnits;
        std::optional<qint64> accountBalanceUnits;
        bool usesRewardAccount = false;
        bool unavailable = false;
        bool canPurchase = true;
        bool canEquip = true;
        Json purchases = Json::object(); // item id -> purchase record
        QMap<QString, QString> equipped; // kind name -> item id
        QList<ArcadeCosmetic> storeItems;
        qint64 totalXp = 0;
    };

    explicit DodarAderur(Fields fields) : f_(std::move(fields)) {}

    static DodarAderur fromRewardAccount(const gamification::RewardAccountState& state);
    static DodarAderur fromData(qint64 legacyEarned, const Json& record);
    // A legacy learner with nothing in it: every default look, purchase and equip allowed.
    static DodarAderur defaultAppearance();
    // A learner on the rewards account whose account is not at hand: nothing in it.
    static DodarAderur unavailableWallet();

    // Units are thousandths of a Razur: 1500 gives 1.5, nothing is rounded.
    static QString formatUnits(qint64 units);
    // The legacy number rule: text parsed as a number, truncated, clamped to 0 .. 2^53.
    static qint64 legacyNumber(const Json& value);

    qint64 legacyEarned() const { return f_.legacyEarned; }
    bool usesRewardAccount() const { return f_.usesRewardAccount; }
    bool unavailable() const { return f_.unavailable; }
    bool canPurchase() const { return f_.canPurchase; }
    bool canEquip() const { return f_.canEquip; }
    const Json& purchases() const { return f_.purchases; }
    const QMap<QString, QString>& equipped() const { return f_.equipped; }
    const QList<ArcadeCosmetic>& storeItems() const { return f_.storeItems; }
    qint64 totalXp() const { return f_.totalXp; }

    qint64 earnedUnits() const;
    qint64 spentUnits() const;
    qint64 balanceUnits() const;
    qint64 balance() const { return balanceUnits() / 1000; }
    QString formattedEarned() const;
    QString formattedSpent() const;
    QString formattedBalance() const;

    QList<ArcadeCosmetic> catalogue() const;
    bool owns(const ArcadeCosmetic& item) const;
    ArcadeCosmetic selected(CosmeticKind kind) const;

private:
    Fields f_;
};

} // namespace tessaly::arcade
