#pragma once

#include <QString>
#include <optional>

namespace tessaly::arcade {

// The fixed stage reward policy this client implements (64 lower-case hexadecimal digits).
QString arcadeStagePolicyFingerprint();

// One stage of a game's ladder: five levels of three stages. Stages read from saved rounds may
// be invalid (0 where missing); nothing treats an invalid stage as playable.
struct ArcadeStage {
    int level = 0;
    int stage = 0;

    bool valid() const { return level >= 1 && level <= 5 && stage >= 1 && stage <= 3; }
    // "2:3".
    QString key() const { return QString::number(level) + u':' + QString::number(stage); }
    // 1 to 15 for a valid stage.
    int ordinal() const { return (level - 1) * 3 + stage; }
    // The stage of the following ordinal; none after 5:3.
    std::optional<ArcadeStage> next() const;
    // ArcadeArgumentError naming the value outside 1..15.
    static ArcadeStage fromOrdinal(int ordinal);
    // The stage of a key matching ^[1-5]:[1-3]$, else none.
    static std::optional<ArcadeStage> fromKey(const QString& key);

    bool operator==(const ArcadeStage&) const = default;
};

} // namespace tessaly::arcade
