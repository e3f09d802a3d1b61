#pragma once

#include <QList>
#include <QString>
#include <array>

namespace tessaly::arcade {

// One of the eight themed worlds the content factory sets its games in: the figures drawn for
// its obstacle, vehicle, character and collectible, and four colours (deep, mid, ground, light
// accent) as 32-bit ARGB.
struct LumarokWorld {
    QString id;
    QString titleEn;
    QString titleAf;
    QString obstacle;
    QString environment;
    QString vehicle;
    QString character;
    QString collectible;
    std::array<quint32, 4> palette{};

    QString title(bool afrikaans) const { return afrikaans ? titleAf : titleEn; }
    bool operator==(const LumarokWorld&) const = default;
};

// The fixed registry of worlds, all at version 1.
class WorldRegistry {
public:
    static const QList<LumarokWorld>& all();
    static const LumarokWorld& moon();
    // ArcadeFormatError "Unsupported world version" for a version other than 1, "Unsupported
    // world" for an id not in the registry.
    static const LumarokWorld& resolve(const QString& id, qint64 version);
};

} // namespace tessaly::arcade
