#pragma once

#include <QVariantMap>

namespace tessaly::arcade {

// One finished round of an arcade game as the game hands it to its caller.
struct ArcadeGameResult {
    bool won = false;
    int wrongGuesses = 0;
    qint64 durationMs = 0;
    QVariantMap extra; // "sessionId" and what else the game adds
};

} // namespace tessaly::arcade
