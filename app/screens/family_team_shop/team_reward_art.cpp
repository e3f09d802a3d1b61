/*
 * Maps a team reward's visual id to the path of its bundled picture, by stripping a fixed prefix
 * and accepting only names from one shared list.
 */
#include "app/screens/family_team_shop/team_reward_art.h"

namespace tessaly::family {

const QStringList& TeamRewardArt::names() {
    static const QStringList all = {
        QStringLiteral("skip_chore"),    QStringLiteral("iou"),
        QStringLiteral("movie_night"),   QStringLiteral("choose_dinner"),
        QStringLiteral("extra_play"),    QStringLiteral("breakfast_bed"),
        QStringLiteral("parent_duel"),   QStringLiteral("mystery_outing"),
        QStringLiteral("creative_hour"), QStringLiteral("extra_story"),
    };
    return all;
}

std::optional<QString> TeamRewardArt::asset(const std::optional<QString>& visualId) {
    static const QString prefix = QStringLiteral("reward_team_");
    if (!visualId || !visualId->startsWith(prefix))
        return std::nullopt;
    const QString rest = visualId->mid(prefix.size());
    // Only an exact, case-sensitive name gets a path: "reward_team_iou" leaves "iou" and passes,
    // while "reward_team_" leaves an empty rest and gives none.
    if (!names().contains(rest))
        return std::nullopt;
    return QStringLiteral("assets/images/family/team_rewards/") + rest + QStringLiteral(".jpg");
}

} // namespace tessaly::family
