#pragma once

#include <QColor>
#include <QIcon>

class QScrollArea;
class QWidget;

namespace tessaly::family {

// Line glyphs of the Kid Mode home, drawn so they need no picture files.
enum class PlayerHomeGlyph { cloudOff, openLock, book, school };
QIcon playerHomeGlyph(PlayerHomeGlyph glyph, QColor colour, int size = 24);

// The page frame does not scroll its body: the home's pages scroll inside it, on the frame's
// own background.
QScrollArea* playerHomeScroll(QWidget* content);

} // namespace tessaly::family
