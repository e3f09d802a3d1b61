/*
 * Turns an XP total into a rank and back into the bounds, name and progress of that rank. fromXp
 * and minimumFor must stay inverse to each other, since the progress figures combine both.
 */
#include "app/features/gamification/overall_rank.h"

#include <array>

namespace tessaly::gamification {

namespace {
constexpr std::array<qint64, 6> kThresholds{0, 500, 1200, 2000, 3000, 4500};
constexpr std::array<const char*, 6> kNames{"Starter",       "Explorer", "Achiever",
                                            "High Achiever", "Champion", "Legend"};
constexpr std::array<const char*, 6> kAfrikaansNames{"Beginner",        "Verkenner", "Presteerder",
                                                     "Hoë Presteerder", "Kampioen",  "Legende"};
} // namespace

// Negative XP counts as 0. Below 4500 the rank is the number of thresholds reached: 1300 passes 0,
// 500 and 1200, giving rank 3. From there 5999 is still rank 6 and 6000 is rank 7.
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

// The sixth name carries on with a number: rank 7 is "Legend 2".
QString OverallRank::nameFor(int rank, bool afrikaans) {
    const auto& names = afrikaans ? kAfrikaansNames : kNames;
    if (rank <= 1)
        return QString::fromUtf8(names[0]);
    if (rank <= 6)
        return QString::fromUtf8(names[std::size_t(rank - 1)]);
    return (afrikaans ? QStringLiteral("Legende %1") : QStringLiteral("Legend %1")).arg(rank - 5);
}

QString OverallRank::label(bool afrikaans) const {
    return nameFor(rank_, afrikaans) +
           (afrikaans ? QStringLiteral(" · Rang ") : QStringLiteral(" · Rank ")) +
           QString::number(rank_);
}

// 850 XP at rank 2 gives (850 - 500) / (1200 - 500) = 0.5.
double OverallRank::progressPercent() const {
    return double(xp_ - minimumXp()) / double(nextRankXp() - minimumXp());
}

} // namespace tessaly::gamification
