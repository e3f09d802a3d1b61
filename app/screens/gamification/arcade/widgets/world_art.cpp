/*
 * Draws the world figures from plain shapes in a square of 100 by 100 units and offers one of them
 * as a fixed-size widget. WorldArt::sprite maps that square onto the caller's rectangle, turns it
 * by the lean, chooses a drawing function from the kind string and then gives the painter back as
 * it was. The drawing functions share a Figure, which carries the painter and four palette
 * colours, and they paint from back to front, so the order of their calls decides what covers
 * what. WorldIcon paints through the same function.
 */
#include "app/screens/gamification/arcade/widgets/world_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cmath>

namespace tessaly::arcade {

namespace {

// The painter and the first four palette colours, passed to each drawing function. The painter is
// held by reference, so a Figure must not outlive the sprite call that builds it. The shape
// helpers fill paths and so ignore the painter's current pen.
struct Figure {
    QPainter& p;
    QColor c[4];

    void fill(const QPainterPath& path, const QColor& colour) { p.fillPath(path, colour); }
    // Takes two opposite corners, not a corner and a size: (35, 29, 65, 61) is 30 wide and 32
    // high.
    void ellipse(double x0, double y0, double x1, double y1, const QColor& colour) {
        QPainterPath path;
        path.addEllipse(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
        fill(path, colour);
    }
    void rounded(double x0, double y0, double x1, double y1, double r, const QColor& colour) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), r, r);
        fill(path, colour);
    }
    // Takes a brush, so a gradient from across() serves as well as a plain colour. The outline is
    // closed back to the first point, which need not be repeated.
    void polygon(std::initializer_list<QPointF> points, const QBrush& brush) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : points) {
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
        path.closeSubpath();
        p.fillPath(path, brush);
    }
    // A card of corner radius 14 with a gradient from its top left to its bottom right.
    void shine(double x0, double y0, double x1, double y1, const QColor& a, const QColor& b) {
        QLinearGradient g(x0, y0, x1, y1);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), 14, 14);
        p.fillPath(path, g);
    }
    void shadow(double x0, double y0, double x1, double y1) {
        // Black at an alpha of 66 out of 255.
        ellipse(x0, y0, x1, y1, QColor(0, 0, 0, qRound(255 * 0.26)));
    }
    // The colour comes in by value, so the palette entry keeps its own alpha. The opacity replaces
    // the alpha the colour had and is not multiplied with it.
    static QColor alpha(QColor colour, double opacity) {
        colour.setAlphaF(float(opacity));
        return colour;
    }
    // A gradient along x alone, with the colours evenly spread: three of them land at 0, 0.5 and
    // 1. Left of x0 and right of x1 the end colours carry on. A single colour is put at 0, which
    // avoids dividing by n - 1 = 0.
    QLinearGradient across(double x0, double x1, std::initializer_list<QColor> colours) {
        QLinearGradient g(x0, 0, x1, 0);
        const int n = int(colours.size());
        int i = 0;
        for (const QColor& colour : colours)
            g.setColorAt(n == 1 ? 0 : double(i++) / (n - 1), colour);
        return g;
    }
};

// The comparison is exact and case-sensitive.
bool isKind(const QString& kind, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (kind == QLatin1String(n))
            return true;
    return false;
}

// The fins come before the body, which covers their inner part.
void shuttle(Figure& f) {
    f.shadow(12, 83, 88, 96);
    QPainterPath fins;
    fins.moveTo(34, 45);
    fins.lineTo(4, 84);
    fins.quadTo(25, 90, 42, 72);
    fins.lineTo(58, 72);
    fins.quadTo(75, 90, 96, 84);
    fins.lineTo(66, 45);
    fins.closeSubpath();
    f.fill(fins, f.c[3]);
    // The two sides mirror each other around x = 50: the control points 80 and 76 on the right
    // answer to 20 and 24 on the left. Change them in pairs to keep the body symmetrical.
    QPainterPath body;
    body.moveTo(50, 3);
    body.cubicTo(80, 26, 76, 64, 66, 87);
    body.lineTo(34, 87);
    body.cubicTo(24, 64, 20, 26, 50, 3);
    f.p.fillPath(body, f.across(22, 82, {Qt::white, f.c[3], f.c[1]}));
    f.ellipse(35, 29, 65, 61, f.c[0]);
    f.ellipse(40, 33, 53, 45, Figure::alpha(Qt::white, 0.7));
    f.rounded(39, 78, 61, 92, 4, f.c[0]);
}

// The dome is painted first, so the two wide ellipses of the hull hide its lower part.
void saucer(Figure& f) {
    f.shadow(10, 70, 90, 86);
    f.ellipse(27, 15, 73, 63, Figure::alpha(f.c[3], 0.8));
    f.ellipse(36, 21, 55, 37, Figure::alpha(Qt::white, 0.7));
    f.ellipse(1, 42, 99, 77, f.c[1]);
    f.ellipse(2, 35, 98, 66, f.c[3]);
    for (int i = 0; i < 5; ++i) {
        // Five lights, each 7 wide and 16 apart, from 12 to 19 up to 76 to 83. Numbers 0, 2 and 4
        // are white, 1 and 3 take the darkest layer's colour c[0].
        const double x = 12 + 16 * i;
        f.ellipse(x, 53, x + 7, 58, i % 2 == 0 ? QColor(Qt::white) : f.c[0]);
    }
}

// The two side panels reach 4 units under the body (22 to 26 and 74 to 78), so no gap shows
// between them.
void rover(Figure& f) {
    f.rounded(8, 28, 26, 90, 6, f.c[0]);
    f.rounded(74, 28, 92, 90, 6, f.c[0]);
    f.shine(22, 8, 78, 92, Qt::white, f.c[3]);
    f.rounded(29, 22, 71, 48, 6, f.c[0]);
    f.rounded(30, 59, 70, 74, 5, f.c[1]);
    f.ellipse(28, 10, 40, 17, Qt::white);
    f.ellipse(60, 10, 72, 17, Qt::white);
}

// One body for two kinds: the alien gets side ellipses and a head with corner radius 28, the other
// an antenna and radius 12. Body, head and face move with bob, while shadow, ears, antenna and
// feet stay still.
void creature(Figure& f, bool alien, bool happy, double phase) {
    // At most 2 units up or down. Phase 0 gives no shift, and the movement repeats after 2 pi / 5,
    // about 1.26 units of phase.
    const double bob = 2 * std::sin(5 * phase);
    f.shadow(12, 87, 88, 97);
    f.rounded(25, 57 + bob, 75, 89 + bob, 14, f.c[1]);
    if (alien) {
        f.ellipse(8, 26, 26, 51, f.c[3]);
        f.ellipse(74, 26, 92, 51, f.c[3]);
    } else {
        f.p.setPen(QPen(f.c[3], 4, Qt::SolidLine, Qt::RoundCap));
        f.p.drawLine(QPointF(50, 15), QPointF(50, 4));
        f.p.setPen(Qt::NoPen);
        f.ellipse(46, 0, 54, 8, Qt::white);
    }
    f.rounded(18, 13 + bob, 82, 66 + bob, alien ? 28 : 12, f.c[3]);
    f.ellipse(30, 30 + bob, 44, 48 + bob, f.c[0]);
    f.ellipse(56, 30 + bob, 70, 48 + bob, f.c[0]);
    f.ellipse(33, 32 + bob, 38, 38 + bob, Qt::white);
    f.ellipse(59, 32 + bob, 64, 38 + bob, Qt::white);
    // Height of the whole ellipse. The visible lower half dips by half of it: 6 units when happy,
    // 2 otherwise.
    const double h = happy ? 12 : 4;
    // The lower half of the mouth's ellipse, as a stroke.
    QPainterPath mouth;
    const QRectF box(QPointF(42, 46 + bob - h / 2), QPointF(59, 46 + bob + h / 2));
    // Qt counts arc angles counter-clockwise from three o'clock, so a sweep of 180 from 180 runs
    // from the left end through the bottom to the right end.
    mouth.arcMoveTo(box, 180);
    mouth.arcTo(box, 180, 180);
    f.p.strokePath(mouth, QPen(f.c[0], 3, Qt::SolidLine, Qt::RoundCap));
    // Drawn last and without bob. The body's lower edge moves between 87 and 91, which stays
    // behind feet reaching from 83 to 95.
    f.rounded(24, 83, 45, 95, 5, f.c[3]);
    f.rounded(55, 83, 76, 95, 5, f.c[3]);
}

void planet(Figure& f) {
    f.ellipse(20, 8, 85, 78, f.c[1]);
    // The gradient starts at (34.75, 23.75), up and left of the globe's centre (51, 41), so the
    // light seems to come from there. The globe's farthest point lies about 57 units away, within
    // the radius of 67, so the edge comes close to c[0] without reaching it.
    QRadialGradient g(QPointF(18 + 67 * 0.25, 7 + 67 * 0.25), 67);
    g.setColorAt(0, f.c[3]);
    g.setColorAt(0.5, f.c[1]);
    g.setColorAt(1, f.c[0]);
    QPainterPath globe;
    globe.addEllipse(QPointF(51, 41), 33, 33);
    f.p.fillPath(globe, g);
    QPainterPath ring;
    const QRectF box(QPointF(0, 30), QPointF(100, 68));
    // The lower half of the ring alone, painted over the globe, so that it seems to pass in front
    // and vanish behind.
    ring.arcMoveTo(box, 180);
    ring.arcTo(box, 180, 180);
    f.p.strokePath(ring, QPen(Figure::alpha(f.c[3], 0.85), 7));
    f.ellipse(35, 18, 46, 24, Figure::alpha(Qt::white, 0.3));
}

void crystal(Figure& f) {
    f.polygon({{48, 5}, {80, 34}, {70, 81}, {45, 96}, {18, 65}, {21, 30}},
              f.across(15, 85, {Qt::white, f.c[3], f.c[1]}));
    // One facet laid over the stone: it shares the outline's points except (43, 62), which lies
    // inside and makes the edge between the faces.
    f.polygon({{48, 5}, {43, 62}, {45, 96}, {70, 81}, {80, 34}}, Figure::alpha(f.c[3], 0.45));
    f.p.setPen(QPen(Figure::alpha(Qt::white, 0.7), 2));
    f.p.drawLine(QPointF(22, 31), QPointF(43, 62));
    f.p.setPen(Qt::NoPen);
}

void asteroid(Figure& f) {
    f.ellipse(5, 15, 95, 90, f.c[2]);
    f.ellipse(18, 25, 61, 60, Figure::alpha(f.c[0], 0.4));
    // Smaller than the translucent ellipse before it, which stays visible around it as a rim.
    f.ellipse(24, 29, 59, 54, f.c[1]);
    f.ellipse(61, 60, 81, 74, Figure::alpha(f.c[0], 0.4));
}

void volcano(Figure& f) {
    f.polygon({{4, 90}, {37, 15}, {62, 15}, {97, 90}}, f.c[2]);
    // Shares the summit edge from (37, 15) to (62, 15) with the mountain; the remaining points
    // zigzag down within its slopes.
    f.polygon({{37, 15}, {62, 15}, {73, 61}, {56, 43}, {47, 77}, {39, 44}, {27, 50}}, f.c[3]);
}

void plant(Figure& f) {
    // The stem goes first, so the leaves cover its upper end.
    f.p.setPen(QPen(f.c[3], 7, Qt::SolidLine, Qt::RoundCap));
    f.p.drawLine(QPointF(50, 95), QPointF(50, 30));
    f.p.setPen(Qt::NoPen);
    f.ellipse(8, 32, 51, 62, f.c[1]);
    f.ellipse(46, 15, 92, 51, f.c[3]);
    f.ellipse(25, 0, 68, 28, f.c[3]);
    f.ellipse(36, 4, 48, 12, Figure::alpha(Qt::white, 0.38));
}

void tower(Figure& f) {
    f.shine(13, 9, 87, 98, f.c[1], f.c[0]);
    // Three bars, each 9 high and 23 apart: 20 to 29, 43 to 52 and 66 to 75.
    for (int i = 0; i < 3; ++i)
        f.rounded(24, 20 + 23 * i, 74, 29 + 23 * i, 3, f.c[3]);
}

void gear(Figure& f, double phase) {
    // Moves the origin to the middle of the square, so that the teeth and both circles can be
    // given around (0, 0).
    f.p.save();
    f.p.translate(50, 50);
    // The phase turns the wheel by 0.15 radians per unit, about 8.6 degrees.
    f.p.rotate(qRadiansToDegrees(0.15 * phase));
    for (int i = 1; i <= 8; ++i) {
        // Each tooth turns from the wheel's own position, at 45, 90 and so on up to 360 degrees;
        // without the save and restore the angles would add up. The teeth begin at 19 from the
        // centre, inside the body's radius of 31, so they join it without a gap.
        f.p.save();
        f.p.rotate(45.0 * i);
        f.rounded(-11, -47, 11, -19, 4, f.c[3]);
        f.p.restore();
    }
    QPainterPath body;
    body.addEllipse(QPointF(0, 0), 31, 31);
    f.fill(body, f.c[3]);
    QPainterPath hub;
    hub.addEllipse(QPointF(0, 0), 15, 15);
    f.fill(hub, f.c[0]);
    f.p.restore();
}

void cloud(Figure& f) {
    for (int i = 0; i < 4; ++i) {
        QPainterPath puff;
        // The sine takes i in radians and gives fixed offsets of about 0, 10.1, 10.9 and 1.7, an
        // uneven row that is the same at each paint. Where two half-transparent puffs overlap, the
        // cloud is denser.
        puff.addEllipse(QPointF(22 + 19 * i, 50 + 12 * std::sin(double(i))), 24, 24);
        f.fill(puff, Figure::alpha(f.c[3], 0.5));
    }
}

void powerup(Figure& f) {
    QPainterPath shield;
    shield.moveTo(50, 4);
    shield.lineTo(86, 20);
    shield.lineTo(79, 65);
    shield.quadTo(66, 86, 50, 97);
    shield.quadTo(34, 86, 21, 65);
    shield.lineTo(14, 20);
    shield.closeSubpath();
    f.fill(shield, f.c[3]);
    f.polygon({{54, 20}, {35, 55}, {49, 55}, {43, 79}, {67, 44}, {52, 44}}, f.c[0]);
}

void treasure(Figure& f) {
    f.shine(8, 37, 92, 91, f.c[3], f.c[1]);
    // The lid is painted over the chest's top, and the clasp after it across the lid's lower edge
    // at 52.
    f.rounded(8, 14, 92, 52, 13, f.c[3]);
    f.rounded(43, 37, 58, 61, 4, f.c[0]);
}

void thruster(Figure& f, double phase) {
    QPainterPath flame;
    flame.moveTo(17, 0);
    // Only the tip flickers, between 76 and 96; the sides keep their control points at height 40.
    flame.quadTo(12, 40, 50, 86 + 10 * std::sin(23 * phase));
    flame.quadTo(88, 40, 83, 0);
    flame.closeSubpath();
    QLinearGradient g(0, 0, 0, 100);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.5, QColor(0x00, 0xBC, 0xD4));
    g.setColorAt(1, Qt::transparent);
    f.p.fillPath(flame, g);
}

void laser(Figure& f) {
    f.rounded(30, 0, 70, 100, 20, Figure::alpha(f.c[3], 0.22));
    f.rounded(43, 0, 57, 100, 7, Qt::white);
}

void star(Figure& f) {
    QPainterPath path;
    // Ten points at steps of 36 degrees, outer radius 44 and inner 21 in turn. It starts at -90
    // degrees, which is the top since y grows downwards, and i = 10 comes back to the first point.
    for (int i = 0; i <= 10; ++i) {
        const double a = i * M_PI / 5 - M_PI / 2;
        const double r = i % 2 == 0 ? 44 : 21;
        const QPointF pt(50 + r * std::cos(a), 50 + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    QLinearGradient g(0, 0, 100, 100);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, f.c[3]);
    f.p.fillPath(path, g);
}

void plainCard(Figure& f) {
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(3, 8), QPointF(97, 92)), 12, 12);
    f.fill(card, f.c[1]);
    // The stroke is centred on the outline, so 1.5 of its 3 units lie outside the card.
    f.p.strokePath(card, QPen(QColor(0, 0, 0, qRound(255 * 0.16)), 3));
}

} // namespace

void WorldArt::sprite(QPainter& painter, const QString& kind, const QRectF& rect,
                      const LumarokWorld& world, bool happy, double lean, double phase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The transform added last acts on a point first: shift by -50, scale, turn, then move to the
    // rectangle's centre. With a 200 by 100 rectangle at the origin and no lean, (100, 50) becomes
    // (50, 0), (100, 0) and finally (200, 50). Turning after scaling keeps a stretched figure from
    // being skewed.
    painter.translate(rect.center());
    // The lean is in radians; a positive one turns clockwise on screen.
    painter.rotate(qRadiansToDegrees(lean));
    painter.scale(rect.width() / 100.0, rect.height() / 100.0);
    painter.translate(-50, -50);
    Figure f{painter,
             {QColor::fromRgba(world.palette[0]), QColor::fromRgba(world.palette[1]),
              QColor::fromRgba(world.palette[2]), QColor::fromRgba(world.palette[3])}};
    // A new kind needs its branch before the last else. The mood reaches creature alone, and the
    // phase goes to creature, gear and thruster.
    if (isKind(kind, {"shuttle", "rocket"}))
        shuttle(f);
    else if (kind == QLatin1String("saucer"))
        saucer(f);
    else if (kind == QLatin1String("rover"))
        rover(f);
    else if (isKind(kind, {"alien", "robot"}))
        creature(f, kind == QLatin1String("alien"), happy, phase);
    else if (kind == QLatin1String("planet"))
        planet(f);
    else if (isKind(kind, {"crystal", "gem", "ice"}))
        crystal(f);
    else if (isKind(kind, {"asteroid", "crater"}))
        asteroid(f);
    else if (kind == QLatin1String("volcano"))
        volcano(f);
    else if (isKind(kind, {"plant", "seed"}))
        plant(f);
    else if (kind == QLatin1String("tower"))
        tower(f);
    else if (isKind(kind, {"gear", "rezi"}))
        gear(f, phase);
    else if (kind == QLatin1String("cloud"))
        cloud(f);
    else if (kind == QLatin1String("powerup"))
        powerup(f);
    else if (kind == QLatin1String("treasure"))
        treasure(f);
    else if (kind == QLatin1String("thruster"))
        thruster(f, phase);
    else if (kind == QLatin1String("laser"))
        laser(f);
    else if (isKind(kind, {"star", "collectible"}))
        star(f);
    else
        plainCard(f);
    painter.restore();
}

WorldIcon::WorldIcon(LumarokWorld world, QString kind, int size, bool happy, QWidget* parent)
    : QWidget(parent), world_(std::move(world)), kind_(std::move(kind)), size_(size),
      happy_(happy) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Worlds are compared by id, so the id has to stand for the whole world, its palette included.
void WorldIcon::setFigure(const LumarokWorld& world, const QString& kind, bool happy) {
    if (world.id == world_.id && kind == kind_ && happy == happy_)
        return;
    world_ = world;
    kind_ = kind;
    happy_ = happy;
    update();
}

void WorldIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Lean and phase keep their default of 0, so the icon is a still picture.
    WorldArt::sprite(p, kind_, QRectF(rect()), world_, happy_);
}

} // namespace tessaly::arcade
