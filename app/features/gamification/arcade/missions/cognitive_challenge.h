#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_mission_trial.h"

#include <QList>
#include <QString>

namespace tessaly::arcade {

// The generator's only source of chance: a 32-bit linear congruential sequence, so a mission is
// made again from its arguments alone.
class CognitiveRandom {
public:
    explicit CognitiveRandom(quint64 seed) : state_(quint32(seed)) {}
    // Steps the state and answers a value below n (n > 0) from its top 16 bits.
    int next(int n);
    quint32 state() const { return state_; }

private:
    quint32 state_;
};

// The eight trials of a mission of one of the four cognitive games at a step of the cognitive
// ladder (five tracks of five levels), the same for the same five arguments.
struct CognitiveChallenge {
    static const QStringList& games();

    // (track - 1) * 5 + level for both 1 to 5; anything else fails with ArcadeArgumentError
    // "Invalid cognitive track".
    static int stepFor(int track, int level);

    // The seed of a text: h = h * 31 + each UTF-16 unit, modulo 2^32.
    static quint32 seedOf(const QString& text);

    // Eight trial maps, trial 0 first. An unknown game, a language other than "en" or "af", a
    // step outside 1..25 or a stage outside 1..3 fails with ArcadeArgumentError "Invalid
    // cognitive selection" before anything is drawn.
    static QList<Json> maps(const QString& game, const QString& language, int stage, quint64 seed,
                            int cognitiveStep);
    static QList<ArcadeMissionTrial> generate(const QString& game, const QString& language,
                                              int stage, quint64 seed, int cognitiveStep);
};

} // namespace tessaly::arcade
