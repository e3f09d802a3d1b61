/*
 * Builds the reward galaxy's tiles from family reward rows and Razur items, and words the question
 * asked before one is chosen. The home answer is first read into plain values. The tile builder
 * then filters each kind, turns rows and items into tiles and interleaves the two lists. Each tile
 * carries its source row or item, which the question reads again for the price. The functions keep
 * no state, so a changed balance, request or busy flag shows only after the tiles are built again.
 */
#include "app/features/family_presentation/reward_galaxy_tiles.h"

#include <QHash>

namespace tessaly::family {

using arcade::ArcadeCosmetic;
using arcade::DodarAderur;

QList<ArcadeCosmetic> galaxyRazurItems(const std::optional<DodarAderur>& wallet,
                                       const QList<ArcadeCosmetic>& storeItems) {
    QList<ArcadeCosmetic> merged;
    // Maps an id to its index in the merged list, so a later item replaces the earlier one without
    // moving it: A, B followed by a store copy of B gives A and the store's B.
    QHash<QString, qsizetype> placeOf;
    const auto add = [&](const ArcadeCosmetic& item) {
        const auto at = placeOf.constFind(item.id);
        if (at != placeOf.constEnd()) {
            merged[*at] = item;
            return;
        }
        placeOf.insert(item.id, merged.size());
        merged.append(item);
    };
    if (wallet)
        for (const ArcadeCosmetic& item : wallet->catalogue())
            add(item);
    for (const ArcadeCosmetic& item : storeItems)
        add(item);
    // Filtering waits until the merge is done, so an unavailable store copy also removes the
    // catalogue item it replaced.
    QList<ArcadeCosmetic> out;
    for (const ArcadeCosmetic& item : merged)
        if (!arcade::retiredAvatar(item) && item.available &&
            (item.price > 0 || item.assetPath || item.serverItem))
            out.append(item);
    return out;
}

qint64 galaxySpendableUnits(const DodarAderur& wallet) {
    // A negative balance counts as nothing to spend.
    return std::max<qint64>(0, wallet.balanceUnits());
}

namespace {

RewardGalaxyTile familyTile(const Json& row, const RewardGalaxyTileInput& in) {
    RewardGalaxyTile t;
    t.family = true;
    t.reward = row;
    t.id = json::toQString(json::member(row, "id"));
    t.key = QStringLiteral("galaxy-family-") + t.id;
    t.title = json::toQString(json::member(row, "title"));
    t.visualId = json::toQString(json::member(row, "visualId"));
    const Json& starsValue = json::member(row, "stars");
    // A price that is not a number counts as 0, so any known balance that is not negative covers
    // it.
    const qint64 stars = starsValue.is_number() ? json::asInt(starsValue).value_or(0) : 0;
    // A sent request outranks the balance texts. Otherwise an unknown balance asks for a check,
    // and 30 against a price of 50 reads "20 more Raviz".
    const bool requested = in.requestedRewardIds.contains(t.id);
    if (requested)
        t.label = QStringLiteral("Request sent");
    else if (!in.zovuBalance)
        t.label = QStringLiteral("Check Raviz online");
    else if (*in.zovuBalance < stars)
        t.label = QString::number(stars - *in.zovuBalance) + QStringLiteral(" more Raviz");
    else
        t.label = QStringLiteral("Ask for it");
    // Decided apart from the label: a tile may read "Ask for it" and still be disabled while busy
    // or when the owner cannot act.
    t.enabled = in.canAct && !in.busy && in.zovuBalance && *in.zovuBalance >= stars && !requested;
    t.source = requested ? QStringLiteral("Waiting for parent approval")
                         : QStringLiteral("From your parent");
    t.price = QString::number(stars) + QStringLiteral(" Raviz");
    return t;
}

RewardGalaxyTile razurTile(const ArcadeCosmetic& item, const RewardGalaxyTileInput& in) {
    RewardGalaxyTile t;
    t.item = item;
    t.id = item.id;
    t.key = QStringLiteral("galaxy-razur-") + item.id;
    t.title = item.name;
    // A free built-in item counts as owned even without a wallet, but the tile stays disabled
    // then, because permission to equip comes from the wallet.
    t.owned = (!item.serverItem && item.price == 0) || (in.wallet && in.wallet->owns(item));
    t.label = t.owned ? QStringLiteral("Use it") : QStringLiteral("Get it");
    bool allowed = false;
    if (in.wallet) {
        if (t.owned)
            allowed = in.wallet->canEquip();
        else
            allowed =
                in.wallet->canPurchase() && galaxySpendableUnits(*in.wallet) >= item.price * 1000;
    }
    t.enabled = in.canAct && !in.busy && in.canChooseRazur && allowed;
    t.source = QStringLiteral("Tessaly");
    t.price = QString::number(item.price) + QStringLiteral(" Razur");
    return t;
}

} // namespace

RewardGalaxyHome RewardGalaxyHome::fromJson(const Json& home) {
    RewardGalaxyHome out;
    out.playerId = json::toQString(json::member(json::member(home, "player"), "playerId"));
    // A missing list reads as null, which iterates as empty, so no separate check is needed.
    for (const Json& row : json::member(json::member(home, "rewards"), "items"))
        out.familyRewards.append(row);
    // An unreadable balance stays absent instead of becoming 0, which keeps "unknown" apart from
    // "has none" in the tile labels.
    out.zovuBalance = json::asWhole<qint64>(json::member(json::member(home, "earned"), "balance"));
    out.razurUnits =
        json::asWhole<qint64>(json::member(json::member(home, "progress"), "balanceRazurUnits"));
    return out;
}

QList<RewardGalaxyTile> rewardGalaxyTiles(const RewardGalaxyTileInput& in) {
    QList<RewardGalaxyTile> family;
    // Each filter name switches off the other kind, so "All", or any unknown text, shows both.
    if (in.filter != u"Tessaly")
        for (const Json& row : in.familyRewards)
            if (json::toQString(json::member(row, "status")) == u"AVAILABLE")
                family.append(familyTile(row, in));
    QList<RewardGalaxyTile> razur;
    if (in.filter != u"Family")
        for (const ArcadeCosmetic& item : galaxyRazurItems(in.wallet, in.storeItems))
            razur.append(razurTile(item, in));
    QList<RewardGalaxyTile> out;
    out.reserve(family.size() + razur.size());
    // Runs to the longer list's length: three family tiles and one Razur tile come out as family,
    // Razur, family, family.
    for (qsizetype i = 0; i < std::max(family.size(), razur.size()); ++i) {
        if (i < family.size())
            out.append(family[i]);
        if (i < razur.size())
            out.append(razur[i]);
    }
    return out;
}

RewardGalaxyQuestion rewardGalaxyQuestion(const RewardGalaxyTile& tile) {
    // The family case must come first: such a tile never has its item or owned flag filled in.
    if (tile.family) {
        const Json& starsValue = json::member(tile.reward, "stars");
        const qint64 stars = starsValue.is_number() ? json::asInt(starsValue).value_or(0) : 0;
        return {QStringLiteral("Ask your parent"),
                QStringLiteral("Ask your parent for ") + tile.title + QStringLiteral("? ") +
                    QString::number(stars) +
                    QStringLiteral(" Raviz are charged only after your parent approves. Your "
                                   "parent provides this reward."),
                QStringLiteral("Send request")};
    }
    if (tile.owned)
        return {QStringLiteral("Use reward"), QStringLiteral("Use ") + tile.title + u'?',
                QStringLiteral("Use it")};
    return {QStringLiteral("Get reward"),
            QStringLiteral("Buy ") + tile.title + QStringLiteral(" for ") +
                QString::number(tile.item.price) + QStringLiteral(" Razur?"),
            QStringLiteral("Buy")};
}

} // namespace tessaly::family
