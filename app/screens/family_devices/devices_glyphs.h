#pragma once

#include <QColor>
#include <QIcon>

namespace tessaly::family {

// Small line glyphs of the device pages, drawn so they need no picture files.
enum class DevicesGlyph { Device, Qr, Link, Scanner };
QIcon devicesGlyph(DevicesGlyph glyph, QColor colour, int size = 24);

} // namespace tessaly::family
