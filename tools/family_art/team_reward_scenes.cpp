// Draws the ten ready-made team rewards' pictures: small night-time scenes in the missions
// look's palette, 600 pixels wide at a width-to-height ratio of 1.22, written as JPEG.
// Everything is drawn from shapes (no fonts), so the files come out the same on any machine.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>
#include <cmath>

namespace {

// Width, height and scale belong together: 600 / 2 and 492 / 2 give the 300 × 246 that the
// backdrop spells out in its fills and floor, so a change to one has to be carried to the others.
constexpr int kSceneWidth = 600;
constexpr int kSceneHeight = 492;   // 600 / 1.22, rounded
constexpr double kSceneScale = 2.0; // scenes are drawn on a 300 × 246 grid

const QColor kNight(0x10, 0x14, 0x25);
const QColor kDusk(0x20, 0x28, 0x3D);
const QColor kLavender(0xB6, 0xA0, 0xFF);
const QColor kLime(0xD4, 0xF7, 0x87);
const QColor kSky(0x9B, 0xDC, 0xFF);
const QColor kMint(0x7D, 0xE2, 0xBD);
const QColor kPeach(0xFF, 0xBD, 0x9A);
const QColor kCream(0xFF, 0xF4, 0xDE);
const QColor kGold(0xFF, 0xD7, 0x82);
const QColor kBerry(0xF2, 0x6D, 0x9A);

// Holds the painter by reference, so a Scene must not outlive it. Each drawing helper sets its own
// pen and brush first and leaves them set afterwards; code that draws through p directly therefore
// sets both again.
struct Scene {
    QPainter& p;

    void shape(const QPainterPath& path, const QColor& fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
    }
    void line(QPointF a, QPointF b, const QColor& colour, double width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawLine(a, b);
    }
    // Clearing the brush matters here, because drawPath would otherwise fill an open curve as if
    // its ends were joined.
    void stroke(const QPainterPath& path, const QColor& colour, double width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    void circle(double x, double y, double r, const QColor& fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    void ellipse(double x, double y, double rx, double ry, const QColor& fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QPointF(x, y), rx, ry);
    }
    // x and y are the top left corner, unlike circle and ellipse, which take a centre. A radius of
    // 0 gives square corners, as the popcorn stripes use.
    void box(double x, double y, double w, double h, double r, const QColor& fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(x, y, w, h), r, r);
    }
    // Walks round twice as many corners as there are points, alternating the full radius with r *
    // inner. Five points step by 36 degrees; a star of radius 8 has its inner corners 3.6 from the
    // centre.
    void star(double x, double y, double r, const QColor& fill, int points = 5,
              double inner = 0.45) {
        QPainterPath path;
        for (int k = 0; k < points * 2; ++k) {
            // Starting at -90 degrees puts the first point straight up, since y grows downwards.
            const double angle = -M_PI / 2 + k * M_PI / points;
            const double radius = k % 2 == 0 ? r : r * inner;
            const QPointF at(x + std::cos(angle) * radius, y + std::sin(angle) * radius);
            // The first corner has to be a moveTo: a path that begins with lineTo starts from (0,
            // 0) and would draw a spike to the picture's corner.
            k == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        path.closeSubpath();
        shape(path, fill);
    }
    static QPainterPath circleFor(double x, double y, double r) {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), r, r);
        return path;
    }
    void sparkle(double x, double y, double r, const QColor& fill) { star(x, y, r, fill, 4, 0.3); }
    // Starts and ends at the lower tip, with two mirrored curves meeting at the notch. For s = 16
    // around y = 4 the tip lies at 18.4 and the notch at -3.2.
    void heart(double x, double y, double s, const QColor& fill) {
        QPainterPath path;
        path.moveTo(x, y + s * 0.9);
        path.cubicTo(x - s * 1.4, y - s * 0.1, x - s * 0.7, y - s * 1.1, x, y - s * 0.45);
        path.cubicTo(x + s * 0.7, y - s * 1.1, x + s * 1.4, y - s * 0.1, x, y + s * 0.9);
        shape(path, fill);
    }
};

// Takes the colour by value, so the shared constants stay opaque. The alpha, from 0 to 1, replaces
// the old one and is not multiplied with it.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// The shared backdrop: a night gradient, a glow of the scene's accent behind the middle, a
// floor and a scatter of fixed small stars.
void backdrop(Scene& s, const QColor& accent) {
    // Each scene calls this before drawing anything else: the sky is opaque and fills the whole
    // grid, so it would cover earlier shapes.
    QLinearGradient sky(0, 0, 0, 246);
    sky.setColorAt(0, kNight);
    sky.setColorAt(1, kDusk);
    s.p.fillRect(QRectF(0, 0, 300, 246), sky);
    // The last stop has to be fully transparent, because a gradient carries its end colour on
    // beyond its radius. The corners lie about 191 units from the centre, past the 130, and so
    // keep the plain sky.
    QRadialGradient glow(QPointF(150, 118), 130);
    glow.setColorAt(0, faded(accent, 0.42));
    glow.setColorAt(0.6, faded(accent, 0.10));
    glow.setColorAt(1, faded(accent, 0));
    s.p.fillRect(QRectF(0, 0, 300, 246), glow);
    // A shallow rise: the edge stands at y = 206 on both sides and at 197 in the middle, since the
    // curve only goes three quarters of the way to its control points at 194.
    QPainterPath floor;
    floor.moveTo(0, 206);
    floor.cubicTo(80, 194, 220, 194, 300, 206);
    floor.lineTo(300, 246);
    floor.lineTo(0, 246);
    floor.closeSubpath();
    s.shape(floor, faded(accent, 0.16));
    const QPointF dots[] = {{22, 24},  {58, 52},  {94, 18},   {236, 26}, {270, 58},
                            {206, 14}, {30, 118}, {276, 132}, {132, 12}, {250, 178}};
    // The bound of 10 is the length of dots and has to change with it. Indexes 0, 3, 6 and 9 get
    // the larger radius.
    for (int i = 0; i < 10; ++i)
        s.circle(dots[i].x(), dots[i].y(), i % 3 == 0 ? 1.6 : 1.0, faded(kCream, 0.7));
}

void skipChore(Scene& s) {
    backdrop(s, kMint);
    // A bucket, left behind; the broom leans away with a "skip" arrow over it.
    s.box(78, 150, 56, 56, 8, kSky);
    // The rim is 6 units wider than the bucket on each side and goes over its top edge; the dark
    // ellipse on the rim then makes the opening.
    s.box(72, 144, 68, 12, 6, kSky.lighter(115));
    s.ellipse(106, 148, 26, 4, kNight);
    // Drawn before the bristles so that they cover its lower end. At x = 132 their top edge is
    // near y = 193, which leaves the end at 196 just inside them.
    s.line({176, 86}, {132, 196}, kPeach, 7);
    QPainterPath bristles;
    bristles.moveTo(118, 188);
    bristles.lineTo(150, 200);
    bristles.lineTo(140, 224);
    bristles.lineTo(100, 208);
    bristles.closeSubpath();
    s.shape(bristles, kGold);
    s.line({112, 208}, {136, 217}, kGold.darker(130), 2);
    QPainterPath hop;
    hop.moveTo(70, 116);
    hop.cubicTo(110, 40, 200, 40, 236, 116);
    s.stroke(hop, kLime, 8);
    QPainterPath head;
    // The triangle points down and encloses the arc's end at (236, 116), so the round cap
    // disappears into a head of the same colour.
    head.moveTo(236, 132);
    head.lineTo(222, 104);
    head.lineTo(252, 106);
    head.closeSubpath();
    s.shape(head, kLime);
    s.sparkle(232, 168, 10, kCream);
    s.sparkle(58, 84, 7, kLime);
}

void iou(Scene& s) {
    backdrop(s, kLavender);
    // A promise ticket with its torn edge, "IOU" drawn in strokes and a heart.
    s.p.save();
    // Moving first makes the ticket's centre the origin, so the turn is about that centre and the
    // ticket's shapes can use coordinates symmetric around 0. The restore below puts the sparkles
    // back on the upright grid.
    s.p.translate(150, 122);
    s.p.rotate(-8);
    QPainterPath ticket;
    ticket.addRoundedRect(QRectF(-96, -52, 192, 104), 14, 14);
    QPainterPath notches;
    // Both circles are centred on the ticket's side edges, so subtracting them takes a half circle
    // out of each side and the backdrop shows through.
    notches.addEllipse(QPointF(-96, 0), 12, 12);
    notches.addEllipse(QPointF(96, 0), 12, 12);
    s.shape(ticket.subtracted(notches), kCream);
    // The dots run from y = -40 to 40 in steps of 16, in the gap between the last letter and the
    // heart.
    for (int i = 0; i < 6; ++i)
        s.circle(52, -40 + i * 16, 2.2, faded(kLavender, 0.9));
    const QColor ink = kNight;
    s.line({-70, -22}, {-70, 22}, ink, 9);
    // The O goes through the painter because the ellipse helper only fills. Its outline has no
    // ends, so the pen needs no cap style.
    s.p.setPen(QPen(ink, 9));
    s.p.setBrush(Qt::NoBrush);
    s.p.drawEllipse(QPointF(-34, 0), 17, 22);
    QPainterPath u;
    u.moveTo(4, -22);
    u.lineTo(4, 6);
    u.cubicTo(4, 28, 36, 28, 36, 6);
    u.lineTo(36, -22);
    s.stroke(u, ink, 9);
    s.heart(74, 4, 16, kBerry);
    s.p.restore();
    s.sparkle(58, 64, 9, kLime);
    s.sparkle(246, 190, 8, kSky);
    s.star(250, 54, 8, kGold);
}

void movieNight(Scene& s) {
    backdrop(s, kSky);
    // A glowing screen with a play mark, and a striped popcorn bucket in front.
    s.box(60, 34, 180, 108, 10, kDusk.lighter(150));
    // The gradient's ends, 42 and 134, are the top and bottom of the rectangle filled below and
    // must move with it.
    QLinearGradient screen(0, 42, 0, 134);
    screen.setColorAt(0, kSky);
    screen.setColorAt(1, kLavender);
    s.p.setPen(Qt::NoPen);
    s.p.setBrush(screen);
    s.p.drawRoundedRect(QRectF(68, 42, 164, 92), 6, 6);
    QPainterPath play;
    play.moveTo(140, 70);
    play.lineTo(168, 88);
    play.lineTo(140, 106);
    play.closeSubpath();
    s.shape(play, faded(kNight, 0.8));
    s.box(142, 142, 16, 14, 2, kDusk.lighter(150));
    // Integer division splits seven puffs into a row of four and a row of three, set 6 to the
    // right and 10 higher: i = 5 lands at (126, 144). They come before the bucket, which hides
    // what hangs below y = 160.
    for (int i = 0; i < 7; ++i)
        s.circle(108 + (i % 4) * 12 + (i / 4) * 6, 154 - (i / 4) * 10, 10, kCream);
    QPainterPath bucket;
    bucket.moveTo(98, 160);
    bucket.lineTo(154, 160);
    bucket.lineTo(146, 222);
    bucket.lineTo(106, 222);
    bucket.closeSubpath();
    s.shape(bucket, kCream);
    s.p.save();
    // The stripes are upright while the bucket's sides slope, so the clip trims them to its
    // outline. Without the restore after them the clip would also swallow the sparkles.
    s.p.setClipPath(bucket);
    for (int i = 0; i < 4; ++i)
        s.box(100 + i * 16, 156, 8, 70, 0, kBerry);
    s.p.restore();
    s.sparkle(228, 184, 10, kGold);
    s.sparkle(40, 170, 7, kCream);
}

void chooseDinner(Scene& s) {
    backdrop(s, kPeach);
    // A plate with a fork and knife, and a menu card ticked by the child.
    s.circle(128, 140, 62, kCream);
    s.circle(128, 140, 44, kCream.darker(108));
    s.circle(116, 132, 14, kLime);
    s.circle(140, 146, 12, kPeach);
    s.circle(122, 156, 9, kBerry);
    s.box(48, 92, 8, 100, 4, kSky);
    // Three prongs at x = 42, 49 and 56. They run down to y = 104, past the handle's top at 92, so
    // the pieces join without a gap.
    for (int i = 0; i < 3; ++i)
        s.box(42 + i * 7, 80, 4, 24, 2, kSky);
    s.box(200, 88, 9, 104, 4, kSky);
    s.box(200, 80, 12, 44, 6, kSky);
    // The card is tilted about its own centre. The tick comes after the restore, in scene
    // coordinates, and lies over the card's lower part.
    s.p.save();
    s.p.translate(250, 72);
    s.p.rotate(10);
    s.box(-30, -40, 60, 80, 8, kLavender);
    for (int i = 0; i < 3; ++i)
        s.box(-18, -24 + i * 18, 36, 5, 2, faded(kNight, 0.55));
    s.p.restore();
    QPainterPath tick;
    tick.moveTo(234, 114);
    tick.lineTo(246, 128);
    tick.lineTo(272, 96);
    s.stroke(tick, kLime, 7);
    s.sparkle(64, 48, 8, kGold);
}

void extraPlay(Scene& s) {
    backdrop(s, kLime);
    // A ball in mid-bounce and a clock with a "+" for the extra minutes.
    QPainterPath bounce;
    // The trail ends at (104, 170), inside the ball's radius, so the ball painted next hides its
    // end.
    bounce.moveTo(40, 200);
    bounce.quadTo(70, 90, 104, 170);
    s.stroke(bounce, faded(kCream, 0.35), 3);
    s.circle(112, 150, 40, kPeach);
    s.p.save();
    // Centre and radius repeat the ball's and have to follow it. The seams start and end slightly
    // outside the circle, for instance 41.2 units from the centre at (72, 140), and the clip cuts
    // them off at the rim.
    s.p.setClipPath(Scene::circleFor(112, 150, 40));
    s.stroke(
        [] {
            // The second moveTo starts a separate piece of the same path, so one stroke draws both
            // seams with no line between them.
            QPainterPath seams;
            seams.moveTo(72, 140);
            seams.cubicTo(100, 160, 124, 160, 152, 140);
            seams.moveTo(100, 110);
            seams.cubicTo(90, 140, 96, 170, 110, 190);
            return seams;
        }(),
        kCream, 4);
    s.p.restore();
    s.circle(206, 112, 46, kCream);
    s.circle(206, 112, 38, kDusk);
    // Twelve marks 30 degrees apart, starting at three o'clock. Every third one is larger, which
    // marks the quarters.
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6;
        s.circle(206 + std::cos(a) * 31, 112 + std::sin(a) * 31, k % 3 == 0 ? 2.6 : 1.4, kCream);
    }
    s.line({206, 112}, {206, 88}, kLime, 5);
    s.line({206, 112}, {224, 122}, kLime, 5);
    // The badge overlaps the clock's rim, their centres being about 61 apart against radii of 18
    // and 46, so it has to come after the clock.
    s.circle(250, 70, 18, kLime);
    s.line({250, 60}, {250, 80}, kNight, 5);
    s.line({240, 70}, {260, 70}, kNight, 5);
    s.sparkle(150, 56, 9, kGold);
}

void breakfastBed(Scene& s) {
    backdrop(s, kGold);
    // A pillow behind a breakfast tray: pancakes with syrup, a mug and a little flower.
    s.box(40, 70, 220, 70, 30, kLavender.lighter(115));
    s.box(56, 80, 110, 50, 24, kCream);
    QPainterPath tray;
    tray.moveTo(34, 170);
    tray.lineTo(266, 170);
    tray.lineTo(250, 200);
    tray.lineTo(50, 200);
    tray.closeSubpath();
    s.shape(tray, kPeach.darker(115));
    // The legs start 4 units above the tray's lower edge, which leaves no gap under it.
    s.box(60, 196, 10, 22, 3, kPeach.darker(140));
    s.box(230, 196, 10, 22, 3, kPeach.darker(140));
    // Stacked from the bottom up at y = 160, 149 and 138, each a little darker. Every cake is 18
    // high but only 11 above the last, so the later one overlaps it. Syrup and then butter follow,
    // in that order, to lie on top.
    for (int i = 0; i < 3; ++i)
        s.ellipse(112, 160 - i * 11, 40, 9, kGold.darker(110 + i * 4));
    QPainterPath syrup;
    syrup.moveTo(82, 136);
    syrup.cubicTo(100, 128, 126, 128, 142, 136);
    syrup.lineTo(140, 150);
    syrup.lineTo(132, 142);
    syrup.lineTo(94, 144);
    syrup.closeSubpath();
    s.shape(syrup, kPeach.darker(160));
    s.box(108, 122, 10, 8, 2, kCream);
    s.box(176, 128, 34, 40, 8, kSky);
    // A ring centred 2 units outside the mug's right edge. Its left part merges with the mug,
    // which has the same colour, and the rest shows as the handle.
    s.p.setPen(QPen(kSky, 6));
    s.p.setBrush(Qt::NoBrush);
    s.p.drawEllipse(QPointF(212, 148), 10, 10);
    QPainterPath steam;
    steam.moveTo(186, 120);
    steam.cubicTo(180, 108, 194, 102, 188, 90);
    steam.moveTo(200, 120);
    steam.cubicTo(194, 108, 208, 102, 202, 90);
    s.stroke(steam, faded(kCream, 0.6), 3);
    s.line({240, 168}, {240, 140}, kMint, 3);
    // Five petals at 72 degree steps. They cover the top of the stem, and the gold centre comes
    // last to cover where they meet.
    for (int k = 0; k < 5; ++k) {
        const double a = k * 2 * M_PI / 5;
        s.circle(240 + std::cos(a) * 7, 134 + std::sin(a) * 7, 5, kBerry);
    }
    s.circle(240, 134, 4, kGold);
}

void parentDuel(Scene& s) {
    backdrop(s, kBerry);
    // Two game controllers face to face across a lightning bolt.
    for (int side = 0; side < 2; ++side) {
        // The centres lie 66 units either side of the middle and the tilts are opposite. The pad
        // itself is not mirrored: both have the cross on the left and the buttons on the right.
        const double cx = side == 0 ? 84 : 216;
        const QColor body = side == 0 ? kSky : kPeach;
        // Saved and restored inside the loop; otherwise the second pad's move and turn would be
        // added to the first's.
        s.p.save();
        s.p.translate(cx, 128);
        s.p.rotate(side == 0 ? -12 : 12);
        QPainterPath pad;
        pad.addRoundedRect(QRectF(-52, -26, 104, 52), 24, 24);
        pad.addEllipse(QPointF(-36, 20), 20, 20);
        pad.addEllipse(QPointF(36, 20), 20, 20);
        // A path fills by the odd-even rule unless told otherwise, so the places where the grips
        // overlap the body would be holes. Simplifying first joins the three into one outline.
        s.shape(pad.simplified(), body);
        s.box(-38, -4, 24, 8, 3, kNight);
        s.box(-30, -12, 8, 24, 3, kNight);
        s.circle(26, -6, 6, kNight);
        s.circle(38, 6, 6, kNight);
        s.p.restore();
    }
    QPainterPath bolt;
    bolt.moveTo(160, 56);
    bolt.lineTo(134, 128);
    bolt.lineTo(154, 128);
    bolt.lineTo(138, 196);
    bolt.lineTo(172, 112);
    bolt.lineTo(150, 112);
    bolt.closeSubpath();
    s.shape(bolt, kGold);
    s.star(60, 54, 9, kLime);
    s.star(244, 60, 9, kLime);
    s.sparkle(150, 216, 8, kCream);
}

void mysteryOuting(Scene& s) {
    backdrop(s, kMint);
    // A winding road to the hills, a map pin with a question mark over where it leads.
    QPainterPath hills;
    // The hills are opaque, start no lower than y = 180 at the left and run to the bottom edge, so
    // they replace the backdrop's floor in this scene.
    hills.moveTo(0, 180);
    hills.cubicTo(60, 120, 110, 150, 150, 140);
    hills.cubicTo(200, 126, 250, 110, 300, 150);
    hills.lineTo(300, 246);
    hills.lineTo(0, 246);
    hills.closeSubpath();
    s.shape(hills, kMint.darker(170));
    QPainterPath road;
    road.moveTo(120, 246);
    road.cubicTo(200, 212, 80, 190, 168, 150);
    s.stroke(road, kCream.darker(120), 16);
    // The same path again, thin and dark, makes the centre line; it has to follow the wide stroke.
    s.stroke(road, kDusk, 2);
    QPainterPath pin;
    // Starts and ends at the tip, just above the road's far end at (168, 150), so the outline
    // closes by itself.
    pin.moveTo(168, 140);
    pin.cubicTo(140, 104, 128, 84, 128, 70);
    pin.cubicTo(128, 46, 146, 30, 168, 30);
    pin.cubicTo(190, 30, 208, 46, 208, 70);
    pin.cubicTo(208, 84, 196, 104, 168, 140);
    s.shape(pin, kPeach);
    s.circle(168, 68, 26, kCream);
    QPainterPath mark;
    // Only the hook is a stroke; the dot is a circle of its own whose lower edge, 93.6, just stays
    // on the cream disc that ends at 94.
    mark.moveTo(158, 60);
    mark.cubicTo(158, 46, 180, 46, 180, 60);
    mark.cubicTo(180, 70, 168, 70, 168, 80);
    s.stroke(mark, kNight, 6);
    s.circle(168, 90, 3.6, kNight);
    // The crescent is what a dusk circle, moved 8 right and 6 up, leaves of the cream one, so the
    // order of the two matters.
    s.circle(60, 70, 18, kCream);
    s.circle(68, 64, 16, kDusk);
    s.sparkle(244, 56, 9, kLime);
    s.sparkle(92, 110, 6, kGold);
}

void creativeHour(Scene& s) {
    backdrop(s, kLavender);
    // A painter's palette with its paint spots, a brush across it and a few splashes.
    QPainterPath palette;
    palette.moveTo(150, 60);
    palette.cubicTo(222, 60, 258, 110, 240, 152);
    palette.cubicTo(226, 186, 184, 164, 170, 186);
    palette.cubicTo(156, 210, 110, 212, 80, 186);
    palette.cubicTo(40, 152, 66, 60, 150, 60);
    QPainterPath thumb;
    thumb.addEllipse(QPointF(176, 156), 12, 10);
    // The thumb hole is cut out of the shape, not painted on, so the backdrop is seen through it.
    s.shape(palette.subtracted(thumb), kCream);
    const QColor paints[] = {kBerry, kGold, kLime, kSky, kLavender.darker(130)};
    const QPointF spots[] = {{106, 100}, {146, 86}, {190, 98}, {212, 128}, {100, 150}};
    // paints and spots are matched by index, so a new colour needs an entry in both arrays and a
    // higher bound here.
    for (int i = 0; i < 5; ++i)
        s.circle(spots[i].x(), spots[i].y(), 14, paints[i]);
    s.line({70, 226}, {196, 118}, kPeach.darker(130), 8);
    s.p.save();
    s.p.translate(202, 112);
    s.p.rotate(-40);
    s.ellipse(0, 0, 8, 16, kBerry);
    s.p.restore();
    s.box(180, 124, 14, 10, 2, kSky.lighter(110));
    s.circle(46, 70, 7, kSky);
    s.circle(260, 196, 9, kLime);
    s.circle(248, 66, 5, kGold);
    s.sparkle(268, 100, 8, kCream);
}

void extraStory(Scene& s) {
    backdrop(s, kSky);
    // An open book under a crescent moon, its pages fanning out into stars.
    s.circle(226, 62, 28, kGold);
    // Covers most of the gold disc to leave a crescent. The flat colour lies between kNight and
    // kDusk in each channel, to pass for the sky around it.
    s.circle(240, 54, 26, QColor(0x17, 0x1C, 0x31));
    QPainterPath left;
    // The two pages mirror each other about x = 150 and share the spine edge from y = 118 to 208;
    // a change to one has to be repeated in the other.
    left.moveTo(150, 118);
    left.cubicTo(120, 104, 80, 104, 48, 116);
    left.lineTo(48, 206);
    left.cubicTo(80, 194, 120, 194, 150, 208);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(150, 118);
    right.cubicTo(180, 104, 220, 104, 252, 116);
    right.lineTo(252, 206);
    right.cubicTo(220, 194, 180, 194, 150, 208);
    right.closeSubpath();
    // The cover is painted before the pages, so only its edge shows around and below them.
    s.box(40, 196, 220, 18, 8, kLavender.darker(140));
    s.shape(left, kCream);
    s.shape(right, kCream.darker(106));
    for (int i = 0; i < 4; ++i) {
        // The .0 is needed: i * 16 is an int, and braces do not allow a computed int to narrow to
        // the double a QPointF takes.
        s.line({64, 134.0 + i * 16}, {132, 130.0 + i * 16}, faded(kNight, 0.3), 3);
        s.line({168, 130.0 + i * 16}, {236, 134.0 + i * 16}, faded(kNight, 0.3), 3);
    }
    s.line({150, 120}, {150, 206}, faded(kNight, 0.25), 2);
    s.star(108, 70, 10, kGold);
    s.star(150, 44, 7, kLime);
    s.star(184, 84, 8, kCream);
    s.sparkle(70, 40, 7, kSky);
    s.circle(130, 92, 2.4, kCream);
    s.circle(168, 66, 2.4, kCream);
}

} // namespace

bool drawTeamRewardScenes(const QDir& assets) {
    // Each row gives a file's base name and the function that paints it, so "iou" becomes iou.jpg.
    // A new scene needs its function and a row here.
    const struct {
        const char* name;
        void (*draw)(Scene&);
    } scenes[] = {
        {"skip_chore", skipChore},       {"iou", iou},
        {"movie_night", movieNight},     {"choose_dinner", chooseDinner},
        {"extra_play", extraPlay},       {"breakfast_bed", breakfastBed},
        {"parent_duel", parentDuel},     {"mystery_outing", mysteryOuting},
        {"creative_hour", creativeHour}, {"extra_story", extraStory},
    };
    const QString folder = assets.filePath(QStringLiteral("images/family/team_rewards"));
    // Makes missing parent folders too and is content when the folder exists. If it cannot be
    // made, the saves below fail and report it.
    QDir().mkpath(folder);
    bool ok = true;
    for (const auto& scene : scenes) {
        // No alpha channel is needed, as JPEG stores none. A new QImage holds undefined pixels,
        // hence the fill before painting.
        QImage image(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
        image.fill(kNight);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kSceneScale, kSceneScale);
        Scene s{p};
        scene.draw(s);
        // Painting is finished before the image is saved; s still refers to the painter and is not
        // used after this.
        p.end();
        const QString path = QDir(folder).filePath(QString::fromLatin1(scene.name) + ".jpg");
        // A failed write is reported and remembered, but the remaining scenes are still tried, so
        // the result is true only if all were written. 88 is the quality on a scale up to 100.
        if (!image.save(path, "JPG", 88)) {
            QTextStream(stderr) << "could not write " << path << '\n';
            ok = false;
        }
    }
    return ok;
}
