#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>

namespace tessaly::family {

// One ready-made reward of the family's collection: the parent buys units of stock at
// stockPrice; a child pays price for one.
struct TeamRewardOffer {
    QString id;
    QString title;
    QString description;
    QString visualId;
    qint64 catalogueVersion = 0;
    qint64 stockPrice = 0;
    qint64 price = 0;

    static constexpr qint64 kMaxPrice = 1000;

    // Accepts non-empty id and title, text description and visualId, both prices integers
    // from 1 to 1000, and the collection's version; anything else throws FamilyFormatError
    // "Invalid reward collection".
    static TeamRewardOffer parse(const Json& entry, qint64 collectionVersion);

    bool operator==(const TeamRewardOffer&) const = default;
};

} // namespace tessaly::family
