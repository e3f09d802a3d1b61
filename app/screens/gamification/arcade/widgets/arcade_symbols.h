#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tessaly::arcade {

// The small pictures of the hub, drawn from shapes.
enum class ArcadeSymbol {
    book,
    grid,
    calculator,
    radar,
    puzzle,
    rocket,
    upcoming,
    play,
    hourglass,
    globe,
    school,
    world // a plain globe: the language choice
};

void drawArcadeSymbol(QPainter& painter, const QRectF& box, ArcadeSymbol symbol,
                      const QColor& colour);

// A tile's symbol and accent by the game's category.
ArcadeSymbol kidTileSymbol(ArcadeCategory category);
QColor kidTileAccent(ArcadeCategory category);

} // namespace tessaly::arcade
