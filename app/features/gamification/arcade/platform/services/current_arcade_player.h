#pragma once

#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"

#include <QObject>
#include <optional>

namespace tessaly::arcade {

// The player the arcade was last opened for by its route, kept for the rest of the run so that
// the arcade opened later without a player shows that player again. One per run, made by the
// composition root. GUI thread only.
class CurrentArcadePlayer : public QObject {
    Q_OBJECT
public:
    explicit CurrentArcadePlayer(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<ArcadeRoutePlayer>& value() const { return value_; }
    // Announces changed() only when the player differs from the kept one.
    void remember(ArcadeRoutePlayer player);

Q_SIGNALS:
    void changed();

private:
    std::optional<ArcadeRoutePlayer> value_;
};

// A counter others watch: the hub bumps it when the player behind it is no longer the one its
// open pages were made for.
class ArcadeRevision : public QObject {
    Q_OBJECT
public:
    explicit ArcadeRevision(QObject* parent = nullptr) : QObject(parent) {}

    int value() const { return value_; }
    void bump() {
        ++value_;
        Q_EMIT changed(value_);
    }

Q_SIGNALS:
    void changed(int value);

private:
    int value_ = 0;
};

} // namespace tessaly::arcade
