#pragma once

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

    bool operator==(const TeamRewardOffer&) const = default;
};

} // namespace tessaly::family
