#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/factory/lumarok_world.h"

namespace tessaly::arcade {

// The JSON form of a world: id, version 1, title, palette, the figures, ambient and usage.
Json worldJson(const LumarokWorld& world);

// A read-only view of a factory game definition.
class FactoryDefinition {
public:
    explicit FactoryDefinition(Json definition) : definition_(std::move(definition)) {}
    // The definition's schema is 2 or more.
    bool enhanced() const;
    // The named world of an enhanced definition, else the Moon Base. ArcadeFormatError for a
    // world id that is not text or a version that is not an integer, and for what the registry
    // refuses.
    const LumarokWorld& world() const;

private:
    Json definition_;
};

} // namespace tessaly::arcade
