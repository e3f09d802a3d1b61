/*
 * Paints line icons at run time on a 24 by 24 grid, in the colour and size the caller passes.
 */
#include "app/screens/family_devices/devices_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tessaly::family {

QIcon devicesGlyph(DevicesGlyph glyph, QColor colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the grid to the doubled pixmap: size 24 gives 48 pixels and a factor of 2, so the 2.0
    // pen strokes 4 pixels.
    p.scale(size * 2 / 24.0, size * 2 / 24.0);
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case DevicesGlyph::Device:
        p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2.5, 2.5);
        p.drawLine(QPointF(10.5, 18), QPointF(13.5, 18));
        break;
    case DevicesGlyph::Qr:
        for (const QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)})
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
        // Set only after the three corner frames, which must stay hollow.
        p.setBrush(colour);
        p.drawRect(QRectF(14.5, 14.5, 2.5, 2.5));
        p.drawRect(QRectF(18.5, 18.5, 2.5, 2.5));
        p.drawRect(QRectF(18.5, 14.5, 2.5, 2.5));
        break;
    case DevicesGlyph::Link: {
        // Radius 4 is half the height, so the ends are round; the two shapes overlap from x 11.5
        // to 12.5.
        p.drawRoundedRect(QRectF(2.5, 8, 10, 8), 4, 4);
        p.drawRoundedRect(QRectF(11.5, 8, 10, 8), 4, 4);
        break;
    }
    case DevicesGlyph::Scanner:
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
        p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 21), QPointF(8, 21)}));
        p.drawPolyline(QPolygonF({QPointF(16, 21), QPointF(21, 21), QPointF(21, 16)}));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    }
    p.end();
    // Set after painting, since a painter opened on a ratio 2 pixmap would scale the drawing
    // twice.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

} // namespace tessaly::family
