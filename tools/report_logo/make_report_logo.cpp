// Draws the reading centre's logo that heads the printed reports: an open book on a navy disc
// with a star rising over its pages.
// Usage: tessaly_report_logo ASSET_FOLDER (the folder that holds "png/").
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>

namespace {

// Paints everything in memory first: drawLogo fills one square image from back to front, and main
// saves it only after the arguments and the png folder have been accepted. star and page merely
// build outlines in image coordinates, so the pen and brush set just before each drawPath decide
// how they look. Later shapes cover earlier ones, which makes the order of the drawing calls part
// of the design.
constexpr int kSize = 512;
const QColor kNavy(0x16, 0x2B, 0x48);
const QColor kTeal(0x0F, 0x76, 0x6E);
const QColor kGold(0xF5, 0xB7, 0x2E);
const QColor kPaper(0xFB, 0xF7, 0xEE);

// Ten corners, 36 degrees apart, alternate between the outer and the inner radius. Image y grows
// downwards, so starting at -90 degrees puts the first point straight up.
QPainterPath star(QPointF centre, double outer, double inner) {
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / 5;
        const double r = k % 2 == 0 ? outer : inner;
        const QPointF p(centre.x() + std::cos(angle) * r, centre.y() + std::sin(angle) * r);
        k == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// One page of the open book; side -1 is the left page, 1 the right.
QPainterPath page(double side) {
    const double spineX = kSize / 2.0;
    // Every x offset is multiplied by side, so the two pages mirror each other about the spine at
    // 256: the outer edges fall at 86 and 426.
    const double outerX = spineX + side * 170;
    QPainterPath path;
    path.moveTo(spineX, 250);
    path.cubicTo(spineX + side * 50, 215, outerX - side * 60, 212, outerX, 232);
    path.lineTo(outerX, 390);
    // The bottom edge is the top edge moved down by 158 and traced backwards (250 to 408, 232 to
    // 390), which keeps the page equally tall all along.
    path.cubicTo(outerX - side * 60, 370, spineX + side * 50, 373, spineX, 408);
    path.closeSubpath();
    return path;
}

QImage drawLogo() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the corners outside the disc must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient disc(0, 0, 0, kSize);
    disc.setColorAt(0, kNavy.lighter(135));
    disc.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(8, 8, kSize - 16, kSize - 16));
    p.setPen(QPen(kTeal, 14));
    p.setBrush(Qt::NoBrush);
    // The 14 wide pen is centred on this ellipse and covers 15 to 29 pixels from the image edge,
    // leaving a navy rim outside it.
    p.drawEllipse(QRectF(22, 22, kSize - 44, kSize - 44));

    // The star and its rays over the book.
    p.setPen(QPen(kGold, 9, Qt::SolidLine, Qt::RoundCap));
    const QPointF sun(kSize / 2.0, 168);
    // Five rays fan out 0.42 radians apart around the upright one. They start 62 from the centre,
    // clear of the star's points at 48.
    for (int i = -2; i <= 2; ++i) {
        const double angle = -M_PI / 2 + i * 0.42;
        p.drawLine(QPointF(sun.x() + std::cos(angle) * 62, sun.y() + std::sin(angle) * 62),
                   QPointF(sun.x() + std::cos(angle) * 92, sun.y() + std::sin(angle) * 92));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPath(star(sun, 48, 20));

    for (double side : {-1.0, 1.0}) {
        p.setPen(QPen(kTeal.darker(120), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kPaper);
        p.drawPath(page(side));
        // Lines of text on each page.
        p.setPen(QPen(kNavy.lighter(160), 5, Qt::SolidLine, Qt::RoundCap));
        for (int row = 0; row < 4; ++row) {
            const double y = 268 + row * 30;
            const double inner = kSize / 2.0 + side * 34;
            // The last row is shorter, like the end of a paragraph: on the right page it runs from
            // 290 to 356, the others to 396.
            const double outer = kSize / 2.0 + side * (row == 3 ? 100 : 140);
            p.drawLine(QPointF(inner, y), QPointF(outer, y));
        }
    }
    // Drawn after both pages so that it covers the seam where their outlines meet.
    p.setPen(QPen(kTeal.darker(130), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kSize / 2.0, 250), QPointF(kSize / 2.0, 406));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: tessaly_report_logo ASSET_FOLDER\n";
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder is already there, so the tool can be run again.
    if (!assets.mkpath(QStringLiteral("png"))) {
        err << "cannot make " << assets.filePath(QStringLiteral("png")) << "\n";
        return 1;
    }
    const QString path = assets.filePath(QStringLiteral("png/logo.png"));
    if (!drawLogo().save(path, "PNG")) {
        err << "cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
