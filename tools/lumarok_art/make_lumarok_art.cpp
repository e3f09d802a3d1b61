// Draws the pictures of the built-in discovery catalogue and the rewards guide's backdrop.
// Usage: tessaly_lumarok_art ASSET_FOLDER (the folder that holds "images/").
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtMath>
#include <cmath>

namespace {

// The side, in pixels, of each item picture. The item drawing functions below use fixed
// coordinates for a 128 by 128 square, so changing this number alone would crop the pictures or
// leave them a margin, not scale them.
constexpr int kSize = 128;
const QColor kGold(0xFF, 0xD7, 0x82);
const QColor kNavy(0x10, 0x1A, 0x34);

// Walks points * 2 corners round the centre, alternating between the outer and the inner radius.
// As y grows downwards, the start angle of minus a quarter turn puts the first tip straight above
// the centre. With 5 points there are 10 corners, 36 degrees apart.
QPainterPath starPath(QPointF c, double outer, double inner, int points) {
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

// Draws a world about (64, 64) with radius 40. Each further spot lies 13 to the right and shrinks:
// three spots sit at (48, 56), (61, 74) and (74, 56), the last with radii 4 and 3.6. The radii
// reach zero or below from the seventh spot on, so the count has to stay small.
void planet(QPainter& p, QColor base, bool ring, int spots) {
    QRadialGradient g(QPointF(48, 44), 60);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(64, 64), 40, 40);
    p.setBrush(QColor(255, 255, 255, 50));
    for (int i = 0; i < spots; ++i)
        p.drawEllipse(QPointF(48 + 13 * i, 56 + (i % 2) * 18), 6 - i, 5 - i * 0.7);
    if (ring) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kGold, 5));
        p.drawEllipse(QPointF(64, 66), 58, 16);
        // The ring passes in front of the lower half only.
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // Qt counts these angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // the chord spans 20 to 160 degrees, across the top. The rectangle is the planet's own
        // circle and the brush its own gradient, so the repainted cap joins the rest without a
        // seam; change them together.
        p.drawChord(QRectF(24, 24, 80, 80), 20 * 16, 140 * 16);
    }
}

// The antenna is drawn first because its stalk runs to y 42 while the body begins at y 38: the
// body then covers the joint.
void creature(QPainter& p, QColor body, QColor accent) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(64, 24), 7, 7);
    p.setPen(QPen(accent, 4));
    p.drawLine(QPointF(64, 30), QPointF(64, 42));
    p.setPen(Qt::NoPen);
    QRadialGradient g(QPointF(54, 60), 56);
    g.setColorAt(0, body.lighter(140));
    g.setColorAt(1, body.darker(130));
    p.setBrush(g);
    p.drawEllipse(QPointF(64, 74), 40, 36);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 68), 10, 11);
    p.drawEllipse(QPointF(78, 68), 10, 11);
    p.setBrush(kNavy);
    // Each pupil sits 2 right of and 2 below its eye's centre, which turns the gaze the same way
    // in both eyes.
    p.drawEllipse(QPointF(52, 70), 5, 6);
    p.drawEllipse(QPointF(80, 70), 5, 6);
    p.setPen(QPen(kNavy, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // From 200 to 340 degrees is the lower part of the ellipse, which makes the mouth a smile.
    p.drawArc(QRectF(52, 78, 24, 14), 200 * 16, 140 * 16);
}

// A whole key's shaft runs from x 58 to 110 and carries two teeth; a fragment's stops at x 88 and
// has none.
void key(QPainter& p, QColor colour, bool fragment) {
    p.setPen(QPen(colour.darker(140), 3));
    p.setBrush(colour);
    QPainterPath path;
    path.addEllipse(QPointF(40, 64), 22, 22);
    path.addRect(QRectF(58, 58, fragment ? 30 : 52, 12));
    if (!fragment) {
        path.addRect(QRectF(96, 70, 8, 16));
        path.addRect(QRectF(82, 70, 8, 12));
    }
    p.drawPath(path.simplified());
    p.setBrush(kNavy);
    // The hole is painted navy, not cut out, so it stays navy whatever the picture is shown on.
    p.drawEllipse(QPointF(40, 64), 8, 8);
    if (fragment) {
        p.setPen(QPen(Qt::white, 2));
        // The white zigzag follows the broken end, swinging between x 84 and 90 round the shaft's
        // edge at 88.
        p.drawPolyline(
            QPolygonF{QPointF(88, 56), QPointF(84, 61), QPointF(90, 65), QPointF(85, 72)});
    }
}

// Works from back to front: the two ribbons start at y 70, and the disc, which reaches down to y
// 92, covers their upper ends. The star's outer radius of 26 keeps it inside the disc's 38.
void badge(QPainter& p, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x5A, 0x6A));
    p.drawPolygon(QPolygonF{QPointF(44, 70), QPointF(34, 118), QPointF(52, 108), QPointF(60, 120),
                            QPointF(64, 76)});
    p.setBrush(QColor(0x5A, 0x7C, 0xE0));
    p.drawPolygon(QPolygonF{QPointF(84, 70), QPointF(94, 118), QPointF(76, 108), QPointF(68, 120),
                            QPointF(64, 76)});
    p.setBrush(colour);
    p.drawEllipse(QPointF(64, 54), 38, 38);
    p.setBrush(kGold);
    p.drawPath(starPath(QPointF(64, 54), 26, 11, 5));
}

// The head is drawn after the torso and overlaps it from y 70 to 84, so no gap shows at the neck.
void skin(QPainter& p, QColor colour) {
    p.setPen(QPen(colour.darker(150), 3));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(30, 70, 68, 46), 18, 18);
    p.setBrush(colour.lighter(130));
    p.drawEllipse(QPointF(64, 52), 34, 32);
    p.setBrush(QColor(0x8E, 0xE6, 0xF3));
    p.drawRoundedRect(QRectF(42, 40, 44, 24), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawEllipse(QPointF(52, 46), 6, 4);
}

// Style 0 is the spark and 1 the shell; any other number gives the map.
void collectible(QPainter& p, QColor colour, int style) {
    p.setPen(QPen(colour.darker(150), 3));
    if (style == 0) { // a glowing spark
        QRadialGradient g(QPointF(64, 64), 50);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.4, colour);
        // Fading to full transparency at the rim lets the glow end without an edge, which is also
        // why the outline pen is switched off for this style.
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(64, 64), 50, 50);
        p.setBrush(Qt::white);
        p.drawPath(starPath(QPointF(64, 64), 26, 6, 4));
    } else if (style == 1) { // a spiral shell
        p.setBrush(colour);
        p.drawEllipse(QPointF(64, 66), 40, 34);
        p.setBrush(Qt::NoBrush);
        QPainterPath spiral;
        // The angle ends at 60 * 0.28 = 16.8 radians, a little over two and a half turns, while
        // the radius grows from 2 to 32. Flattened by 0.85 the spiral reaches about 27 up and
        // down, within the shell's 40 by 34.
        for (int i = 0; i <= 60; ++i) {
            const double a = i * 0.28;
            const double r = 2 + i * 0.5;
            const QPointF pt(64 + std::cos(a) * r, 66 + std::sin(a) * r * 0.85);
            i == 0 ? spiral.moveTo(pt) : spiral.lineTo(pt);
        }
        p.drawPath(spiral);
    } else { // a folded map with a route
        p.setBrush(colour);
        p.drawPolygon(QPolygonF{QPointF(20, 34), QPointF(50, 26), QPointF(78, 34), QPointF(108, 26),
                                QPointF(108, 98), QPointF(78, 106), QPointF(50, 98),
                                QPointF(20, 106)});
        p.setPen(QPen(kNavy, 3, Qt::DashLine));
        p.drawPolyline(
            QPolygonF{QPointF(30, 90), QPointF(48, 60), QPointF(70, 76), QPointF(96, 44)});
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawPath(starPath(QPointF(96, 44), 9, 4, 5));
    }
}

// A failure is only reported: the caller is not told, so the run goes on to the next picture and
// the exit code does not change. PNG keeps the pixels exactly at any quality; a low number asks Qt
// for stronger compression.
void save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG", 9))
        QTextStream(stderr) << "could not write " << path << '\n';
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    return image;
}

// The guide's backdrop: a night garden of round plants under a starry sky.
QImage spaceGarden() {
    QImage image = canvas(480, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(0x10, 0x1A, 0x34));
    sky.setColorAt(1, QColor(0x39, 0x4A, 0x8C));
    p.fillRect(image.rect(), sky);
    // The fixed seed makes the program draw the same stars on each run.
    QRandomGenerator random(7);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor(255, 255, 255, 90 + random.bounded(150)));
        p.drawEllipse(QPointF(random.bounded(480), random.bounded(150)), 1.2, 1.2);
    }
    p.setBrush(QColor(0x2A, 0x6B, 0x5E));
    // Only the top of this huge ellipse is in the picture: it peaks at y 200 in the middle and
    // falls to about y 240, the bottom edge, at both sides, which makes a low hill.
    p.drawEllipse(QPointF(240, 420), 420, 220);
    const QColor leaves[] = {QColor(0x5E, 0xE6, 0xB5), QColor(0x8E, 0xE6, 0xF3),
                             QColor(0xC4, 0xB0, 0xFF), kGold};
    // Height repeats every 3 plants, colour every 4 and size every 2, so the combination would
    // recur only after 12 and no two of these nine match. Plant 5, for example, stands at x 290
    // with its top at 178, the second colour and radius 12.
    for (int i = 0; i < 9; ++i) {
        const double x = 30 + i * 52;
        const double top = 150 + (i % 3) * 14;
        p.setPen(QPen(QColor(0x1E, 0x4D, 0x44), 4));
        p.drawLine(QPointF(x, 240), QPointF(x, top));
        p.setPen(Qt::NoPen);
        p.setBrush(leaves[i % 4]);
        p.drawEllipse(QPointF(x, top), 16 - (i % 2) * 4, 16 - (i % 2) * 4);
    }
    return image;
}

// The game tiles of the child's library: a wide sky in the category's accent with its motif
// (0 book, 1 cards, 2 numbers, 3 radar, 4 puzzle) and a planet; the twelve games of the
// second set get a rocket beside it.
const QColor kTileAccents[] = {QColor(0x9B, 0xDC, 0xFF), QColor(0xB6, 0xA0, 0xFF),
                               QColor(0xFF, 0xBD, 0x9A), QColor(0xD4, 0xF7, 0x87),
                               QColor(0x8D, 0xE3, 0xD0)};

// Draws round c in the accent colour, with the same accent at low opacity as the fill. Numbers
// other than 0 to 3 fall through to the puzzle piece.
void tileMotif(QPainter& p, int motif, QColor accent, QPointF c) {
    p.setPen(QPen(accent, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 40));
    switch (motif) {
    case 0: {
        QPainterPath left, right;
        left.moveTo(c + QPointF(0, -70));
        left.cubicTo(c + QPointF(-40, -95), c + QPointF(-90, -90), c + QPointF(-120, -80));
        left.lineTo(c + QPointF(-120, 80));
        left.cubicTo(c + QPointF(-90, 70), c + QPointF(-40, 72), c + QPointF(0, 95));
        left.closeSubpath();
        right = left;
        p.drawPath(left);
        p.save();
        // The transforms apply to a point in reverse order: move c to the origin, flip x, move
        // back. With c at x 300, a page corner at 180 lands on 420. The save and restore around
        // them keep the flip from reaching later drawing.
        p.translate(c);
        p.scale(-1, 1);
        p.translate(-c);
        p.drawPath(right);
        p.restore();
        break;
    }
    case 1:
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawRoundedRect(QRectF(c.x() - 110 + i * 120, c.y() - 110 + j * 120, 100, 100),
                                  18, 18);
        break;
    case 2: {
        // Text takes its colour from the pen, not the brush. The family and the point size are
        // resolved on the machine that runs this, so the glyphs can differ between machines.
        QFont f(QStringLiteral("Sans"), 110, QFont::Black);
        p.setFont(f);
        p.drawText(QRectF(c.x() - 160, c.y() - 100, 320, 200), Qt::AlignCenter,
                   QStringLiteral("3+4"));
        break;
    }
    case 3:
        p.drawEllipse(c, 120, 120);
        p.drawEllipse(c, 70, 70);
        // The sweep is about 120 long, so it ends on the outer circle.
        p.drawLine(c, c + QPointF(90, -80));
        p.setBrush(accent);
        p.drawEllipse(c + QPointF(40, 50), 14, 14);
        break;
    default: {
        QPainterPath piece;
        piece.moveTo(c + QPointF(-110, -60));
        piece.lineTo(c + QPointF(-30, -60));
        // A negative sweep runs clockwise, so this half circle goes from its left end over the top
        // and forms a knob upwards. arcTo first draws a line from the current point to the arc's
        // start, here 20 up, which gives the knob its neck. The second arc bulges to the right in
        // the same way.
        piece.arcTo(QRectF(c.x() - 30, c.y() - 110, 60, 60), 180, -180);
        piece.lineTo(c + QPointF(110, -60));
        piece.lineTo(c + QPointF(110, 10));
        piece.arcTo(QRectF(c.x() + 80, c.y() + 10, 60, 60), 90, -180);
        piece.lineTo(c + QPointF(110, 110));
        piece.lineTo(c + QPointF(-110, 110));
        piece.closeSubpath();
        p.drawPath(piece);
        break;
    }
    }
}

// The hull reaches from 80 above c to 60 below it, its left curve mirroring the right one.
void tileRocket(QPainter& p, QPointF c) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xF1, 0xFF));
    QPainterPath body;
    body.moveTo(c + QPointF(0, -80));
    body.cubicTo(c + QPointF(36, -40), c + QPointF(34, 30), c + QPointF(22, 60));
    body.lineTo(c + QPointF(-22, 60));
    body.cubicTo(c + QPointF(-34, 30), c + QPointF(-36, -40), c + QPointF(0, -80));
    p.drawPath(body);
    p.setBrush(QColor(0x39, 0x4A, 0x8C));
    p.drawEllipse(c + QPointF(0, -20), 12, 12);
    p.setBrush(QColor(0xFF, 0x8A, 0x5C));
    QPainterPath flame;
    flame.moveTo(c + QPointF(-14, 60));
    // A quadratic curve does not reach its control point: the flame's tip is at 85 below c, not
    // 110.
    flame.quadTo(c + QPointF(0, 110), c + QPointF(14, 60));
    flame.closeSubpath();
    p.drawPath(flame);
}

// The motif must be 0 to 4, because it indexes kTileAccents directly; a new motif needs an accent
// there as well as a case in tileMotif.
QImage gameTile(const QString& id, int motif, bool second) {
    // The format has no transparency, as JPEG stores none. The pixels start uninitialised, and the
    // sky has to fill the whole rectangle before the rest is drawn.
    QImage image(768, 512, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = kTileAccents[motif];
    QLinearGradient sky(0, 0, 768, 512);
    sky.setColorAt(0, accent.darker(260));
    sky.setColorAt(0.55, kNavy);
    sky.setColorAt(1, QColor(0x0B, 0x10, 0x24));
    p.fillRect(image.rect(), sky);
    // Seeding from the id gives each game its own sky and the same one when it is drawn again. Qt
    // does not promise equal hashes across its versions, so an upgrade may move the stars.
    QRandomGenerator random(quint32(qHash(id)));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        p.setBrush(QColor(255, 255, 255, 70 + random.bounded(170)));
        // Dividing by 10.0 keeps the fraction: the radii run from 0.8 to 2.5 in steps of 0.1.
        const double r = 0.8 + random.bounded(18) / 10.0;
        p.drawEllipse(QPointF(random.bounded(768), random.bounded(512)), r, r);
    }
    QRadialGradient glow(QPointF(600, 420), 260);
    glow.setColorAt(0, accent.lighter(120));
    glow.setColorAt(1, accent.darker(300));
    p.setBrush(glow);
    // The planet runs past the right and bottom edges on purpose of scale: its centre is at (640,
    // 470) and its radius 200. The glow's centre lies up and to the left, which puts the light on
    // the visible side.
    p.drawEllipse(QPointF(640, 470), 200, 200);
    // Alone, the motif is centred at x 384, half the width; with a rocket at 560 it moves left to
    // 300 so that the two do not overlap.
    tileMotif(p, motif, accent, QPointF(second ? 300 : 384, 250));
    if (second)
        tileRocket(p, QPointF(560, 220));
    p.end();
    return image;
}

// The id is both the file's base name and the seed of its stars, and second chooses the rocket,
// the motif's place and the "_v2" suffix. Two rows with the same id and the same second would
// write the same file.
struct GameTileRow {
    const char* id;
    int motif;
    bool second;
};
const GameTileRow kGameTiles[] = {
    {"word_rocket", 0, true},
    {"hangman", 0, true},
    {"spelling_bee", 0, true},
    {"memory_match", 1, true},
    {"cargo_recall", 1, true},
    {"space_radar", 3, true},
    {"meteor_maths", 2, true},
    {"alien_riddles", 4, true},
    {"colour_clash", 3, true},
    {"quick_reading_check", 0, false},
    {"mission_supplies", 2, true},
    {"space_scan", 3, true},
    {"echo_mission", 4, false},
    {"story_detective", 0, true},
    {"sight_word_dash", 0, false},
    {"sentence_builder", 0, false},
    {"word_builder", 0, false},
    {"alien_sequence", 1, false},
    {"asteroid_watch", 3, false},
    {"planet_numbers", 2, false},
    {"space_shop", 2, false},
    {"fuel_calculator", 2, false},
    {"code_breaker", 4, false},
    {"quick_match", 3, false},
    {"hidden_alien", 4, false},
    {"laser_tracking", 4, false},
    {"sound_match", 4, false},
    {"alien_orders", 4, false},
    {"full_reading_profile", 0, false},
    {"attention_profile", 3, false},
    {"maths_profile", 2, false},
    {"memory_check", 1, false},
    {"processing_profile", 3, false},
    {"language_profile", 0, false},
    {"visual_profile", 4, false},
    {"auditory_profile", 4, false},
    {"school_readiness_profile", 0, false},
};

} // namespace

int main(int argc, char** argv) {
    // Drawing text with QPainter needs a running QGuiApplication, and the number motif does so.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: tessaly_lumarok_art ASSET_FOLDER\n";
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    // The results of mkpath are not looked at; a folder that cannot be made shows up as a failed
    // save.
    QDir().mkpath(assets.filePath(QStringLiteral("images/lumarok")));
    QDir().mkpath(assets.filePath(QStringLiteral("images/arcade")));
    struct Art {
        const char* name;
        // A plain function pointer, so the lambdas below must capture nothing. They share this
        // signature and leave out the name of the number where they ignore it.
        void (*draw)(QPainter&, QColor, int);
        QColor colour;
        int variant;
    };
    // An odd variant has a ring, and the remainder by 3 sets one to three spots: 5 gives a ring
    // and three spots, 4 no ring and two.
    const auto world = [](QPainter& p, QColor c, int v) { planet(p, c, v % 2 == 1, 1 + v % 3); };
    const auto crew = [](QPainter& p, QColor c, int) { creature(p, c, kGold); };
    const auto wholeKey = [](QPainter& p, QColor c, int) { key(p, c, false); };
    const auto fragment = [](QPainter& p, QColor c, int) { key(p, c, true); };
    const auto medal = [](QPainter& p, QColor c, int) { badge(p, c); };
    const auto suit = [](QPainter& p, QColor c, int) { skin(p, c); };
    const auto treasure = [](QPainter& p, QColor c, int v) { collectible(p, c, v); };
    const Art pictures[] = {
        {"first_light", treasure, kGold, 0},
        {"world_language", world, QColor(0x5A, 0x7C, 0xE0), 1},
        {"world_maths", world, QColor(0xE0, 0x9A, 0x3A), 2},
        {"world_visual", world, QColor(0xC4, 0x6A, 0xE0), 3},
        {"world_auditory", world, QColor(0x3A, 0xC0, 0xC8), 4},
        {"world_memory", world, QColor(0x3A, 0xB0, 0x7A), 5},
        {"world_attention", world, QColor(0xE0, 0x5A, 0x6A), 0},
        {"world_reasoning", world, QColor(0x8D, 0x87, 0xBD), 1},
        {"crew_rud", crew, QColor(0xE0, 0x9A, 0x3A), 0},
        {"crew_lumi", crew, QColor(0x8E, 0xE6, 0xF3), 0},
        {"crew_duvorur", crew, QColor(0x8D, 0x87, 0xBD), 0},
        {"crew_reze", crew, QColor(0x5E, 0xE6, 0xB5), 0},
        {"memory_fragment_one", fragment, QColor(0xC8, 0xCE, 0xE0), 0},
        {"memory_fragment_two", fragment, QColor(0xB0, 0xE0, 0xD0), 0},
        {"memory_key", wholeKey, kGold, 0},
        {"reasoning_key", wholeKey, QColor(0xC4, 0xB0, 0xFF), 0},
        {"badge_star_reader", medal, QColor(0x39, 0x4A, 0x8C), 0},
        {"badge_word_wizard", medal, QColor(0x2A, 0x6B, 0x5E), 0},
        {"badge_lumarok_legend", medal, QColor(0x6A, 0x2A, 0x6B), 0},
        {"skin_comet_trail", suit, QColor(0xE0, 0x9A, 0x3A), 0},
        {"skin_nebula_suit", suit, QColor(0xC4, 0x6A, 0xE0), 0},
        {"moon_shell", treasure, QColor(0xF3, 0xC8, 0xE6), 1},
        {"star_map", treasure, QColor(0xF0, 0xE0, 0xB8), 2},
    };
    for (const Art& art : pictures) {
        QImage image = canvas(kSize, kSize);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        art.draw(p, art.colour, art.variant);
        // Painting has to be finished before the image is written.
        p.end();
        save(image, assets.filePath(QStringLiteral("images/lumarok/%1.png").arg(art.name)));
    }
    save(spaceGarden(), assets.filePath(QStringLiteral("images/arcade/space_garden.png")));
    QDir().mkpath(assets.filePath(QStringLiteral("images/arcade/game_tiles")));
    for (const GameTileRow& tile : kGameTiles) {
        const QString id = QString::fromLatin1(tile.id);
        const QString name =
            id + (tile.second ? QStringLiteral("_v2.jpg") : QStringLiteral(".jpg"));
        const QString path = assets.filePath(QStringLiteral("images/arcade/game_tiles/") + name);
        // Unlike the pictures above, the first tile that cannot be written ends the run with exit
        // code 1; the files already written stay.
        if (!gameTile(id, tile.motif, tile.second).save(path, "JPG", 82)) {
            QTextStream(stderr) << "could not write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
