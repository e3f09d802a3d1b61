/*
 * Draws the home's line icons with a painter and wraps page content in a scroll area that lets the
 * frame's background through. Icons go through the application-wide pixmap cache, so a repeated
 * request with the same glyph, colour and size skips the drawing while the entry is still cached.
 */
#include "app/screens/family_player_home/player_home_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollArea>

namespace tessaly::family {

QIcon playerHomeGlyph(PlayerHomeGlyph glyph, QColor colour, int size) {
    // The same few glyphs on every build of the home: drawn once, then shared.
    const QString key =
        QStringLiteral("player-home-glyph:%1:%2:%3").arg(int(glyph)).arg(colour.rgba()).arg(size);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return QIcon(pixmap);
    // Two device pixels for each logical one: size 24 gives a 48 by 48 pixmap and a scale of 48 /
    // 24 = 2, so the shapes below are written on a 24 by 24 grid whatever the size.
    pixmap = QPixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size * 2 / 24.0, size * 2 / 24.0);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case PlayerHomeGlyph::cloudOff: {
        QPainterPath cloud;
        cloud.moveTo(7, 18);
        cloud.cubicTo(3, 18, 2.5, 12.5, 6.5, 12);
        cloud.cubicTo(7, 7, 14, 6, 16, 10.5);
        cloud.cubicTo(20.5, 10, 22, 17, 17.5, 18);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    }
    case PlayerHomeGlyph::openLock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        // Qt counts angles in sixteenths of a degree: 180 * 16 is the upper half circle, from (17,
        // 8.5) over to (7, 8.5).
        p.drawArc(QRectF(7, 3, 10, 11), 0 * 16, 180 * 16);
        p.drawLine(QPointF(17, 8.5), QPointF(17, 9.5));
        p.drawLine(QPointF(12, 15), QPointF(12, 17));
        break;
    case PlayerHomeGlyph::book:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(6.5, 8), QPointF(9.5, 8));
        p.drawLine(QPointF(14.5, 8), QPointF(17.5, 8));
        break;
    case PlayerHomeGlyph::school:
        p.drawLine(QPointF(3, 10), QPointF(12, 4));
        p.drawLine(QPointF(12, 4), QPointF(21, 10));
        p.drawRect(QRectF(5, 10, 14, 10));
        p.drawRect(QRectF(10, 14, 4, 6));
        break;
    }
    p.end();
    // Set only after drawing: a painter opened on a pixmap with ratio 2 would already scale by 2,
    // and the glyph would come out twice too large.
    pixmap.setDevicePixelRatio(2);
    QPixmapCache::insert(key, pixmap);
    return QIcon(pixmap);
}

QScrollArea* playerHomeScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("player-home-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setObjectName(QStringLiteral("player-home-scroll-viewport"));
    // A name the caller gave is kept.
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("player-home-scroll-content"));
    // Left unfilled, not styled transparent, so the frame's backdrop shows through: a style sheet
    // here would be matched again for every widget of the page. setWidget turns the content's
    // fill on, so it is turned off after.
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content here; the returned area itself has no parent,
    // so the caller must place it.
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace tessaly::family
