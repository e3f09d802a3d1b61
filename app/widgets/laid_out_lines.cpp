/*
 * Places an already broken QTextLayout with one vertical offset for the whole block and a
 * horizontal offset for each line, so lines of unequal length are centred or right-aligned one by
 * one.
 */
#include "app/widgets/laid_out_lines.h"

#include <QPainter>
#include <QPen>
#include <QTextLayout>

namespace tessaly::widgets {

void drawLaidOutLines(QPainter& painter, const QRectF& box, const QTextLayout& layout, int lines,
                      QSizeF laid, int alignment, const QBrush& ink) {
    qreal x = 0;
    qreal y = 0;
    if (alignment & Qt::AlignBottom)
        y = box.height() - laid.height();
    else if (alignment & Qt::AlignVCenter)
        y = (box.height() - laid.height()) / 2;
    // This x serves only the clip test below. A block 120 wide centred in a box of 100 gives -10,
    // sticks out and is clipped.
    if (alignment & Qt::AlignRight)
        x = box.width() - laid.width();
    else if (alignment & Qt::AlignHCenter)
        x = (box.width() - laid.width()) / 2;
    if (!box.contains(QRectF(box.x() + x, box.y() + y, laid.width(), laid.height())))
        painter.setClipRect(box, Qt::IntersectClip);
    // The pen, like the clip above, stays set on the painter after the call.
    painter.setPen(QPen(ink, painter.pen().widthF()));
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal lineX = 0;
        if (alignment & Qt::AlignRight)
            lineX = box.width() - advance;
        else if (alignment & Qt::AlignHCenter)
            lineX = (box.width() - advance) / 2;
        line.draw(&painter, QPointF(box.x() + lineX, box.y() + y));
    }
}

} // namespace tessaly::widgets
