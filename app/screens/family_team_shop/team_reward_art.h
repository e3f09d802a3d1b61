#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::family {

// The bundled art of the ten ready-made team rewards.
struct TeamRewardArt {
    static const QStringList& names();
    // "assets/images/family/team_rewards/<name>.jpg" for "reward_team_<name>" when <name> is
    // one of the ten; none otherwise.
    static std::optional<QString> asset(const std::optional<QString>& visualId);
};

} // namespace tessaly::family
