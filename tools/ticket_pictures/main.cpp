// Draws the ticket activity's pictures from nothing but shapes: one letter card and one picture
// per letter of GROUPS.CKT, and the farm-train background (1536 x 1024, the chimney's top at
// (1030, 458)). A picture shows a thing whose English and Afrikaans names both begin with its
// letter; a letter without such a thing gets a plain figure of its own.
// Usage: make_ticket_pictures OUTPUT_FOLDER   (the checkout's assets/ticket)
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <map>

namespace {

// Paints every picture in memory with QPainter and saves it as a PNG below the given folder. main
// reduces GROUPS.CKT to its distinct letters, and for each one letterCard makes the card while
// picture looks up a drawing function in the table returned by pictures. Those functions share one
// convention: they get a painter on a transparent square and use fixed coordinates for a side of
// 320, so changing kSide alone would not scale them. Shapes are laid down from back to front, and
// a brush or pen stays in force until it is replaced.
constexpr int kSide = 320;
const QColor kInk(0x2B, 0x2B, 0x3A);

QPen ink(double width = 8) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Sets the pen and the brush together, so a picture that starts with it does not depend on the
// painter's earlier state. Later setBrush calls change the fill and keep this outline.
void shape(QPainter& p, const QColor& fill, double width = 8) {
    p.setPen(ink(width));
    p.setBrush(fill);
}

// Makes two corners per point, alternating between the radii and beginning straight up. With 5
// points that is 10 corners, 36 degrees apart.
QPainterPath star(QPointF c, double outer, double inner, int points) {
    QPainterPath path;
    for (int k = 0; k < points * 2; ++k) {
        const double r = k % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + k * M_PI / points;
        const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
        k == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// apple / appel
void apple(QPainter& p) {
    shape(p, QColor(0xE5, 0x39, 0x35));
    QPainterPath body;
    body.moveTo(160, 100);
    body.cubicTo(90, 60, 40, 130, 60, 200);
    body.cubicTo(80, 270, 130, 290, 160, 270);
    // The right half mirrors the left about x = 160: control point 40 becomes 280 and 60 becomes
    // 260. Change both halves together to keep the apple even.
    body.cubicTo(190, 290, 240, 270, 260, 200);
    body.cubicTo(280, 130, 230, 60, 160, 100);
    p.drawPath(body);
    p.setBrush(QColor(0x43, 0xA0, 0x47));
    p.drawEllipse(QRectF(168, 48, 56, 28));
    p.drawLine(QPointF(160, 100), QPointF(156, 56));
}

// ball / bal
void ball(QPainter& p) {
    shape(p, QColor(0x1E, 0x88, 0xE5));
    p.drawEllipse(QPointF(160, 165), 110, 110);
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so this runs
    // from 30 to 150 degrees.
    p.drawArc(QRectF(50, 55, 220, 220), 30 * 16, 120 * 16);
    p.drawArc(QRectF(50, 55, 220, 220), 210 * 16, 120 * 16);
    p.drawLine(QPointF(160, 55), QPointF(160, 275));
}

// door / deur
void door(QPainter& p) {
    shape(p, QColor(0x8D, 0x5A, 0x3B));
    p.drawRoundedRect(QRectF(90, 40, 140, 250), 12, 12);
    p.setBrush(QColor(0xA9, 0x74, 0x50));
    p.drawRect(QRectF(112, 66, 96, 80));
    p.drawRect(QRectF(112, 170, 96, 92));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawEllipse(QPointF(205, 168), 9, 9);
}

// egg / eier
void egg(QPainter& p) {
    shape(p, QColor(0xFF, 0xF3, 0xE0));
    QPainterPath e;
    e.moveTo(160, 40);
    e.cubicTo(240, 40, 270, 180, 250, 220);
    e.cubicTo(230, 280, 90, 280, 70, 220);
    e.cubicTo(50, 180, 80, 40, 160, 40);
    p.drawPath(e);
}

// gift / geskenk
void gift(QPainter& p) {
    shape(p, QColor(0x8E, 0x24, 0xAA));
    p.drawRect(QRectF(60, 120, 200, 160));
    p.setBrush(QColor(0xAB, 0x47, 0xBC));
    p.drawRect(QRectF(48, 90, 224, 40));
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    // The ribbon spans 90 to 280, over lid and box alike, and so has to follow both.
    p.drawRect(QRectF(145, 90, 30, 190));
    p.drawEllipse(QRectF(100, 50, 60, 42));
    p.drawEllipse(QRectF(160, 50, 60, 42));
}

// house / huis
void house(QPainter& p) {
    shape(p, QColor(0xFF, 0xCC, 0x80));
    p.drawRect(QRectF(70, 140, 180, 140));
    p.setBrush(QColor(0xD8, 0x43, 0x15));
    // The eaves reach 20 beyond the walls on each side, and the roof's base at 150 hides the top
    // edge of the walls at 140.
    QPolygonF roof{{50, 150}, {160, 50}, {270, 150}};
    p.drawPolygon(roof);
    p.setBrush(QColor(0x6D, 0x4C, 0x41));
    p.drawRect(QRectF(135, 200, 50, 80));
    p.setBrush(QColor(0x81, 0xD4, 0xFA));
    p.drawRect(QRectF(88, 170, 36, 36));
    p.drawRect(QRectF(196, 170, 36, 36));
}

// igloo / iglo
void igloo(QPainter& p) {
    shape(p, QColor(0xE3, 0xF2, 0xFD));
    QPainterPath dome;
    dome.moveTo(40, 260);
    // Unlike drawArc, arcTo takes whole degrees. The rectangle's centre is at y = 260, so the arc
    // starts at (40, 260), exactly where the path was moved to, and the sweep of -180 goes over
    // the top to (280, 260).
    dome.arcTo(QRectF(40, 80, 240, 360), 180, -180);
    dome.closeSubpath();
    p.drawPath(dome);
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    QPainterPath entry;
    entry.moveTo(125, 260);
    entry.arcTo(QRectF(125, 190, 70, 140), 180, -180);
    entry.closeSubpath();
    p.drawPath(entry);
    p.setBrush(Qt::NoBrush);
    p.setPen(ink(4));
    p.drawLine(QPointF(60, 200), QPointF(260, 200));
    p.drawLine(QPointF(85, 140), QPointF(235, 140));
}

// jacket / jas
void jacket(QPainter& p) {
    shape(p, QColor(0x00, 0x89, 0x7B));
    // Body and sleeves are a single polygon, so no outline runs across the shoulders.
    QPolygonF body{{110, 60},  {210, 60}, {270, 110}, {250, 170}, {225, 150},
                   {225, 285}, {95, 285}, {95, 150},  {70, 170},  {50, 110}};
    p.drawPolygon(body);
    p.drawLine(QPointF(160, 90), QPointF(160, 285));
    p.setBrush(QColor(0xFF, 0xEB, 0x3B));
    for (int y : {130, 180, 230})
        p.drawEllipse(QPointF(175, y), 7, 7);
}

// kettle / ketel
void kettle(QPainter& p) {
    shape(p, QColor(0xB0, 0xBE, 0xC5));
    p.drawRoundedRect(QRectF(80, 110, 160, 160), 50, 50);
    QPolygonF spout{{230, 170}, {290, 120}, {300, 135}, {240, 215}};
    p.drawPolygon(spout);
    p.setBrush(Qt::NoBrush);
    // Half a turn starting at three o'clock gives the upper half of the ellipse, which serves as
    // the handle.
    p.drawArc(QRectF(100, 50, 120, 110), 0, 180 * 16);
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    p.drawEllipse(QPointF(160, 108), 14, 10);
}

// lamp / lamp
void lamp(QPainter& p) {
    shape(p, QColor(0xFF, 0xD5, 0x4F));
    QPolygonF shade{{110, 50}, {210, 50}, {250, 150}, {70, 150}};
    p.drawPolygon(shade);
    p.setBrush(QColor(0x79, 0x55, 0x48));
    p.drawRect(QRectF(150, 150, 20, 110));
    p.drawRoundedRect(QRectF(95, 255, 130, 28), 10, 10);
}

// moon / maan
void moon(QPainter& p) {
    shape(p, QColor(0xFF, 0xF1, 0x76));
    QPainterPath full;
    full.addEllipse(QPointF(160, 160), 115, 115);
    QPainterPath bite;
    bite.addEllipse(QPointF(215, 125), 100, 100);
    // Subtracting the bite leaves real transparency there, and the outline follows the crescent.
    // Painting a second circle on top would show as a disc.
    p.drawPath(full.subtracted(bite));
}

// nest / nes
void nest(QPainter& p) {
    shape(p, QColor(0xE3, 0xF2, 0xFD));
    for (double x : {120.0, 160.0, 200.0})
        p.drawEllipse(QPointF(x, 160), 30, 40);
    // The bowl is drawn after the eggs. They reach from 120 to 200 and the bowl begins at 170, so
    // it hides their lower parts and they seem to sit in it.
    shape(p, QColor(0x8D, 0x6E, 0x63));
    QPainterPath bowl;
    bowl.moveTo(40, 170);
    bowl.cubicTo(60, 290, 260, 290, 280, 170);
    bowl.closeSubpath();
    p.drawPath(bowl);
    p.setPen(ink(4));
    for (int y : {200, 225, 250})
        p.drawLine(QPointF(70, y), QPointF(250, y));
}

// oven / oond
void oven(QPainter& p) {
    shape(p, QColor(0xEC, 0xEF, 0xF1));
    p.drawRoundedRect(QRectF(60, 50, 200, 230), 14, 14);
    p.setBrush(QColor(0x45, 0x5A, 0x64));
    p.drawRoundedRect(QRectF(85, 120, 150, 130), 10, 10);
    p.setBrush(QColor(0xFF, 0x70, 0x43));
    for (double x : {100.0, 140.0, 180.0, 220.0})
        p.drawEllipse(QPointF(x, 85), 11, 11);
}

// pear / peer
void pear(QPainter& p) {
    shape(p, QColor(0xC0, 0xCA, 0x33));
    QPainterPath body;
    body.moveTo(160, 60);
    body.cubicTo(120, 60, 125, 140, 95, 180);
    body.cubicTo(60, 240, 100, 290, 160, 290);
    body.cubicTo(220, 290, 260, 240, 225, 180);
    body.cubicTo(195, 140, 200, 60, 160, 60);
    p.drawPath(body);
    p.drawLine(QPointF(160, 60), QPointF(170, 30));
}

// ring / ring
void ring(QPainter& p) {
    p.setPen(QPen(kInk, 8));
    p.setBrush(Qt::NoBrush);
    QPainterPath band;
    band.addEllipse(QPointF(160, 190), 95, 95);
    // QPainterPath fills by the odd-even rule unless told otherwise, so the area inside both
    // circles stays empty. That leaves a band 25 wide.
    band.addEllipse(QPointF(160, 190), 70, 70);
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawPath(band);
    p.setBrush(QColor(0x4F, 0xC3, 0xF7));
    QPolygonF gem{{160, 40}, {200, 80}, {160, 120}, {120, 80}};
    p.drawPolygon(gem);
}

// sun / son
void sun(QPainter& p) {
    shape(p, QColor(0xFF, 0xB3, 0x00));
    // Twelve rays, 30 degrees apart, start at 90 from the centre and so leave a gap around the
    // disc of radius 75.
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6;
        p.drawLine(QPointF(160 + 90 * std::cos(a), 160 + 90 * std::sin(a)),
                   QPointF(160 + 140 * std::cos(a), 160 + 140 * std::sin(a)));
    }
    p.drawEllipse(QPointF(160, 160), 75, 75);
}

// tent / tent
void tent(QPainter& p) {
    shape(p, QColor(0xFB, 0x8C, 0x00));
    QPolygonF cloth{{160, 50}, {290, 280}, {30, 280}};
    p.drawPolygon(cloth);
    p.setBrush(QColor(0x5D, 0x40, 0x37));
    QPolygonF opening{{160, 150}, {205, 280}, {115, 280}};
    p.drawPolygon(opening);
}

// vase / vaas
void vase(QPainter& p) {
    shape(p, QColor(0x5C, 0x6B, 0xC0));
    QPainterPath v;
    v.moveTo(120, 60);
    v.lineTo(200, 60);
    v.cubicTo(200, 110, 260, 150, 240, 220);
    v.cubicTo(230, 270, 200, 285, 160, 285);
    v.cubicTo(120, 285, 90, 270, 80, 220);
    v.cubicTo(60, 150, 120, 110, 120, 60);
    p.drawPath(v);
}

// wheel / wiel
void wheel(QPainter& p) {
    shape(p, QColor(0x42, 0x42, 0x42));
    p.drawEllipse(QPointF(160, 160), 125, 125);
    p.setBrush(QColor(0xBD, 0xBD, 0xBD));
    p.drawEllipse(QPointF(160, 160), 90, 90);
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        p.drawLine(QPointF(160, 160), QPointF(160 + 90 * std::cos(a), 160 + 90 * std::sin(a)));
    }
    // The hub comes last to cover the point where the spokes meet.
    p.setBrush(QColor(0x42, 0x42, 0x42));
    p.drawEllipse(QPointF(160, 160), 20, 20);
}

// The plain figures, for letters with no such thing.
void crescent(QPainter& p) { // c
    shape(p, QColor(0x26, 0xA6, 0x9A));
    QPainterPath a;
    a.addEllipse(QPointF(160, 160), 120, 120);
    QPainterPath b;
    b.addEllipse(QPointF(205, 160), 95, 95);
    // The cutting circle begins at x = 110 and the full one at x = 40, so the crescent is 70 thick
    // at its left side.
    p.drawPath(a.subtracted(b));
}
void triangle(QPainter& p) { // f
    shape(p, QColor(0xEC, 0x40, 0x7A));
    p.drawPolygon(QPolygonF{{160, 40}, {290, 270}, {30, 270}});
}
void heart(QPainter& p) { // q
    shape(p, QColor(0xE5, 0x39, 0x35));
    QPainterPath h;
    h.moveTo(160, 280);
    h.cubicTo(20, 190, 40, 50, 160, 110);
    h.cubicTo(280, 50, 300, 190, 160, 280);
    p.drawPath(h);
}
void diamond(QPainter& p) { // u
    shape(p, QColor(0x7E, 0x57, 0xC2));
    p.drawPolygon(QPolygonF{{160, 30}, {280, 160}, {160, 290}, {40, 160}});
}
void cross(QPainter& p) { // x
    shape(p, QColor(0x43, 0xA0, 0x47));
    QPainterPath c;
    c.addRoundedRect(QRectF(125, 40, 70, 240), 14, 14);
    c.addRoundedRect(QRectF(40, 125, 240, 70), 14, 14);
    // Merges the two bars into one outline. Without it the odd-even rule would leave the 70 x 70
    // square where they overlap unfilled, with lines across the middle.
    p.drawPath(c.simplified());
}
void hexagon(QPainter& p) { // y
    shape(p, QColor(0xFF, 0xA7, 0x26));
    QPolygonF h;
    // The first corner lies at (285, 160), directly to the right, so the hexagon has a flat top
    // and bottom.
    for (int k = 0; k < 6; ++k)
        h << QPointF(160 + 125 * std::cos(k * M_PI / 3), 160 + 125 * std::sin(k * M_PI / 3));
    p.drawPolygon(h);
}
void fiveStar(QPainter& p) { // z
    shape(p, QColor(0x29, 0xB6, 0xF6));
    p.drawPath(star(QPointF(160, 170), 135, 55, 5));
}

// Built on the first call and shared afterwards. The keys are capitals, so a letter has to be
// upper-cased before it is looked up.
const std::map<QChar, std::function<void(QPainter&)>>& pictures() {
    static const std::map<QChar, std::function<void(QPainter&)>> all{
        {'A', apple},    {'B', ball},  {'C', crescent}, {'D', door},  {'E', egg},
        {'F', triangle}, {'G', gift},  {'H', house},    {'I', igloo}, {'J', jacket},
        {'K', kettle},   {'L', lamp},  {'M', moon},     {'N', nest},  {'O', oven},
        {'P', pear},     {'Q', heart}, {'R', ring},     {'S', sun},   {'T', tent},
        {'U', diamond},  {'V', vase},  {'W', wheel},    {'X', cross}, {'Y', hexagon},
        {'Z', fiveStar}};
    return all;
}

bool save(const QImage& image, const QString& path) {
    // PNG is lossless, so the 9 affects the file's size and not its pixels.
    if (!image.save(path, "PNG", 9)) {
        QTextStream(stderr) << "could not write " << path << "\n";
        return false;
    }
    return true;
}

// A cream ticket with a golden border, notches at its sides and the letter in the middle.
QImage letterCard(QChar letter) {
    QImage image(kSide, 200, QImage::Format_ARGB32);
    // The image starts with undefined pixels; clearing it makes the corners and notches
    // see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ticket;
    ticket.addRoundedRect(QRectF(6, 6, kSide - 12, 188), 22, 22);
    QPainterPath notches;
    notches.addEllipse(QPointF(6, 100), 20, 20);
    notches.addEllipse(QPointF(kSide - 6, 100), 20, 20);
    p.setPen(QPen(QColor(0xE0, 0xA8, 0x2E), 6));
    p.setBrush(QColor(0xFF, 0xF8, 0xE7));
    // Each notch circle is centred on the ticket's edge, so half of it bites in, 20 deep. As the
    // subtraction happens before drawing, the golden border follows the notches too.
    p.drawPath(ticket.subtracted(notches));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A size in pixels keeps the letter in proportion to the card whatever the screen resolution;
    // a size in points would depend on it.
    font.setPixelSize(130);
    p.setFont(font);
    p.setPen(QColor(0x1F, 0x2A, 0x56));
    // The card shows the small letter, while the lookup and the file names use the capital.
    p.drawText(QRectF(0, 0, kSide, 200), Qt::AlignCenter, QString(letter.toLower()));
    return image;
}

QImage picture(QChar letter) {
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // at throws for a letter without an entry, so the caller has to check first, as main does.
    pictures().at(letter)(p);
    return image;
}

// Sky, hills, rails and a little steam train whose chimney top sits at (1030, 458).
QImage background() {
    // This format has no transparency, and the sky fills the whole image, so no clearing is needed
    // beforehand.
    QImage image(1536, 1024, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(0xBF, 0xE6, 0xFF));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF5, 0x9D));
    p.drawEllipse(QPointF(240, 190), 90, 90);
    p.setBrush(QColor(0x9C, 0xCC, 0x65));
    // Both hills are ellipses larger than what is seen of them. The image edge clips their sides,
    // and the ground from y = 800 covers their lower parts.
    p.drawEllipse(QRectF(-300, 560, 1200, 700));
    p.setBrush(QColor(0x8B, 0xC3, 0x4A));
    p.drawEllipse(QRectF(700, 600, 1300, 700));
    p.setBrush(QColor(0x7C, 0xB3, 0x42));
    p.drawRect(QRectF(0, 800, 1536, 224));
    // The barn.
    p.setPen(ink(6));
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawRect(QRectF(180, 560, 260, 220));
    p.drawPolygon(QPolygonF{{160, 570}, {310, 450}, {460, 570}});
    p.setBrush(QColor(0xFF, 0xF8, 0xE1));
    p.drawRect(QRectF(270, 660, 80, 120));
    // The rails.
    p.setPen(QPen(QColor(0x6D, 0x4C, 0x41), 10));
    p.drawLine(QPointF(0, 842), QPointF(1536, 842));
    p.setPen(QPen(QColor(0x8D, 0x6E, 0x63), 14));
    // The sleepers start at 10, 70 and so on up to 1510; the last one ends at 1534, just inside
    // the picture.
    for (int x = 10; x < 1536; x += 60)
        p.drawLine(QPointF(x, 836), QPointF(x + 24, 856));
    // The engine and a wagon.
    p.setPen(ink(6));
    p.setBrush(QColor(0x1E, 0x88, 0xE5));
    p.drawRoundedRect(QRectF(960, 600, 330, 170), 20, 20);
    p.setBrush(QColor(0x15, 0x65, 0xC0));
    p.drawRect(QRectF(1170, 500, 140, 170));
    p.setBrush(QColor(0xE3, 0xF2, 0xFD));
    p.drawRect(QRectF(1195, 525, 90, 70));
    p.setBrush(QColor(0x42, 0x42, 0x42));
    // Centred on 1030 (1005 plus half of 50) with its top at 458. The rim on the next line has the
    // same centre, so move the two together and keep the stated chimney position in step.
    p.drawRect(QRectF(1005, 458, 50, 142));
    p.drawRect(QRectF(990, 452, 80, 22));
    p.setBrush(QColor(0xFF, 0xB3, 0x00));
    p.drawRoundedRect(QRectF(620, 640, 320, 130), 16, 16);
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    // The first two wheels carry the wagon and the other three the engine. They reach down to 832
    // and, with the outline, to the rail's upper edge near 837.
    for (double x : {680.0, 880.0, 1010.0, 1120.0, 1240.0})
        p.drawEllipse(QPointF(x, 790), 42, 42);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform plugin while being
    // constructed. The offscreen one needs no display, and the application is still required for
    // drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make_ticket_pictures OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QFile groups(out.filePath(QStringLiteral("GROUPS.CKT")));
    if (!groups.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "GROUPS.CKT is missing in " << out.path() << "\n";
        return 1;
    }
    QString letters;
    // Keeps each letter once, in order of first appearance, and skips digits, spaces and
    // punctuation: "Cat act" becomes "CAT".
    for (const QChar c : QString::fromUtf8(groups.readAll()).toUpper())
        if (c.isLetter() && !letters.contains(c))
            letters += c;
    // The results are not looked at here; if a folder cannot be made, saving into it fails and is
    // reported.
    out.mkpath(QStringLiteral("LETTERS"));
    out.mkpath(QStringLiteral("PICTURES"));
    bool ok = true;
    for (const QChar letter : letters) {
        // Tested before picture is called. An unknown letter ends the run at once, leaving the
        // files already written in place and the background unwritten.
        if (!pictures().count(letter)) {
            QTextStream(stderr) << "no picture for " << letter << "\n";
            return 1;
        }
        // &= always evaluates its right side, so one failed file does not keep the others from
        // being written, whereas && would skip them. The failure still shows in the exit code.
        // Letter A gives LETTERS/A_L.png and PICTURES/A.png.
        ok &=
            save(letterCard(letter), out.filePath(QStringLiteral("LETTERS/%1_L.png").arg(letter)));
        ok &= save(picture(letter), out.filePath(QStringLiteral("PICTURES/%1.png").arg(letter)));
    }
    ok &= save(background(), out.filePath(QStringLiteral("farm_train_background.png")));
    return ok ? 0 : 1;
}
