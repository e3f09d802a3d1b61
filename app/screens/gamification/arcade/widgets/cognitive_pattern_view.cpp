/*
 * Turns a track text into a picture of one, four or nine tiles. The free function parses the text,
 * lays the cells out in a square grid and scales the painter so that each cell can be drawn in
 * fixed coordinates of 0 to 100. The widget keeps the text and colour and calls that function on
 * every paint.
 */
#include "app/screens/gamification/arcade/widgets/cognitive_pattern_view.h"

#include "app/features/gamification/arcade/cognitive_pattern.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tessaly::arcade {

namespace {

// Spreads the corners evenly round the tile's centre at (50, 50). As y grows downwards, -90
// degrees puts the first corner on top, at (50, 19) for radius 31. A positive inner radius pulls
// in every odd corner, so ten corners make a five-pointed star.
QPolygonF polygon(int corners, double radius, double innerRadius, double firstDegrees) {
    QPolygonF shape;
    for (int i = 0; i < corners; ++i) {
        const double angle = qDegreesToRadians(firstDegrees + 360.0 * i / corners);
        const double r = i % 2 == 1 && innerRadius > 0 ? innerRadius : radius;
        shape << QPointF(50 + r * std::cos(angle), 50 + r * std::sin(angle));
    }
    return shape;
}

// The four numbers of a cell are its shape, filled (1) or outlined, the corner of the gold dot,
// and the count of short bars in the middle. The corner indexes an array of four unchecked, so it
// must be 0 to 3.
void paintCell(QPainter& p, const QList<int>& cell, const QColor& colour) {
    const QColor tile = QColor::fromRgba(0xFF172338);
    QPainterPath back;
    back.addRoundedRect(QRectF(2, 2, 96, 96), 12, 12);
    p.fillPath(back, tile);
    QPainterPath shape;
    switch (cell[0]) {
    case 0:
        shape.addEllipse(QRectF(22, 22, 56, 56));
        break;
    case 1:
        shape.addPolygon(polygon(3, 31, 0, -90));
        break;
    case 2:
        // Starting at 45 degrees gives an upright square; the same four corners started at -90 in
        // the next case give a diamond.
        shape.addPolygon(polygon(4, 31, 0, 45));
        break;
    case 3:
        shape.addPolygon(polygon(4, 31, 0, -90));
        break;
    case 4:
        shape.addPolygon(polygon(6, 31, 0, -90));
        break;
    default:
        shape.addPolygon(polygon(10, 31, 17, -90));
        break;
    }
    // The polygon does not repeat its first corner, so without this the outlined form would lack
    // its last edge.
    shape.closeSubpath();
    const bool filled = cell[1] == 1;
    if (filled) {
        p.fillPath(shape, colour);
    } else {
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    static const QPointF kCorners[4] = {{13, 13}, {87, 13}, {87, 87}, {13, 87}};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFFFD878));
    p.drawEllipse(kCorners[cell[2]], 5, 5);
    // The bars take the tile's dark colour on a filled shape and white on an outlined one, so they
    // stand out on either.
    p.setPen(QPen(filled ? tile : QColor(Qt::white), 3, Qt::SolidLine, Qt::RoundCap));
    const QList<double> heights = cell[3] == 1   ? QList<double>{50}
                                  : cell[3] == 2 ? QList<double>{45, 55}
                                                 : QList<double>{};
    for (double y : heights)
        p.drawLine(QPointF(43, y), QPointF(57, y));
}

} // namespace

void paintCognitivePattern(QPainter& painter, const QRectF& area, const QString& track,
                           const QColor& colour) {
    const auto cells = CognitivePattern::parse(track);
    if (!cells)
        return;
    // Four cells in an area of 190 by 190 give a side of 2 and tiles of 95, so cell 3 lands in
    // column 1, row 1, at (95, 95).
    const int side = cells->size() == 1 ? 1 : cells->size() == 4 ? 2 : 3;
    const double tile = std::min(area.width(), area.height()) / side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < cells->size(); ++i) {
        // Each cell starts from the unshifted painter; without this pair the translations and
        // scales would add up from tile to tile.
        painter.save();
        painter.translate(area.left() + double(i % side) * tile,
                          area.top() + double(i / side) * tile);
        painter.scale(tile / 100.0, tile / 100.0);
        paintCell(painter, (*cells)[i], colour);
        painter.restore();
    }
    painter.restore();
}

CognitivePatternView::CognitivePatternView(QString reference, QString language, int size,
                                           QColor colour, QWidget* parent)
    : QWidget(parent), reference_(std::move(reference)), colour_(colour) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    // Must read the member, since the parameter was moved into it.
    setAccessibleName(CognitivePattern::describe(reference_, language));
    setAccessibleDescription(QStringLiteral("image"));
}

void CognitivePatternView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCognitivePattern(p, QRectF(rect()), reference_, colour_);
}

} // namespace tessaly::arcade
