#include "app/features/gamification/overall_rank.h"

#include <array>

namespace tessaly::gamification {

namespace {
constexpr std::array<qint64, 6> kThresholds{0, 500, 1200, 2000, 3000, 4500};
constexpr std::array<const char*, 6> kNames{"Starter",       "Explorer", "Achiever",
                                            "High Achiever", "Champion", "Legend"};
} // namespace

OverallRank OverallRank::fromXp(qint64 xp) {
    if (xp < 0)
        xp = 0;
    if (xp < 4500) {
        int rank = 0;
        for (const qint64 t : kThresholds)
            if (t <= xp)
                ++rank;
        return OverallRank(xp, rank);
    }
    return OverallRank(xp, int(6 + (xp - 4500) / 1500));
}

qint64 OverallRank::minimumFor(int rank) {
    if (rank <= 1)
        return 0;
    if (rank <= 6)
        return kThresholds[std::size_t(rank - 1)];
    return 4500 + qint64(rank - 6) * 1500;
}

QString OverallRank::nameFor(int rank) {
    if (rank <= 1)
        return QString::fromLatin1(kNames[0]);
    if (rank <= 6)
        return QString::fromLatin1(kNames[std::size_t(rank - 1)]);
    return QStringLiteral("Legend %1").arg(rank - 5);
}

QString OverallRank::label() const {
    return name() + QStringLiteral(" · Rank ") + QString::number(rank_);
}

double OverallRank::progressPercent() const {
    return double(xp_ - minimumXp()) / double(nextRankXp() - minimumXp());
}

} // namespace tessaly::gamification
