#pragma once

#include <QString>

namespace tessaly::gamification {

// A learner's overall rank, a pure function of a lifetime XP total: thresholds 0, 500, 1200,
// 2000, 3000 and 4500, then one more rank for every 1500 XP.
class OverallRank {
public:
    static OverallRank fromXp(qint64 xp);
    static qint64 minimumFor(int rank);
    // The name in Afrikaans when asked ("Beginner" for "Starter").
    static QString nameFor(int rank, bool afrikaans = false);

    qint64 xp() const { return xp_; }
    int rank() const { return rank_; }
    QString name() const { return nameFor(rank_); }
    // e.g. Explorer · Rank 2, or Verkenner · Rang 2
    QString label(bool afrikaans = false) const;
    qint64 minimumXp() const { return minimumFor(rank_); }
    qint64 nextRankXp() const { return minimumFor(rank_ + 1); }
    QString nextName(bool afrikaans = false) const { return nameFor(rank_ + 1, afrikaans); }
    qint64 xpRemaining() const { return nextRankXp() - xp_; }
    // A fraction from 0 up to (not including) 1.
    double progressPercent() const;

private:
    OverallRank(qint64 xp, int rank) : xp_(xp), rank_(rank) {}
    qint64 xp_;
    int rank_;
};

} // namespace tessaly::gamification
