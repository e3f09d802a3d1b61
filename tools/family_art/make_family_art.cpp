// Draws the glyphs of the family pictures: white, rounded pictograms on transparent that the
// application tints, plus the word game's character portrait.
// Usage: tessaly_family_art ASSET_FOLDER (the folder that holds "images/").
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>
#include <cmath>

namespace {

constexpr int kGrid = 128;   // every glyph is drawn on a 128 grid
constexpr int kOutput = 192; // and written at one and a half times that
const QColor kInk(255, 255, 255);

// A small drawing vocabulary: shapes are filled white; "cut" shapes punch holes for details.
struct Glyph {
    // Borrowed, not owned: the painter has to outlive the Glyph, and its scale and target are set
    // by whoever creates it. Drawing order is part of each picture, because a cut removes what is
    // already there, while a later fill can put white back inside the hole.
    QPainter& p;

    void fill(const QPainterPath& path) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillPath(path, kInk);
    }
    // Clear mode makes the covered pixels transparent whatever the brush, so the black has no
    // effect on the result. The image needs an alpha channel for this. Over an empty area a cut
    // changes nothing, which lets the pictures below run their cuts past the edge of a shape.
    void cut(const QPainterPath& path) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(path, Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Round caps add half the width beyond both ends. The flower's stem, drawn from y 66 to 116
    // with width 7, really covers 62.5 to 119.5, so leave room for that near the border of the
    // grid.
    void stroke(const QPainterPath& path, double width, bool clear = false) {
        p.setCompositionMode(clear ? QPainter::CompositionMode_Clear
                                   : QPainter::CompositionMode_SourceOver);
        p.strokePath(path, QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    void line(double x1, double y1, double x2, double y2, double width, bool clear = false) {
        QPainterPath path(QPointF(x1, y1));
        path.lineTo(x2, y2);
        stroke(path, width, clear);
    }
    void circle(double x, double y, double r) { fill(circlePath(x, y, r)); }
    void cutCircle(double x, double y, double r) { cut(circlePath(x, y, r)); }
    void ellipse(double x, double y, double rx, double ry) {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), rx, ry);
        fill(path);
    }
    void cutEllipse(double x, double y, double rx, double ry) {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), rx, ry);
        cut(path);
    }
    void box(double x, double y, double w, double h, double r) { fill(rounded(x, y, w, h, r)); }
    void cutBox(double x, double y, double w, double h, double r) { cut(rounded(x, y, w, h, r)); }
    // Takes the corners in order and joins the last to the first. With `clear` the same shape is
    // punched out instead of filled.
    void polygon(std::initializer_list<QPointF> points, bool clear = false) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points)));
        path.closeSubpath();
        clear ? cut(path) : fill(path);
    }
    // The width is centred on the radius: a wheel with r 22 and width 7 covers 18.5 to 25.5 from
    // its centre.
    void ring(double x, double y, double r, double width) { stroke(circlePath(x, y, r), width); }
    // Angles are in degrees, counter-clockwise from three o'clock, so 0 with a span of 180 is an
    // upper half circle. The loops that use cos and sin directly add sin to y, which points down,
    // and so turn clockwise.
    void arc(double x, double y, double r, double start, double span, double width,
             bool clear = false) {
        QPainterPath path;
        const QRectF bounds(x - r, y - r, 2 * r, 2 * r);
        // Moves the pen to the start of the arc first. Without it arcTo would join the arc to the
        // path's origin at (0, 0) with a straight line.
        path.arcMoveTo(bounds, start);
        path.arcTo(bounds, start, span);
        stroke(path, width, clear);
    }
    // Centres the drawn outline of the text, not its line box, so a lower-case letter sits in the
    // true middle. Only the centre of `where` is used: the text is not shrunk to fit, and its size
    // comes from `pixelSize` alone.
    void letter(const QString& text, const QRectF& where, int pixelSize, bool clear) {
        QFont font;
        font.setPixelSize(pixelSize);
        font.setBold(true);
        QPainterPath path;
        path.addText(0, 0, font, text);
        const QRectF b = path.boundingRect();
        path.translate(where.center() - b.center());
        clear ? cut(path) : fill(path);
    }

    static QPainterPath circlePath(double x, double y, double r) {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), r, r);
        return path;
    }
    static QPainterPath rounded(double x, double y, double w, double h, double r) {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, w, h), r, r);
        return path;
    }
};

// Walks `points * 2` corners clockwise from the top, alternating the outer and inner radius. With
// five points the step is 36 degrees: an outer corner at the top, an inner one 36 degrees on, the
// next outer one at 72.
QPainterPath starPath(QPointF c, double outer, double inner, int points = 5) {
    QPainterPath path;
    for (int k = 0; k < points * 2; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / points;
        const double r = k % 2 == 0 ? outer : inner;
        const QPointF p(c.x() + std::cos(angle) * r, c.y() + std::sin(angle) * r);
        k == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// `c` is an anchor, not the middle of the bounds: the tip lies 0.9 of the size below it and the
// notch 0.45 above. With size 10 at y 26 the tip is at 35 and the notch at 21.5. The second curve
// mirrors the first and ends at the starting point, so the path is closed.
QPainterPath heartPath(QPointF c, double size) {
    QPainterPath path;
    const double x = c.x(), y = c.y(), s = size;
    path.moveTo(x, y + s * 0.9);
    path.cubicTo(x - s * 1.4, y - s * 0.1, x - s * 0.7, y - s * 1.1, x, y - s * 0.45);
    path.cubicTo(x + s * 0.7, y - s * 1.1, x + s * 1.4, y - s * 0.1, x, y + s * 0.9);
    return path;
}

// The inner radius is about a third of the outer one, which gives thin rays: 3.84 for a radius of
// 12.
void sparkle(Glyph& g, double x, double y, double r) {
    g.fill(starPath(QPointF(x, y), r, r * 0.32, 4));
}

// ---- Rewards ----

void iceCream(Glyph& g) {
    g.polygon({{42, 62}, {86, 62}, {64, 118}});
    // The grooves run from (36, 70) to (66, 100) and from (52, 70) to (82, 100), partly outside
    // the cone, where there is nothing to clear. They are cut before the scoops so that they
    // cannot bite into them.
    for (double d : {-10.0, 6.0})
        g.line(46 + d, 70, 76 + d, 100, 3, true);
    g.circle(50, 52, 18);
    g.circle(78, 52, 18);
    g.circle(64, 34, 18);
    g.circle(64, 14, 6);
}

void movie(Glyph& g) {
    g.box(20, 54, 88, 58, 10);
    // Qt applies the last added step first, so the slate turns about its own lower left corner and
    // is then moved to (22, 48). The negative angle lifts its right end. The stripes go through
    // the same transform and stay aligned with it.
    QTransform t;
    t.translate(22, 48);
    t.rotate(-14);
    QPainterPath slate;
    slate.addRoundedRect(QRectF(0, -18, 86, 18), 5, 5);
    g.fill(t.map(slate));
    // Each stripe is a slanted strip 10 wide whose foot lies 8 to the left of its top. The last
    // has its top from 70 to 80, still inside the slate's width of 86.
    for (int i = 0; i < 4; ++i) {
        QPainterPath stripe;
        stripe.addPolygon(QPolygonF{QPointF(10 + i * 20, -18), QPointF(20 + i * 20, -18),
                                    QPointF(12 + i * 20, 0), QPointF(2 + i * 20, 0)});
        g.cut(t.map(stripe));
    }
    g.polygon({{56, 70}, {56, 98}, {80, 84}}, true);
}

void gamepad(Glyph& g) {
    QPainterPath body;
    body.addRoundedRect(QRectF(22, 44, 84, 44), 22, 22);
    body.addEllipse(QPointF(36, 84), 16, 18);
    body.addEllipse(QPointF(92, 84), 16, 18);
    // The grips overlap the body. Under the default odd-even rule those overlaps would become
    // holes; the winding rule keeps them solid, and simplified() merges everything into one
    // outline.
    body.setFillRule(Qt::WindingFill);
    g.fill(body.simplified());
    // The two bars share the centre (43, 65.5), which makes an even cross. The four buttons sit 10
    // units from (82, 68) in the same way, so move each group as a whole.
    g.cutBox(32, 62, 22, 7, 3);
    g.cutBox(39.5, 54.5, 7, 22, 3);
    g.cutCircle(82, 58, 5);
    g.cutCircle(92, 68, 5);
    g.cutCircle(72, 68, 5);
    g.cutCircle(82, 78, 5);
}

void pizza(Glyph& g) {
    QPainterPath slice;
    slice.moveTo(64, 116);
    slice.lineTo(22, 34);
    slice.quadTo(64, 10, 106, 34);
    slice.closeSubpath();
    g.fill(slice);
    // Sweeps from 62 to 118 degrees, evenly about the top. At the middle the slice begins at y 22
    // and this cut covers 24 to 28, leaving a thin line of crust above it.
    g.arc(64, 86, 60, 62, 56, 4, true);
    g.cutCircle(58, 50, 8);
    g.cutCircle(78, 62, 7);
    g.cutCircle(62, 82, 6);
}

void outing(Glyph& g) {
    QPainterPath pin;
    pin.moveTo(64, 96);
    pin.cubicTo(30, 62, 34, 16, 64, 16);
    pin.cubicTo(94, 16, 98, 62, 64, 96);
    g.fill(pin);
    g.cutCircle(64, 46, 13);
    g.ellipse(64, 108, 34, 8);
    g.cutEllipse(64, 108, 24, 3.5);
}

void teddy(Glyph& g) {
    g.circle(38, 36, 14);
    g.circle(90, 36, 14);
    g.circle(64, 64, 36);
    g.cutCircle(38, 36, 6);
    g.cutCircle(90, 36, 6);
    g.cutCircle(50, 56, 5);
    g.cutCircle(78, 56, 5);
    // The muzzle is cleared first, then the nose and mouth are filled back inside it. In the other
    // order the cut would erase them.
    g.cutEllipse(64, 78, 15, 12);
    g.ellipse(64, 73, 6, 4.5);
    g.line(64, 76, 64, 82, 3);
    g.box(44, 100, 40, 18, 9);
}

void screenTime(Glyph& g) {
    g.box(18, 26, 92, 68, 12);
    g.cutBox(27, 34, 74, 52, 6);
    g.polygon({{56, 46}, {56, 74}, {78, 60}});
    g.box(52, 98, 24, 8, 4);
    g.box(40, 106, 48, 8, 4);
}

void treat(Glyph& g) {
    g.polygon({{32, 72}, {96, 72}, {88, 116}, {40, 116}});
    // The grooves fan out slightly towards the bottom: the one at 50 ends at 48.6 and the one at
    // 78 ends at 79.4, while the middle one stays upright. The scoops are filled afterwards and
    // cover their upper ends.
    for (double x : {50.0, 64.0, 78.0})
        g.line(x, 78, x + (x - 64) * 0.1, 110, 3, true);
    g.circle(44, 64, 16);
    g.circle(84, 64, 16);
    g.circle(64, 52, 22);
    g.circle(64, 24, 8);
    g.line(64, 18, 72, 8, 4);
}

void soccer(Glyph& g) {
    g.circle(64, 64, 46);
    QPainterPath pentagon;
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 2 * M_PI / 5;
        const QPointF pt(64 + std::cos(a) * 15, 64 + std::sin(a) * 15);
        k == 0 ? pentagon.moveTo(pt) : pentagon.lineTo(pt);
    }
    pentagon.closeSubpath();
    g.cut(pentagon);
    // The seams point at the pentagon's corners, using the same angles. With their caps they reach
    // from 16 to 42 units from the centre, which leaves 1 unit of white at the corner (15) and a
    // rim of 4 at the edge (46).
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 2 * M_PI / 5;
        g.line(64 + std::cos(a) * 18, 64 + std::sin(a) * 18, 64 + std::cos(a) * 40,
               64 + std::sin(a) * 40, 4, true);
    }
}

void gift(Glyph& g) {
    g.box(26, 58, 76, 56, 8);
    g.box(20, 44, 88, 18, 6);
    // Two cuts leave the ribbon standing between them, from x 59.5 to 68.5. The horizontal cut
    // below separates the lid from the box.
    g.line(58, 52, 58, 114, 3, true);
    g.line(70, 52, 70, 114, 3, true);
    g.line(20, 60, 108, 60, 3, true);
    g.ellipse(50, 32, 16, 10);
    g.ellipse(78, 32, 16, 10);
    g.cutEllipse(50, 32, 7, 4);
    g.cutEllipse(78, 32, 7, 4);
    g.circle(64, 38, 7);
}

void pancakes(Glyph& g) {
    // Counts from the bottom upwards: the tops are at 92, 72 and 52. A height of 18 on a step of
    // 20 leaves a gap of 2 between the layers.
    for (int i = 0; i < 3; ++i) {
        g.box(20, 92 - i * 20, 88, 18, 9);
        g.line(28, 101 - i * 20 + 4, 100, 101 - i * 20 + 4, 2.5, true);
    }
    g.box(54, 36, 20, 12, 3);
    QPainterPath drip;
    drip.moveTo(30, 56);
    drip.cubicTo(30, 40, 98, 40, 98, 56);
    drip.lineTo(98, 66);
    drip.cubicTo(92, 72, 88, 64, 84, 60);
    drip.cubicTo(76, 70, 70, 60, 64, 58);
    drip.cubicTo(56, 72, 44, 62, 40, 60);
    drip.cubicTo(36, 68, 30, 64, 30, 56);
    g.fill(drip);
    // The syrup has just covered the lower part of the butter. This clears a patch there, and the
    // smaller box drawn next leaves a gap of 2 at its sides and below, so the butter stands out
    // from the syrup.
    g.cutBox(54, 40, 20, 10, 3);
    g.box(56, 40, 16, 8, 3);
}

void dinner(Glyph& g) {
    // Filling, clearing and filling again gives a rim 7 wide, a gap of 6 and the plate's centre
    // with radius 21.
    g.circle(64, 66, 34);
    g.cutCircle(64, 66, 27);
    g.circle(64, 66, 21);
    g.line(18, 34, 18, 104, 6);
    for (double x : {12.0, 18.0, 24.0})
        g.line(x, 30, x, 52, 3);
    g.box(12, 48, 12, 8, 3);
    QPainterPath knife;
    knife.moveTo(110, 28);
    knife.cubicTo(98, 40, 100, 62, 104, 66);
    knife.lineTo(110, 66);
    knife.closeSubpath();
    g.fill(knife);
    g.line(108, 66, 108, 104, 6);
}

void cookie(Glyph& g) {
    g.circle(64, 64, 46);
    // The bites are centred just outside the cookie: (104, 34) is 50 units from its centre, beyond
    // the radius of 46, so a radius of 16 takes a piece 12 deep from the edge.
    g.cutCircle(104, 34, 16);
    g.cutCircle(94, 22, 10);
    for (const QPointF& c : {QPointF(46, 50), QPointF(70, 44), QPointF(52, 80), QPointF(80, 74),
                             QPointF(66, 96), QPointF(38, 70)})
        g.cutCircle(c.x(), c.y(), 5.5);
}

void picnic(Glyph& g) {
    g.arc(64, 58, 30, 0, 180, 7);
    g.polygon({{18, 56}, {110, 56}, {98, 112}, {30, 112}});
    g.line(24, 74, 104, 74, 3, true);
    g.line(26, 92, 102, 92, 3, true);
    for (double x : {46.0, 64.0, 82.0})
        g.line(x, 60, x, 108, 3, true);
}

void swimRing(Glyph& g) {
    g.circle(64, 50, 36);
    g.cutCircle(64, 50, 15);
    // Four stripes on the diagonals. Counting the caps they run from 15.5 to 36.5, practically the
    // full width of the ring between its hole at 15 and its edge at 36.
    for (int k = 0; k < 4; ++k) {
        const double a = M_PI / 4 + k * M_PI / 2;
        g.line(64 + std::cos(a) * 18, 50 + std::sin(a) * 18, 64 + std::cos(a) * 34,
               50 + std::sin(a) * 34, 5, true);
    }
    for (int row = 0; row < 2; ++row) {
        QPainterPath wave;
        const double y = 100 + row * 14;
        wave.moveTo(14, y);
        // Each curve spans 25 units and starts where the last one ended, so the line passes 39, 64
        // and 89 and stops at 114, matching the margin of 14 on the left.
        for (int i = 0; i < 4; ++i)
            wave.quadTo(26 + i * 25, y - 9, 39 + i * 25, y);
        g.stroke(wave, 6);
    }
}

void bicycle(Glyph& g) {
    g.ring(32, 84, 22, 7);
    g.ring(96, 84, 22, 7);
    // One path with three open runs: moveTo lifts the pen so that tubes meeting at the same joint
    // can be stroked together. It has to be stroked, because a fill would close the runs into
    // solid areas.
    QPainterPath frame;
    frame.moveTo(32, 84);
    frame.lineTo(54, 50);
    frame.lineTo(86, 50);
    frame.lineTo(96, 84);
    frame.moveTo(32, 84);
    frame.lineTo(62, 84);
    frame.lineTo(86, 50);
    frame.moveTo(62, 84);
    frame.lineTo(50, 40);
    g.stroke(frame, 6);
    g.line(42, 38, 58, 38, 7);
    g.line(86, 50, 82, 32, 6);
    g.line(76, 30, 90, 30, 6);
}

void fish(Glyph& g) {
    g.ellipse(58, 64, 38, 26);
    g.polygon({{88, 64}, {116, 40}, {116, 88}});
    g.cutCircle(38, 58, 5);
    g.arc(62, 64, 18, 120, 120, 3, true);
    g.circle(20, 40, 5);
    g.circle(28, 26, 3.5);
}

void tent(Glyph& g) {
    g.polygon({{64, 20}, {114, 104}, {14, 104}});
    g.polygon({{64, 52}, {84, 104}, {44, 104}}, true);
    g.line(64, 20, 56, 10, 4);
    g.line(64, 20, 72, 10, 4);
    g.line(8, 110, 120, 110, 5);
}

void notes(Glyph& g) {
    g.ellipse(38, 96, 15, 12);
    g.ellipse(90, 84, 15, 12);
    g.line(51, 94, 51, 30, 7);
    g.line(103, 82, 103, 20, 7);
    g.polygon({{48, 26}, {106, 14}, {106, 32}, {48, 44}});
}

void palette(Glyph& g) {
    QPainterPath blob;
    blob.moveTo(64, 16);
    blob.cubicTo(104, 16, 118, 48, 110, 70);
    blob.cubicTo(102, 90, 80, 72, 78, 92);
    blob.cubicTo(76, 110, 54, 116, 36, 104);
    blob.cubicTo(10, 86, 12, 16, 64, 16);
    g.fill(blob);
    g.cutCircle(86, 82, 8);
    for (const QPointF& c : {QPointF(42, 46), QPointF(64, 34), QPointF(88, 44), QPointF(38, 74)})
        g.cutCircle(c.x(), c.y(), 8);
}

void book(Glyph& g) {
    QPainterPath left;
    left.moveTo(62, 34);
    left.cubicTo(48, 24, 28, 24, 14, 30);
    left.lineTo(14, 98);
    left.cubicTo(28, 92, 48, 92, 62, 102);
    left.closeSubpath();
    g.fill(left);
    // Maps x to 128 - x. The inner edge at 62 becomes 66, which leaves a gap of 4 as the spine.
    // The text lines below are mirrored by hand with the same sum: 24 and 52 become 104 and 76.
    QTransform mirror(-1, 0, 0, 1, 128, 0);
    g.fill(mirror.map(left));
    for (double y : {48.0, 62.0, 76.0}) {
        g.line(24, y, 52, y + 2, 3, true);
        g.line(76, y + 2, 104, y, 3, true);
    }
}

// Body and two knobs joined into one outline; the winding rule keeps their overlaps solid. The
// knobs lie on the body's centre lines, x 59 and y 69, which the sockets cut in puzzle() also use
// on the opposite sides.
QPainterPath puzzlePath() {
    QPainterPath piece;
    piece.addRoundedRect(QRectF(26, 36, 66, 66), 8, 8);
    piece.addEllipse(QPointF(59, 30), 13, 13);
    piece.addEllipse(QPointF(98, 69), 13, 13);
    piece.setFillRule(Qt::WindingFill);
    return piece.simplified();
}

void puzzle(Glyph& g) {
    g.fill(puzzlePath());
    g.cutCircle(26, 69, 11);
    g.cutCircle(59, 102, 11);
}

void playdate(Glyph& g) {
    g.circle(38, 34, 14);
    g.circle(90, 34, 14);
    g.box(22, 52, 32, 40, 14);
    g.box(74, 52, 32, 40, 14);
    g.line(48, 68, 80, 68, 7);
    g.line(30, 90, 30, 116, 8);
    g.line(46, 90, 46, 116, 8);
    g.line(82, 90, 82, 116, 8);
    g.line(98, 90, 98, 116, 8);
    g.fill(heartPath(QPointF(64, 26), 10));
}

void dog(Glyph& g) {
    g.circle(64, 62, 36);
    // The ear is centred on the origin, so it turns about its own middle before it is moved. The
    // second transform uses the opposite angle and x 100, which is 128 - 28, and so mirrors the
    // first with the same path.
    QTransform t;
    t.translate(28, 52);
    t.rotate(20);
    QPainterPath ear;
    ear.addEllipse(QPointF(0, 0), 13, 28);
    g.fill(t.map(ear));
    QTransform u;
    u.translate(100, 52);
    u.rotate(-20);
    g.fill(u.map(ear));
    g.cutCircle(50, 56, 5);
    g.cutCircle(78, 56, 5);
    g.cutEllipse(64, 76, 9, 7);
    // Both arcs cover the lower part of their circles, from 200 to 340 degrees, and the circles
    // touch at x 64, which forms the two curves of the mouth.
    g.arc(58, 82, 6, 200, 140, 3, true);
    g.arc(70, 82, 6, 200, 140, 3, true);
    g.ellipse(64, 100, 7, 9);
}

void beach(Glyph& g) {
    QPainterPath canopy;
    canopy.moveTo(14, 56);
    canopy.cubicTo(20, 16, 108, 16, 114, 56);
    // The scalloped hem is drawn from right to left, because the dome ended at the right. The ends
    // fall at 89, 64, 39 and 14, and the last is the starting point, so the canopy closes without
    // a further line.
    for (int i = 0; i < 4; ++i)
        canopy.quadTo(114 - i * 25 - 12.5, 46, 114 - (i + 1) * 25, 56);
    g.fill(canopy);
    g.line(64, 24, 64, 56, 3, true);
    g.line(64, 54, 64, 108, 6);
    QPainterPath sand;
    sand.moveTo(8, 118);
    sand.quadTo(64, 96, 120, 118);
    sand.closeSubpath();
    g.fill(sand);
    g.circle(104, 90, 6);
}

void choice(Glyph& g) {
    g.box(22, 22, 84, 84, 20);
    QPainterPath tick;
    tick.moveTo(42, 66);
    tick.lineTo(58, 82);
    tick.lineTo(88, 46);
    g.stroke(tick, 11, true);
    sparkle(g, 108, 18, 12);
}

void bowling(Glyph& g) {
    QPainterPath pin;
    pin.moveTo(86, 14);
    pin.cubicTo(74, 14, 76, 34, 80, 40);
    pin.cubicTo(68, 56, 70, 96, 76, 114);
    pin.lineTo(96, 114);
    pin.cubicTo(102, 96, 104, 56, 92, 40);
    pin.cubicTo(96, 34, 98, 14, 86, 14);
    g.fill(pin);
    g.line(78, 44, 94, 44, 3, true);
    g.circle(44, 84, 30);
    g.cutCircle(36, 72, 5);
    g.cutCircle(50, 70, 5);
    g.cutCircle(44, 84, 5);
}

void dance(Glyph& g) {
    g.circle(60, 24, 12);
    QPainterPath dress;
    dress.moveTo(56, 40);
    dress.lineTo(68, 40);
    dress.lineTo(88, 88);
    dress.lineTo(36, 88);
    dress.closeSubpath();
    g.fill(dress);
    g.line(58, 46, 30, 28, 7);
    g.line(66, 46, 96, 58, 7);
    g.line(52, 86, 44, 116, 7);
    g.line(72, 86, 88, 112, 7);
    g.circle(104, 28, 6);
    g.line(109, 28, 109, 8, 3);
    sparkle(g, 20, 60, 9);
}

void camera(Glyph& g) {
    g.box(16, 40, 96, 66, 14);
    g.box(42, 28, 40, 18, 6);
    // Clear, fill, clear: a dark ring 9 wide around the lens, then a small highlight in the lens
    // itself. Each step works only on what the one before it left.
    g.cutCircle(64, 72, 24);
    g.circle(64, 72, 15);
    g.cutCircle(58, 66, 4);
    g.cutBox(92, 48, 12, 8, 3);
}

void sticker(Glyph& g) {
    QPainterPath sheet;
    sheet.moveTo(30, 18);
    sheet.lineTo(98, 18);
    sheet.quadTo(110, 18, 110, 30);
    sheet.lineTo(110, 82);
    sheet.lineTo(82, 110);
    sheet.lineTo(30, 110);
    sheet.quadTo(18, 110, 18, 98);
    sheet.lineTo(18, 30);
    sheet.quadTo(18, 18, 30, 18);
    g.fill(sheet);
    g.cut(starPath(QPointF(60, 60), 28, 12));
    // The cut takes away the corner and the smaller triangle drawn after it stays clear of the
    // sheet, so it reads as a peeled flap.
    g.polygon({{110, 82}, {82, 110}, {84, 86}}, true);
    g.polygon({{104, 88}, {88, 104}, {88, 90}});
}

// ---- Chores ----

void bed(Glyph& g) {
    g.box(14, 40, 10, 72, 4);
    g.box(104, 70, 10, 42, 4);
    g.box(14, 74, 100, 24, 6);
    g.box(28, 54, 30, 18, 9);
    g.box(60, 60, 54, 16, 6);
    sparkle(g, 92, 32, 12);
}

void room(Glyph& g) {
    g.polygon({{64, 16}, {116, 60}, {12, 60}});
    g.box(24, 56, 80, 58, 6);
    g.cutBox(54, 80, 20, 34, 4);
    g.cutBox(32, 66, 16, 16, 3);
    g.cutBox(80, 66, 16, 16, 3);
    g.cut(starPath(QPointF(64, 44), 10, 3.5, 4));
}

void dishes(Glyph& g) {
    // Stacked from the bottom up. Each higher plate is filled over the hollow of the one below and
    // hides most of it, so only a crescent shows; reversing the order would cut into the upper
    // plates.
    g.ellipse(56, 92, 44, 14);
    g.ellipse(56, 80, 44, 14);
    g.cutEllipse(56, 80, 30, 7);
    g.ellipse(56, 68, 44, 14);
    g.cutEllipse(56, 68, 30, 7);
    g.ring(92, 30, 12, 4);
    g.ring(110, 52, 8, 4);
    g.ring(74, 24, 6, 3);
    g.circle(88, 26, 3);
}

void bin(Glyph& g) {
    g.polygon({{30, 40}, {98, 40}, {90, 116}, {38, 116}});
    for (double x : {50.0, 64.0, 78.0})
        g.line(x, 52, x, 104, 5, true);
    g.box(22, 26, 84, 12, 5);
    g.box(52, 14, 24, 16, 6);
    g.cutBox(58, 20, 12, 8, 3);
}

void shirt(Glyph& g) {
    QPainterPath t;
    t.moveTo(44, 18);
    t.cubicTo(52, 30, 76, 30, 84, 18);
    t.lineTo(118, 38);
    t.lineTo(104, 62);
    t.lineTo(92, 56);
    t.lineTo(92, 112);
    t.lineTo(36, 112);
    t.lineTo(36, 56);
    t.lineTo(24, 62);
    t.lineTo(10, 38);
    t.closeSubpath();
    g.fill(t);
    g.cut(heartPath(QPointF(64, 68), 10));
}

void homework(Glyph& g) {
    g.box(18, 18, 70, 92, 8);
    for (double y : {38.0, 54.0, 70.0})
        g.line(30, y, 74, y, 4, true);
    QTransform t;
    t.translate(92, 74);
    t.rotate(35);
    QPainterPath pencil;
    pencil.addRoundedRect(QRectF(-8, -46, 16, 62), 3, 3);
    pencil.moveTo(-8, 16);
    pencil.lineTo(8, 16);
    pencil.lineTo(0, 32);
    pencil.closeSubpath();
    pencil.setFillRule(Qt::WindingFill);
    const QPainterPath mapped = t.map(pencil.simplified());
    // Clears a band of 4 units around the pencil, half the stroke's width of 8, before filling it.
    // Without this halo the white pencil would melt into the white sheet.
    g.stroke(mapped, 8, true);
    g.fill(mapped);
    QPainterPath band;
    band.addRect(QRectF(-8, -36, 16, 4));
    g.cut(t.map(band));
}

void flower(Glyph& g) {
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        g.circle(64 + std::cos(a) * 20, 42 + std::sin(a) * 20, 14);
    }
    g.cutCircle(64, 42, 12);
    g.circle(64, 42, 8);
    g.line(64, 66, 64, 116, 7);
    QPainterPath leaf;
    leaf.moveTo(64, 100);
    leaf.cubicTo(72, 80, 96, 78, 100, 82);
    leaf.cubicTo(96, 98, 76, 104, 64, 100);
    g.fill(leaf);
    // Mirrors the leaf to the left of the stem and lowers it by 8, so the pair is staggered: the
    // right leaf starts at y 100 and the left one at 108.
    g.fill(QTransform(-1, 0, 0, 1, 128, 8).map(leaf));
}

void helpingHand(Glyph& g) {
    g.fill(heartPath(QPointF(64, 40), 24));
    QPainterPath hand;
    hand.moveTo(10, 78);
    hand.cubicTo(30, 74, 44, 84, 56, 88);
    hand.lineTo(84, 88);
    hand.cubicTo(94, 88, 94, 100, 84, 100);
    hand.lineTo(60, 100);
    hand.lineTo(96, 102);
    hand.lineTo(112, 86);
    hand.cubicTo(120, 80, 126, 90, 120, 96);
    hand.lineTo(100, 116);
    hand.lineTo(10, 116);
    hand.closeSubpath();
    g.fill(hand);
    g.line(60, 100, 84, 100, 3, true);
}

void table(Glyph& g) {
    g.box(10, 70, 108, 12, 5);
    g.line(24, 80, 24, 116, 8);
    g.line(104, 80, 104, 116, 8);
    g.ellipse(56, 62, 24, 7);
    g.box(88, 44, 18, 22, 5);
    g.ring(108, 54, 6, 4);
    g.line(22, 40, 22, 64, 4);
    g.line(28, 40, 28, 64, 4);
    sparkle(g, 56, 30, 12);
}

void broom(Glyph& g) {
    g.line(96, 12, 58, 70, 8);
    QTransform t;
    t.translate(52, 82);
    t.rotate(34);
    QPainterPath head;
    head.moveTo(-14, -16);
    head.lineTo(14, -16);
    head.lineTo(28, 30);
    head.lineTo(-28, 30);
    head.closeSubpath();
    g.fill(t.map(head));
    // The slits spread towards the bottom like the head itself: the outer ones go from 9.8 to 18.2
    // units off the centre line. They use the head's transform, so changing its angle keeps them
    // in place.
    for (double x : {-14.0, 0.0, 14.0}) {
        QPainterPath slit;
        slit.moveTo(x * 0.7, 0);
        slit.lineTo(x * 1.3, 30);
        g.stroke(t.map(slit), 3.5, true);
    }
    QPainterPath band;
    band.addRect(QRectF(-16, -8, 32, 4));
    g.cut(t.map(band));
    g.circle(96, 104, 5);
    g.circle(110, 96, 4);
    g.circle(108, 112, 3);
}

void tooth(Glyph& g) {
    QPainterPath t;
    t.moveTo(64, 34);
    t.cubicTo(48, 22, 22, 24, 22, 50);
    t.cubicTo(22, 70, 34, 78, 36, 100);
    t.cubicTo(38, 120, 52, 120, 54, 100);
    t.cubicTo(56, 86, 72, 86, 74, 100);
    t.cubicTo(76, 120, 90, 120, 92, 100);
    t.cubicTo(94, 78, 106, 70, 106, 50);
    t.cubicTo(106, 24, 80, 22, 64, 34);
    g.fill(t);
    g.arc(44, 50, 12, 110, 70, 4, true);
    sparkle(g, 108, 22, 12);
}

void showerHead(Glyph& g) {
    QPainterPath pipe;
    pipe.moveTo(24, 116);
    pipe.lineTo(24, 30);
    pipe.quadTo(24, 14, 40, 14);
    pipe.lineTo(66, 14);
    pipe.quadTo(80, 14, 80, 30);
    g.stroke(pipe, 8);
    QPainterPath head;
    head.moveTo(58, 30);
    head.lineTo(102, 30);
    head.lineTo(112, 50);
    head.lineTo(48, 50);
    head.closeSubpath();
    g.fill(head);
    // Twelve drops in three rows, 18 apart. Each row is shifted 2 to the right, which gives the
    // water a slight slant.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 4; ++i)
            g.ellipse(58 + i * 15 + row * 2, 66 + row * 18, 3.5, 6);
}

void backpack(Glyph& g) {
    g.arc(64, 30, 14, 0, 180, 7);
    g.box(26, 28, 76, 88, 24);
    // The opening is 4 units larger on each side than the pocket filled into it next, which leaves
    // an even outline around the pocket.
    g.cutBox(40, 70, 48, 32, 10);
    g.box(44, 74, 40, 24, 8);
    g.line(40, 56, 88, 56, 4, true);
    g.cutBox(58, 66, 12, 10, 3);
}

void reading(Glyph& g) {
    QPainterPath left;
    left.moveTo(62, 66);
    left.cubicTo(50, 58, 30, 58, 16, 64);
    left.lineTo(16, 112);
    left.cubicTo(30, 106, 50, 106, 62, 114);
    left.closeSubpath();
    g.fill(left);
    g.fill(QTransform(-1, 0, 0, 1, 128, 0).map(left));
    g.ring(40, 36, 16, 6);
    g.ring(88, 36, 16, 6);
    g.arc(64, 38, 9, 30, 120, 5);
    g.line(24, 32, 12, 24, 5);
    g.line(104, 32, 116, 24, 5);
}

void wateringCan(Glyph& g) {
    g.box(30, 52, 56, 56, 12);
    g.arc(30, 78, 20, 90, 180, 7);
    g.box(38, 44, 30, 10, 4);
    QPainterPath spout;
    spout.moveTo(82, 70);
    spout.lineTo(108, 40);
    spout.lineTo(116, 46);
    spout.lineTo(90, 92);
    spout.closeSubpath();
    g.fill(spout);
    g.box(104, 32, 18, 10, 4);
    for (const QPointF& c : {QPointF(114, 58), QPointF(120, 72), QPointF(108, 74)})
        g.ellipse(c.x(), c.y(), 3, 5);
    g.cut(heartPath(QPointF(56, 78), 9));
}

void sneaker(Glyph& g) {
    QPainterPath shoe;
    shoe.moveTo(18, 46);
    shoe.lineTo(46, 42);
    shoe.cubicTo(56, 60, 70, 64, 90, 70);
    shoe.cubicTo(110, 74, 118, 84, 118, 96);
    shoe.lineTo(118, 104);
    shoe.lineTo(14, 104);
    shoe.lineTo(14, 56);
    shoe.closeSubpath();
    g.fill(shoe);
    g.line(14, 94, 118, 94, 4, true);
    // The laces follow the slope of the shoe: each starts 0.3 lower per unit of x, so the three
    // begin at y 58, 61 and 64.
    for (double x : {52.0, 62.0, 72.0})
        g.line(x, 58 + (x - 52) * 0.3, x + 8, 52 + (x - 52) * 0.3, 3.5, true);
    g.circle(30, 60, 4);
}

void chefHat(Glyph& g) {
    g.circle(40, 50, 20);
    g.circle(64, 38, 24);
    g.circle(88, 50, 20);
    g.box(36, 50, 56, 40, 4);
    g.box(32, 94, 64, 20, 6);
    g.line(52, 70, 52, 88, 4, true);
    g.line(76, 70, 76, 88, 4, true);
}

void carWash(Glyph& g) {
    QPainterPath body;
    body.moveTo(12, 96);
    body.lineTo(12, 78);
    body.quadTo(12, 68, 22, 66);
    body.lineTo(34, 64);
    body.lineTo(46, 46);
    body.quadTo(50, 40, 58, 40);
    body.lineTo(84, 40);
    body.quadTo(92, 40, 96, 46);
    body.lineTo(106, 64);
    body.quadTo(116, 66, 116, 78);
    body.lineTo(116, 96);
    body.closeSubpath();
    g.fill(body);
    g.polygon({{44, 64}, {54, 48}, {66, 48}, {66, 64}}, true);
    g.polygon({{72, 64}, {72, 48}, {84, 48}, {96, 64}}, true);
    g.circle(36, 98, 12);
    g.circle(92, 98, 12);
    g.cutCircle(36, 98, 4);
    g.cutCircle(92, 98, 4);
    g.ring(30, 22, 9, 4);
    g.ring(52, 14, 6, 3);
    g.ring(96, 22, 8, 4);
}

void recycle(Glyph& g) {
    for (int k = 0; k < 3; ++k) {
        // The arcs start at 104, 224 and 344 degrees and sweep 84 each. The first ends at 188,
        // which leaves 36 degrees for its arrowhead before the next begins.
        const double start = 90 + k * 120 + 14;
        g.arc(64, 66, 40, start, 84, 10);
        // From here the arrowhead is worked out with cos and sin, which need radians. Sine is
        // subtracted because the arc's angles run counter-clockwise while y points down.
        const double end = (start + 84) * M_PI / 180;
        const QPointF tip(64 + std::cos(end) * 40, 66 - std::sin(end) * 40);
        const QPointF along(-std::sin(end), -std::cos(end)); // direction of travel
        const QPointF out(std::cos(end), -std::sin(end));
        // The point lies 14 ahead of the arc's end and the base is 28 wide, centred on the stroke
        // of 10. On a radius of 40 the point takes up about 19 of the 36 free degrees.
        g.polygon({tip + along * 14, tip + out * 14, tip - out * 14});
    }
    g.fill(heartPath(QPointF(64, 64), 10));
}

void lunchbox(Glyph& g) {
    g.arc(64, 42, 20, 0, 180, 7);
    g.box(14, 40, 100, 72, 14);
    g.line(14, 56, 114, 56, 4, true);
    QPainterPath apple;
    apple.moveTo(64, 74);
    apple.cubicTo(50, 64, 40, 76, 44, 88);
    apple.cubicTo(48, 102, 58, 104, 64, 100);
    apple.cubicTo(70, 104, 80, 102, 84, 88);
    apple.cubicTo(88, 76, 78, 64, 64, 74);
    g.cut(apple);
    g.line(64, 74, 68, 64, 3.5, true);
}

void practice(Glyph& g) {
    g.ring(58, 68, 44, 9);
    g.ring(58, 68, 26, 9);
    g.circle(58, 68, 9);
    g.line(60, 66, 108, 18, 6);
    g.polygon({{100, 14}, {116, 12}, {114, 28}, {106, 26}, {102, 22}});
    // A clear stroke 12 wide under a shaft 6 wide leaves 3 units free on both sides, so the arrow
    // stays visible where it crosses the rings. The shaft has to be drawn after it.
    g.line(58, 68, 108, 18, 12, true);
    g.line(60, 66, 108, 18, 6);
}

void kindness(Glyph& g) {
    g.fill(heartPath(QPointF(64, 62), 40));
    g.cut(heartPath(QPointF(64, 62), 18));
    g.fill(heartPath(QPointF(64, 62), 12));
    sparkle(g, 108, 20, 10);
    sparkle(g, 18, 22, 8);
}

void paw(Glyph& g) {
    QPainterPath pad;
    pad.moveTo(64, 62);
    pad.cubicTo(90, 62, 104, 92, 96, 104);
    pad.cubicTo(88, 116, 74, 108, 64, 108);
    pad.cubicTo(54, 108, 40, 116, 32, 104);
    pad.cubicTo(24, 92, 38, 62, 64, 62);
    g.fill(pad);
    g.ellipse(30, 56, 11, 14);
    g.ellipse(52, 36, 11, 15);
    g.ellipse(76, 36, 11, 15);
    g.ellipse(98, 56, 11, 14);
}

void dumbbell(Glyph& g) {
    g.line(34, 64, 94, 64, 9);
    g.box(20, 36, 16, 56, 6);
    g.box(92, 36, 16, 56, 6);
    g.box(8, 46, 14, 36, 5);
    g.box(106, 46, 14, 36, 5);
    sparkle(g, 64, 30, 12);
}

void moon(Glyph& g) {
    g.circle(56, 70, 40);
    // The crescent is what this second circle leaves of the first. It comes before the letters and
    // the sparkle because the smaller letter, around (107, 45), lies inside the cleared circle and
    // would be wiped out.
    g.cutCircle(78, 54, 34);
    g.letter(QStringLiteral("z"), QRectF(80, 72, 30, 30), 30, false);
    g.letter(QStringLiteral("z"), QRectF(96, 34, 22, 22), 22, false);
    sparkle(g, 80, 18, 8);
}

void alarmClock(Glyph& g) {
    g.circle(64, 70, 42);
    g.cutCircle(64, 70, 33);
    g.line(64, 70, 64, 48, 7);
    g.line(64, 70, 80, 80, 7);
    g.arc(34, 34, 16, 100, 110, 10);
    // Mirrors the left bell: 100 to 210 degrees becomes -30 to 80 on the other side.
    g.arc(94, 34, 16, -30, 110, 10);
    g.line(38, 108, 30, 118, 7);
    g.line(90, 108, 98, 118, 7);
}

void star(Glyph& g) {
    QPainterPath s = starPath(QPointF(64, 68), 54, 24);
    // The stroke widens the star by 5 units all round and its round joins soften the points. The
    // top one reaches y 9 instead of 14, so allow for this when enlarging the star.
    g.stroke(s, 10);
    g.fill(s);
    g.cutCircle(50, 66, 5);
    g.cutCircle(78, 66, 5);
    g.arc(64, 74, 10, 200, 140, 4, true);
}

// The word game's character: a round violet creature holding a letter tile.
QImage duvorur() {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Keeps the coordinates on the same 128 grid as the glyphs while the image is 256 pixels wide.
    p.scale(2, 2);
    const QColor body(0x8D, 0x87, 0xBD), gold(0xFF, 0xD7, 0x82), navy(0x10, 0x1A, 0x34);
    p.setPen(QPen(gold, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 30), QPointF(42, 14));
    p.drawLine(QPointF(78, 30), QPointF(86, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawEllipse(QPointF(42, 12), 6, 6);
    p.drawEllipse(QPointF(86, 12), 6, 6);
    // The gradient's centre lies up and to the left of the body's centre at (64, 70), so the light
    // seems to fall from there and the lower right darkens.
    QRadialGradient g(QPointF(52, 56), 64);
    g.setColorAt(0, body.lighter(140));
    g.setColorAt(1, body.darker(130));
    p.setBrush(g);
    p.drawEllipse(QPointF(64, 70), 44, 42);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 58), 11, 12);
    p.drawEllipse(QPointF(80, 58), 11, 12);
    p.setBrush(navy);
    p.drawEllipse(QPointF(50, 60), 5, 6);
    p.drawEllipse(QPointF(82, 60), 5, 6);
    p.setPen(QPen(navy, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, unlike the painter path used in
    // Glyph::arc. This is 200 to 340 degrees, the lower part of the oval, which makes a smile.
    p.drawArc(QRectF(52, 68, 24, 12), 200 * 16, 140 * 16);
    p.setPen(QPen(navy.lighter(200), 2));
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(44, 84, 40, 34), 7, 7);
    QFont font;
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    // Text takes its colour from the pen, which still holds the lighter shade of the tile's
    // border.
    p.setPen(navy);
    p.drawText(QRectF(44, 84, 40, 34), Qt::AlignCenter, QStringLiteral("Q"));
    return image;
}

// For PNG, Qt reads a low quality number as strong compression; the pixels are stored without loss
// either way. A failure is reported and returned, so the caller can go on with the remaining
// pictures.
bool save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG", 9))
        return true;
    QTextStream(stderr) << "could not write " << path << '\n';
    return false;
}

} // namespace

// The ready-made team rewards' pictures (team_reward_scenes.cpp).
bool drawTeamRewardScenes(const QDir& assets);

int main(int argc, char** argv) {
    // Has to exist before text is drawn, because the letters in moon() and duvorur() need Qt's
    // fonts. It also removes the arguments that Qt handles itself, such as `-platform offscreen`,
    // so the count checked next covers only the program's own.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: tessaly_family_art ASSET_FOLDER\n";
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders and accepts existing ones. QImage::save creates none, so a
    // folder that could not be made shows up later as a failed write.
    QDir().mkpath(assets.filePath(QStringLiteral("images/family")));
    QDir().mkpath(assets.filePath(QStringLiteral("images/lumarok")));
    // Pairs a file name with the function that draws it. A new glyph needs a function of this
    // signature and a row in the table; two rows with the same name would overwrite each other's
    // file.
    struct Art {
        const char* name;
        void (*draw)(Glyph&);
    };
    // The names are the glyph names of the family visual catalogue.
    const Art glyphs[] = {
        {"ice_cream", iceCream},
        {"movie", movie},
        {"gaming", gamepad},
        {"pizza", pizza},
        {"outing", outing},
        {"toy", teddy},
        {"screen_time", screenTime},
        {"treat", treat},
        {"sport", soccer},
        {"surprise", gift},
        {"breakfast", pancakes},
        {"dinner", dinner},
        {"baking", cookie},
        {"picnic", picnic},
        {"swimming", swimRing},
        {"cycling", bicycle},
        {"fishing", fish},
        {"camping", tent},
        {"music", notes},
        {"art", palette},
        {"book", book},
        {"puzzle", puzzle},
        {"playdate", playdate},
        {"pet", dog},
        {"beach", beach},
        {"choice", choice},
        {"bowling", bowling},
        {"dance", dance},
        {"photo", camera},
        {"stickers", sticker},
        {"bed", bed},
        {"room", room},
        {"dishes", dishes},
        {"bin", bin},
        {"laundry", shirt},
        {"homework", homework},
        {"garden", flower},
        {"help", helpingHand},
        {"table", table},
        {"sweep", broom},
        {"teeth", tooth},
        {"shower", showerHead},
        {"bag", backpack},
        {"read", reading},
        {"water", wateringCan},
        {"shoes", sneaker},
        {"cook", chefHat},
        {"car", carWash},
        {"recycle", recycle},
        {"lunch", lunchbox},
        {"practice", practice},
        {"kindness", kindness},
        {"walk", paw},
        {"exercise", dumbbell},
        {"sleep", moon},
        {"calendar", alarmClock},
        {"star", star},
    };
    bool ok = true;
    for (const Art& art : glyphs) {
        QImage image(kOutput, kOutput, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before the first shape.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The factor is 192 / 128 = 1.5. Without the casts the integer division would give 1 and
        // fill only part of the image.
        p.scale(double(kOutput) / kGrid, double(kOutput) / kGrid);
        Glyph g{p};
        art.draw(g);
        // Finishes painting before the image is read for saving.
        p.end();
        // `&=` still calls save() after an earlier failure, so one unwritable file does not stop
        // the others; it only makes the exit code 1.
        ok &= save(image, assets.filePath(QStringLiteral("images/family/%1.png").arg(art.name)));
    }
    ok &= save(duvorur(), assets.filePath(QStringLiteral("images/lumarok/duvorur.png")));
    ok &= drawTeamRewardScenes(assets);
    return ok ? 0 : 1;
}
