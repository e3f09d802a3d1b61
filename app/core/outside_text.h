#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QFontMetrics;
class QPaintDevice;
class QPainter;
class QRectF;

namespace tessaly::text {

// Text that comes from outside the application (a learner's or branch's name, a store item's
// name or description) shown so that it can never break a page:
//
// - isolated between U+2068 and U+2069, so that a direction override inside it (U+202E) ends
//   with it and never turns the text after it round; a closing mark it has not opened itself is
//   dropped, so it cannot end the isolation early;
// - cut to its box: elided on one line, or wrapped at any character when a word is longer than
//   the line (a 3,000-letter name without a space never widens its column);
// - clipped to its line, so stacked combining marks never draw over the lines around it.
//
// On screen, compose a line with `isolatedOutsideText` and show it in a `TextLabel` made for
// outside text (`TextLabel::Outside`); a painter (a PDF page, a chip) calls `drawOutsideText`.

// The text between U+2068 and U+2069, with the isolation closers it does not open dropped.
QString isolatedOutsideText(const QString& outside);
// The isolated text elided to `width` pixels of `metrics`.
QString outsideTextForWidth(const QString& outside, const QFontMetrics& metrics, int width);
// One line of outside text in `box`: isolated, elided to the box's width and clipped to it, with
// the painter's font and pen; `flags` align it (Qt::AlignmentFlag).
void drawOutsideText(QPainter& painter, const QRectF& box, int flags, const QString& outside);

// The lines of a text that holds outside text at `width`: wrapped at words and anywhere inside a
// word that does not fit, at most `maxLines` (0: all), the last of a longer text elided; one line
// is elided. A line cut from the middle reopens the isolations open where it starts. Measured on
// `device` (a PDF writer's resolution) when given, else on the screen.
QStringList outsideTextLines(const QString& text, const QFont& font, qreal width, int maxLines,
                             QPaintDevice* device = nullptr);
// The letters [from, from + length) of such a text as a line of their own: the isolations open
// where it starts are opened again, so a line cut from the middle of a name stays isolated.
QString outsideLineOf(const QString& text, int from, int length);
// One laid line in `box`, clipped to it so marks stacked above or below stay on their line;
// vertically centred unless `flags` say otherwise.
void drawOutsideLine(QPainter& painter, const QRectF& box, int flags, const QString& line);

} // namespace tessaly::text
