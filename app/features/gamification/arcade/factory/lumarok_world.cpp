/*
 * Holds the fixed table of game worlds, writes a world out as JSON and picks the world for a
 * factory definition. The table is built on first use and then shared by reference, so callers
 * hold references into it and don't own a world. FactoryDefinition::world first asks enhanced()
 * for the schema level, and only newer definitions have their id and version looked up through
 * WorldRegistry::resolve. Input that names no known world ends in an ArcadeFormatError.
 */
#include "app/features/gamification/arcade/factory/lumarok_world.h"

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/factory/factory_definition.h"

namespace tessaly::arcade {

namespace {

// Eight neighbouring arguments have the same type, so a swapped pair still compiles; they must
// follow the field order of LumarokWorld. The two titles are read as UTF-8, the other strings as
// Latin-1.
LumarokWorld worldRow(const char* id, const char* en, const char* af, const char* obstacle,
                      const char* environment, const char* vehicle, const char* character,
                      const char* collectible, std::array<quint32, 4> palette) {
    return LumarokWorld{QString::fromLatin1(id),
                        QString::fromUtf8(en),
                        QString::fromUtf8(af),
                        QString::fromLatin1(obstacle),
                        QString::fromLatin1(environment),
                        QString::fromLatin1(vehicle),
                        QString::fromLatin1(character),
                        QString::fromLatin1(collectible),
                        palette};
}

// The moon row must stay first, because WorldRegistry::moon() returns the front of this list.
QList<LumarokWorld> makeWorlds() {
    return {
        worldRow("moon", "Moon Base", "Maanbasis", "crater", "stars", "shuttle", "robot", "star",
                 {0xFF101B40, 0xFF364C82, 0xFF7984A5, 0xFF80E8FF}),
        worldRow("crystal", "Crystal Planet", "Kristalplaneet", "crystal", "sparkles", "saucer",
                 "alien", "crystal", {0xFF241449, 0xFF6F3992, 0xFF593668, 0xFFF7A6FF}),
        worldRow("lava", "Lava Planet", "Lawaplaneet", "volcano", "embers", "shuttle", "robot",
                 "gem", {0xFF291329, 0xFF9B3A40, 0xFF492238, 0xFFFFB866}),
        worldRow("jungle", "Alien Jungle", "Ruimteoerwoud", "plant", "spores", "saucer", "alien",
                 "seed", {0xFF092D3F, 0xFF22675E, 0xFF164D45, 0xFFA1F4A0}),
        worldRow("frozen", "Frozen Planet", "Ysplaneet", "ice", "snow", "shuttle", "robot",
                 "crystal", {0xFF122B52, 0xFF427EAA, 0xFF85BACD, 0xFFD8FCFF}),
        worldRow("factory", "Robot Factory", "Robotfabriek", "gear", "sparks", "rover", "robot",
                 "bolt", {0xFF17233C, 0xFF526080, 0xFF38455C, 0xFFFFD577}),
        worldRow("saturn", "Saturn Rings", "Saturnusringe", "asteroid", "rings", "shuttle", "alien",
                 "gem", {0xFF302047, 0xFF95657D, 0xFF806C82, 0xFFFFD4A0}),
        worldRow("nebula", "Nebula Galaxy", "Newelsterrestelsel", "cloud", "nebula", "saucer",
                 "alien", "star", {0xFF16183C, 0xFF59449B, 0xFF484075, 0xFFC8ADFF}),
    };
}

} // namespace

Json worldJson(const LumarokWorld& world) {
    Json out = Json::object();
    out["id"] = json::toStd(world.id);
    // The same number that resolve() accepts, so the id and version written here can be looked up
    // again.
    out["version"] = 1;
    out["title"] = Json{{"en", json::toStd(world.titleEn)}, {"af", json::toStd(world.titleAf)}};
    // Each colour goes out as a plain unsigned number in palette order: 0xFF101B40 becomes
    // 4279245632.
    Json colours = Json::array();
    for (quint32 c : world.palette)
        colours.push_back(c);
    out["palette"] = colours;
    out["obstacle"] = json::toStd(world.obstacle);
    out["environment"] = json::toStd(world.environment);
    out["vehicle"] = json::toStd(world.vehicle);
    out["character"] = json::toStd(world.character);
    out["collectible"] = json::toStd(world.collectible);
    out["ambient"] = "starlight";
    out["usage"] = "neutral-public";
    return out;
}

const QList<LumarokWorld>& WorldRegistry::all() {
    // Initialised once, on the first call, even when several threads arrive together; references
    // into the list stay valid for as long as the static lives.
    static const QList<LumarokWorld> worlds = makeWorlds();
    return worlds;
}

const LumarokWorld& WorldRegistry::moon() {
    return all().front();
}

const LumarokWorld& WorldRegistry::resolve(const QString& id, qint64 version) {
    // Checked before the id, so an unknown id with version 2 reports the version and not the
    // world.
    if (version != 1)
        throw ArcadeFormatError(QStringLiteral("Unsupported world version"));
    // The match is exact and case-sensitive: "moon" is found, "Moon" throws.
    for (const LumarokWorld& world : all())
        if (world.id == id)
            return world;
    throw ArcadeFormatError(QStringLiteral("Unsupported world"));
}

bool FactoryDefinition::enhanced() const {
    // A definition without a schema, or with one that isn't a number, counts as not enhanced and
    // raises no error.
    if (!definition_.is_object() || !definition_.contains("schema"))
        return false;
    const Json& schema = definition_["schema"];
    // Read as a double, so 2 and 2.0 both pass while 1.5 doesn't.
    return schema.is_number() && schema.get<double>() >= 2;
}

const LumarokWorld& FactoryDefinition::world() const {
    if (!enhanced())
        return WorldRegistry::moon();
    // The definition is known to be an object here, since enhanced() has returned true. A missing
    // world or id turns into a null value, which fails the string test below and gives "Invalid
    // world".
    const Json world = definition_.contains("world") ? definition_["world"] : Json();
    const Json id = world.is_object() && world.contains("id") ? world["id"] : Json();
    const Json version = world.is_object() && world.contains("version") ? world["version"] : Json();
    const std::optional<qint64> number = json::asWhole<qint64>(version);
    if (!id.is_string() || !number)
        throw ArcadeFormatError(QStringLiteral("Invalid world"));
    return WorldRegistry::resolve(json::toQString(id), *number);
}

} // namespace tessaly::arcade
