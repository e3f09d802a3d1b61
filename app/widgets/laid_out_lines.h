#pragma once

#include <QBrush>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QTextLayout;

namespace tessaly::widgets {

// Draws the first `lines` lines of `layout`, already broken, in `box` where a plain label draws
// its text: the block of `laid` size placed by `alignment` (left to right), each line placed
// across by it, clipped to `box` when the block does not fit in it. Labels that keep their text
// shaped between paints draw it through this, so they paint as a label does.
void drawLaidOutLines(QPainter& painter, const QRectF& box, const QTextLayout& layout, int lines,
                      QSizeF laid, int alignment, const QBrush& ink);

} // namespace tessaly::widgets
