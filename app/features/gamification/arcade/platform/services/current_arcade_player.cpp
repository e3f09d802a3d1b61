/*
 * Replaces the kept player before emitting, so slots reading value() see the new one.
 */
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"

namespace tessaly::arcade {

void CurrentArcadePlayer::remember(ArcadeRoutePlayer player) {
    if (value_ == player)
        return;
    value_ = std::move(player);
    Q_EMIT changed();
}

} // namespace tessaly::arcade
