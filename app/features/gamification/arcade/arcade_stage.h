#pragma once

#include "app/core/json.h"

#include <QString>

namespace tessaly::arcade {

// The fixed stage reward policy this client implements (64 lower-case hexadecimal digits).
QString arcadeStagePolicyFingerprint();

// One stage of a game's ladder: five levels of three stages.
struct ArcadeStage {
    int level = 0;
    int stage = 0;

    bool valid() const { return level >= 1 && level <= 5 && stage >= 1 && stage <= 3; }
    // The object that names this stage to the rewards service, keys in the order sent.
    Json binding(const QString& gameId, int track) const;
};

// A server content item of a stage; only what the reward rounds send of it.
class ArcadeNativeContent {
public:
    explicit ArcadeNativeContent(Json item) : item_(std::move(item)) {}
    // {"id", "revision", "digest"} of the item, in this order.
    Json reference() const;

private:
    Json item_;
};

} // namespace tessaly::arcade
