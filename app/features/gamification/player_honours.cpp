/*
 * Works out which badges and which title a player shows, from the wallet, the game summary and the
 * achievement codes it was given.
 */
#include "app/features/gamification/player_honours.h"

namespace tessaly::gamification {

const QList<PlayerBadge>& PlayerHonours::allBadges() {
    static const QList<PlayerBadge> badges{
        {"FIRST_LESSON", "First Mission", "Completed your first lesson."},
        {"STREAK_3", "3-Day Streak", "Completed lessons on 3 consecutive days."},
        {"STREAK_7", "7-Day Streak", "Completed lessons on 7 consecutive days."},
        {"STREAK_14", "14-Day Streak", "Completed lessons on 14 consecutive days."},
        {"XP_1000", "1,000 XP", "Reached the 1,000 XP milestone."},
        {"PERFECT_COMP", "Comprehension Star", "Scored at least 90% in comprehension."},
        {"PERFECT_SPELLING", "Spelling Star", "Scored at least 90% in spelling."},
        {"LEVEL_UP", "Level Up", "Advanced to a new reading level."},
    };
    return badges;
}

// Walks the fixed list, so the result keeps its order and codes unknown to it are ignored. On the
// reward scheme XP_1000 needs an available summary with at least 1000 XP, and a stored code does
// not help. Without the scheme it is looked up among the codes like the others.
QList<PlayerBadge> PlayerHonours::badges() const {
    QList<PlayerBadge> earned;
    for (const auto& badge : allBadges()) {
        const bool has = badge.code == QLatin1String("XP_1000") && summary_.rewardScheme
                             ? !summary_.unavailable && summary_.totalXp >= 1000
                             : codes_.contains(badge.code);
        if (has)
            earned.append(badge);
    }
    return earned;
}

QString PlayerHonours::title() const {
    return wallet_.selected(arcade::CosmeticKind::title).name;
}

} // namespace tessaly::gamification
