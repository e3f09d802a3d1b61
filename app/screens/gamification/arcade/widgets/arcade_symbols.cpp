/*
 * Paints the hub's small pictures with QPainter and maps a game category to a picture and an
 * accent colour. drawArcadeSymbol() sets up a centred square, a pen and an empty brush once; the
 * case for the symbol then places its shapes as fractions of that square, so the picture scales
 * with the box. The two category functions keep no state and group the categories alike, so a
 * tile's picture and colour change together.
 */
#include "app/screens/gamification/arcade/widgets/arcade_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tessaly::arcade {

void drawArcadeSymbol(QPainter& p, const QRectF& box, ArcadeSymbol symbol, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the square, which is centred along the longer one: a box of 120 by 60
    // gives s = 60 with 30 left free at each end.
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The pen grows with the picture but is at least 1.5 wide: s = 60 gives 5, while s = 12 would
    // give 1 and is raised to 1.5.
    const double w = std::max(1.5, s / 12);
    p.setPen(QPen(colour, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Takes fractions of the square, with y running downwards; widths and radii are not converted
    // here and need their own factor s.
    const auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    // Cases leave by break, not return, so that restore() still balances save(). A symbol without
    // a case draws nothing.
    switch (symbol) {
    case ArcadeSymbol::book: {
        QPainterPath left;
        left.moveTo(at(0.5, 0.28));
        left.cubicTo(at(0.38, 0.2), at(0.22, 0.2), at(0.1, 0.24));
        left.lineTo(at(0.1, 0.78));
        left.cubicTo(at(0.22, 0.74), at(0.38, 0.74), at(0.5, 0.82));
        QPainterPath right;
        // The left page mirrored, each x becoming 1 - x (0.38 to 0.62, 0.1 to 0.9), so a change to
        // one side needs its twin. Neither path is closed; the spine line joins their ends.
        right.moveTo(at(0.5, 0.28));
        right.cubicTo(at(0.62, 0.2), at(0.78, 0.2), at(0.9, 0.24));
        right.lineTo(at(0.9, 0.78));
        right.cubicTo(at(0.78, 0.74), at(0.62, 0.74), at(0.5, 0.82));
        p.drawPath(left);
        p.drawPath(right);
        p.drawLine(at(0.5, 0.28), at(0.5, 0.82));
        break;
    }
    case ArcadeSymbol::grid:
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawRoundedRect(
                    QRectF(at(0.14 + i * 0.38, 0.14 + j * 0.38), QSizeF(s * 0.3, s * 0.3)),
                    s * 0.05, s * 0.05);
        break;
    case ArcadeSymbol::calculator:
        p.drawRoundedRect(QRectF(at(0.22, 0.1), QSizeF(s * 0.56, s * 0.8)), s * 0.08, s * 0.08);
        p.drawRect(QRectF(at(0.32, 0.2), QSizeF(s * 0.36, s * 0.16)));
        // Set after the case and display are drawn, so those stay outlines and the nine keys
        // become solid dots.
        p.setBrush(colour);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.drawEllipse(at(0.35 + i * 0.15, 0.5 + j * 0.13), s * 0.03, s * 0.03);
        break;
    case ArcadeSymbol::radar:
        p.drawEllipse(at(0.5, 0.5), s * 0.38, s * 0.38);
        p.drawEllipse(at(0.5, 0.5), s * 0.22, s * 0.22);
        // The sweep ends on the outer ring: 0.28 across and 0.26 up is about 0.38 long, the ring's
        // radius.
        p.drawLine(at(0.5, 0.5), at(0.78, 0.24));
        p.setBrush(colour);
        p.drawEllipse(at(0.64, 0.6), s * 0.05, s * 0.05);
        break;
    case ArcadeSymbol::puzzle: {
        QPainterPath path;
        path.moveTo(at(0.18, 0.3));
        path.lineTo(at(0.4, 0.3));
        // A negative sweep runs clockwise, so this half circle goes from its left end over the top
        // and bulges out of the edge. arcTo() first joins the current point to the arc's start,
        // here from y = 0.3 to 0.26.
        path.arcTo(QRectF(at(0.4, 0.16), QSizeF(s * 0.2, s * 0.2)), 180, -180);
        path.lineTo(at(0.82, 0.3));
        path.lineTo(at(0.82, 0.5));
        // Clockwise again, from (0.82, 0.5) round to (0.82, 0.7), so this tab sticks out to x =
        // 0.92.
        path.arcTo(QRectF(at(0.72, 0.5), QSizeF(s * 0.2, s * 0.2)), 90, -180);
        path.lineTo(at(0.82, 0.86));
        path.lineTo(at(0.18, 0.86));
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case ArcadeSymbol::rocket: {
        QPainterPath body;
        body.moveTo(at(0.5, 0.08));
        body.cubicTo(at(0.7, 0.25), at(0.68, 0.55), at(0.62, 0.7));
        body.lineTo(at(0.38, 0.7));
        body.cubicTo(at(0.32, 0.55), at(0.3, 0.25), at(0.5, 0.08));
        p.drawPath(body);
        p.drawEllipse(at(0.5, 0.36), s * 0.07, s * 0.07);
        p.drawLine(at(0.38, 0.6), at(0.24, 0.78));
        p.drawLine(at(0.62, 0.6), at(0.76, 0.78));
        p.drawLine(at(0.5, 0.76), at(0.5, 0.92));
        break;
    }
    case ArcadeSymbol::upcoming:
        p.drawEllipse(at(0.5, 0.5), s * 0.38, s * 0.38);
        p.drawLine(at(0.5, 0.5), at(0.5, 0.26));
        p.drawLine(at(0.5, 0.5), at(0.68, 0.6));
        break;
    case ArcadeSymbol::play: {
        QPainterPath tri;
        tri.moveTo(at(0.3, 0.18));
        tri.lineTo(at(0.82, 0.5));
        tri.lineTo(at(0.3, 0.82));
        tri.closeSubpath();
        p.setBrush(colour);
        p.drawPath(tri);
        break;
    }
    case ArcadeSymbol::hourglass: {
        QPainterPath glass;
        // One outline passes through the centre twice, so its sides cross there and form both
        // bulbs.
        glass.moveTo(at(0.26, 0.14));
        glass.lineTo(at(0.74, 0.14));
        glass.lineTo(at(0.5, 0.5));
        glass.lineTo(at(0.74, 0.86));
        glass.lineTo(at(0.26, 0.86));
        glass.lineTo(at(0.5, 0.5));
        glass.closeSubpath();
        p.drawPath(glass);
        break;
    }
    case ArcadeSymbol::globe:
        p.drawEllipse(at(0.44, 0.44), s * 0.3, s * 0.3);
        p.drawEllipse(at(0.44, 0.44), s * 0.12, s * 0.3);
        p.drawLine(at(0.14, 0.44), at(0.74, 0.44));
        p.drawEllipse(at(0.72, 0.72), s * 0.1, s * 0.1);
        // The handle starts on the lens's rim: 0.07 across and 0.07 down from its centre is about
        // 0.1, the radius.
        p.drawLine(at(0.79, 0.79), at(0.9, 0.9));
        break;
    case ArcadeSymbol::school: {
        QPainterPath roof;
        roof.moveTo(at(0.1, 0.42));
        roof.lineTo(at(0.5, 0.14));
        roof.lineTo(at(0.9, 0.42));
        p.drawPath(roof);
        p.drawRect(QRectF(at(0.18, 0.42), QSizeF(s * 0.64, s * 0.44)));
        p.drawRect(QRectF(at(0.42, 0.62), QSizeF(s * 0.16, s * 0.24)));
        break;
    }
    case ArcadeSymbol::world:
        p.drawEllipse(at(0.5, 0.5), s * 0.4, s * 0.4);
        p.drawEllipse(at(0.5, 0.5), s * 0.17, s * 0.4);
        p.drawLine(at(0.1, 0.5), at(0.9, 0.5));
        p.drawLine(at(0.19, 0.3), at(0.81, 0.3));
        p.drawLine(at(0.19, 0.7), at(0.81, 0.7));
        break;
    }
    p.restore();
}

ArcadeSymbol kidTileSymbol(ArcadeCategory category) {
    switch (category) {
    case ArcadeCategory::reading:
    case ArcadeCategory::words:
        return ArcadeSymbol::book;
    case ArcadeCategory::memory:
        return ArcadeSymbol::grid;
    case ArcadeCategory::maths:
    case ArcadeCategory::wordProblems:
        return ArcadeSymbol::calculator;
    case ArcadeCategory::focus:
    case ArcadeCategory::brain:
        return ArcadeSymbol::radar;
    // Any category not named above gets the puzzle; kidTileAccent() has a matching fallback.
    default:
        return ArcadeSymbol::puzzle;
    }
}

// The groups repeat those of kidTileSymbol(), so moving a category means editing both. The leading
// FF is the alpha, which fromRgba() keeps; with 00 there the accent would be invisible.
QColor kidTileAccent(ArcadeCategory category) {
    switch (category) {
    case ArcadeCategory::reading:
    case ArcadeCategory::words:
        return QColor::fromRgba(0xFF9BDCFF);
    case ArcadeCategory::memory:
        return QColor::fromRgba(0xFFB6A0FF);
    case ArcadeCategory::maths:
    case ArcadeCategory::wordProblems:
        return QColor::fromRgba(0xFFFFBD9A);
    case ArcadeCategory::focus:
    case ArcadeCategory::brain:
        return QColor::fromRgba(0xFFD4F787);
    default:
        return QColor::fromRgba(0xFF8DE3D0);
    }
}

} // namespace tessaly::arcade
