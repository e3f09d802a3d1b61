/*
 * Draws the shapes, scope, route and panel of the arcade missions and wraps them in small widgets.
 * Free paint functions do the geometry relative to a given area and restore the painter
 * afterwards; the widgets store colour and state in their constructors and call them or paint
 * directly from paintEvent. Symbol texts pass through LumarokSymbolText, which decides whether a
 * text can be drawn as shapes and supplies the words for accessibility. Widgets that take a
 * content widget become its parent through their layout.
 */
#include "app/screens/gamification/arcade/widgets/lumarok_visuals.h"

#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/store_asset_image.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace tessaly::arcade {

namespace {

// The order is tied to the case numbers in LumarokSymbolText::name, so a symbol moved here would
// get the wrong word. Each symbol is a single QChar, which the character loops rely on.
const QString kSymbols = QStringLiteral("●▲■◆★");

// Scales the alpha the colour already has instead of replacing it, so fades multiply: a colour at
// 0.30 faded by 0.25 ends at 0.075. The clamp keeps the result in the valid range.
QColor faded(QColor c, double opacity) {
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * c.alphaF()));
    return c;
}

// Alternates outer and inner corners. The start at -90 degrees puts the first tip at the top, as y
// grows downwards; five points give ten corners 36 degrees apart.
QPolygonF starPolygon(QPointF centre, int points, double outer, double inner) {
    QPolygonF shape;
    for (int i = 0; i < points * 2; ++i) {
        const double angle = -M_PI / 2 + M_PI * i / points;
        const double r = i % 2 == 0 ? outer : inner;
        shape << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return shape;
}

// The first corner is at the top too, so three corners make an upright triangle and four make a
// diamond standing on its tip.
QPolygonF regular(QPointF centre, int corners, double radius) {
    QPolygonF shape;
    for (int i = 0; i < corners; ++i) {
        const double angle = -M_PI / 2 + 2 * M_PI * i / corners;
        shape << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return shape;
}

QString missionAsset(const QString& asset) {
    return QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset);
}

} // namespace

// "● ▲ ?" passes, but "?" alone and an empty text fail because no symbol was seen, and "●a" fails
// at the letter. Callers then show the text in a label.
bool LumarokSymbolText::supports(const QString& text) {
    bool symbol = false;
    for (QChar c : text) {
        if (kSymbols.contains(c))
            symbol = true;
        else if (c != QLatin1Char('?') && !c.isSpace())
            return false;
    }
    return symbol;
}

// indexOf gives -1 for a character outside kSymbols, which lands in the default case and goes on
// to the "?" test. Languages other than "af" get the English words.
QString LumarokSymbolText::name(QChar symbol, const QString& language) {
    const bool af = language == QLatin1String("af");
    switch (kSymbols.indexOf(symbol)) {
    case 0:
        return af ? QStringLiteral("sirkel") : QStringLiteral("circle");
    case 1:
        return af ? QStringLiteral("driehoek") : QStringLiteral("triangle");
    case 2:
        return af ? QStringLiteral("vierkant") : QStringLiteral("square");
    case 3:
        return af ? QStringLiteral("diamant") : QStringLiteral("diamond");
    case 4:
        return af ? QStringLiteral("ster") : QStringLiteral("star");
    default:
        break;
    }
    if (symbol == QLatin1Char('?'))
        return af ? QStringLiteral("wat volg?") : QStringLiteral("what comes next?");
    return QString(symbol);
}

// "● ▲ ?" in English becomes "circle, triangle, what comes next?".
QString LumarokSymbolText::describe(const QString& text, const QString& language) {
    QStringList names;
    for (QChar c : text)
        if (!c.isSpace())
            names << name(c, language);
    return names.join(QStringLiteral(", "));
}

// The radius is 0.43 of the shorter side, so a 100 by 100 area gives 43 and leaves a margin of 7
// around a circle. Characters without a branch of their own end up as a triangle, so "?" has to be
// handled before the call.
void paintLumarokSymbol(QPainter& p, const QRectF& area, QChar symbol, const QColor& colour) {
    const double r = 0.43 * std::min(area.width(), area.height());
    const QPointF c = area.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (symbol == QChar(0x25CF))
        p.drawEllipse(c, r, r);
    else if (symbol == QChar(0x25A0))
        p.drawRect(QRectF(c.x() - 0.875 * r, c.y() - 0.875 * r, 1.75 * r, 1.75 * r));
    else if (symbol == QChar(0x2605))
        p.drawPolygon(starPolygon(c, 5, r, 0.46 * r));
    else if (symbol == QChar(0x25C6))
        p.drawPolygon(regular(c, 4, r));
    else
        p.drawPolygon(regular(c, 3, r));
    p.restore();
}

// In a 180 by 180 area the ring radii are 58, 73.3 and 89.5. Taking off 0.5 keeps the outermost
// line of width 1 inside the area. The ticks run 18 inwards from the middle of each side.
void paintLumarokScope(QPainter& p, const QRectF& area, const QColor& colour) {
    const QPointF c = area.center();
    const double half = std::min(area.width(), area.height()) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(faded(colour, 0.24), 1));
    p.setBrush(Qt::NoBrush);
    for (double share : {0.65, 0.82, 1.0})
        p.drawEllipse(c, half * share - 0.5, half * share - 0.5);
    p.setPen(QPen(colour, 2));
    p.drawLine(QPointF(c.x(), area.top()), QPointF(c.x(), area.top() + 18));
    p.drawLine(QPointF(c.x(), area.bottom()), QPointF(c.x(), area.bottom() - 18));
    p.drawLine(QPointF(area.left(), c.y()), QPointF(area.left() + 18, c.y()));
    p.drawLine(QPointF(area.right(), c.y()), QPointF(area.right() - 18, c.y()));
    p.restore();
}

// Markers and ship share the span between margins of 26 but divide it differently: eight markers
// have seven gaps, while progress covers the whole span. At width 402 the markers stand 50 apart,
// and progress 0.25 puts the ship 87.5 along, between the second and third markers.
void paintLumarokRoute(QPainter& p, const QRectF& area, const QString& gameId, const QColor& colour,
                       double progress) {
    const double w = area.width();
    const double y = area.top() + 0.52 * area.height();
    const double x0 = area.left() + 26;
    const QColor detail = QColor::fromRgba(0xFF25324B);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(faded(colour, 0.20), 2));
    p.drawLine(QPointF(x0, y), QPointF(area.left() + w - 26, y));
    for (int i = 0; i < 8; ++i) {
        const double x = x0 + (w - 52) * i / 7.0;
        // A marker lights up when its share i / 8 lies below the progress: 0.25 lights the first
        // two, 0 lights none and 1 lights all eight.
        const QColor marker = faded(colour, i / 8.0 < progress ? 0.95 : 0.30);
        p.setPen(Qt::NoPen);
        p.setBrush(marker);
        if (gameId == QLatin1String("meteor_maths")) {
            QPolygonF rock;
            // Radii alternate between 13 and 10. With seven corners the last and the first are
            // both 13, which makes the rock slightly uneven.
            for (int k = 0; k < 7; ++k) {
                const double angle = 2 * M_PI * k / 7;
                const double r = k % 2 == 0 ? 13 : 10;
                rock << QPointF(x + r * std::cos(angle), y + r * std::sin(angle));
            }
            p.drawPolygon(rock);
            p.setBrush(detail);
            p.drawEllipse(QPointF(x - 3, y - 3), 3, 3);
        } else if (gameId == QLatin1String("cargo_recall") ||
                   gameId == QLatin1String("mission_supplies")) {
            p.drawRoundedRect(QRectF(x - 10.5, y - 12.5, 21, 25), 4, 4);
            p.setPen(QPen(detail, 2));
            p.drawLine(QPointF(x - 7, y - 5), QPointF(x + 7, y - 5));
        } else if (gameId == QLatin1String("alien_riddles")) {
            // This marker is an outline, so its colour moves from the brush to the pen.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(marker, 3));
            p.drawEllipse(QRectF(x - 9, y - 17, 18, 34));
        } else if (gameId == QLatin1String("story_detective") ||
                   gameId == QLatin1String("hangman")) {
            p.drawRoundedRect(QRectF(x - 11.5, y - 14.5, 23, 29), 3, 3);
            p.setPen(QPen(detail, 2));
            for (double dy : {-7.0, -1.0, 5.0})
                p.drawLine(QPointF(x - 7, y + dy), QPointF(x + 5, y + dy));
        } else {
            p.drawEllipse(QPointF(x, y), 10, 10);
            p.setBrush(Qt::NoBrush);
            // Fading the marker again keeps the outer ring in step with its state: about 0.24
            // opacity when lit and 0.075 when not.
            p.setPen(QPen(faded(marker, 0.25), 2));
            p.drawEllipse(QPointF(x, y), 15, 15);
        }
    }
    // The ship, a quarter turn clockwise so that it points along the route.
    p.translate(x0 + (w - 52) * std::clamp(progress, 0.0, 1.0), y - 29);
    // Has to follow the translation, so that the turn is about the ship's own place. The nose at
    // (0, -15) then points right and the flame tip at (0, 22) lies 22 to the left, within the
    // margin of 26 even at progress 0.
    p.rotate(90);
    QPainterPath body(QPointF(0, -15));
    body.quadTo(QPointF(13, -2), QPointF(8, 12));
    body.lineTo(QPointF(-8, 12));
    body.quadTo(QPointF(-13, -2), QPointF(0, -15));
    p.setPen(Qt::NoPen);
    p.fillPath(body, QColor::fromRgba(0xFFF1F7FF));
    p.setBrush(colour);
    p.drawEllipse(QPointF(0, -2), 4, 4);
    p.setBrush(QColor::fromRgba(0xFFFFC66F));
    p.drawPolygon(QPolygonF({QPointF(-4, 13), QPointF(0, 22), QPointF(4, 13)}));
    p.restore();
}

LumarokSymbolPainter::LumarokSymbolPainter(QChar symbol, QColor colour, int size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(colour) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

// "?" is drawn as a letter and returns early, since paintLumarokSymbol would turn it into a
// triangle.
void LumarokSymbolPainter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (symbol_ == QLatin1Char('?')) {
        QFont f(QStringLiteral("Sen"));
        // setPixelSize needs a value above 0, which the lower bound ensures for tiny widgets; a
        // height of 34 gives 28.
        f.setPixelSize(std::max(1, int(0.85 * height())));
        f.setWeight(QFont::Black);
        p.setFont(f);
        p.setPen(colour_);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
        return;
    }
    paintLumarokSymbol(p, QRectF(rect()), symbol_, colour_);
}

// Makes one square widget per character and skips white space, so spaces in the text don't widen
// the gaps. The gap grows with the size: 34 gives 6 and 84 gives 15.
LumarokSymbols::LumarokSymbols(const QString& track, const QString& language, int size,
                               QColor colour, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* flow = new widgets::FlowLayout(int(0.18 * size), 8, Qt::AlignHCenter, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QChar c : track)
        if (!c.isSpace()) {
            auto* square = new LumarokSymbolPainter(c, colour, size, this);
            // The squares stay unnamed because the whole row carries the description set below.
            square->setAccessibleName(QString());
            flow->addWidget(square);
        }
    setAccessibleName(LumarokSymbolText::describe(track, language));
}

// The margins equal the tick length, so the content begins where the ticks end and has 144 by 144
// to itself.
LumarokScope::LumarokScope(QColor colour, QWidget* content, QWidget* parent)
    : QWidget(parent), colour_(colour) {
    setFixedSize(180, 180);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(18, 18, 18, 18);
    box->addWidget(content, 0, Qt::AlignCenter);
}

void LumarokScope::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLumarokScope(p, QRectF(rect()), colour_);
}

// Copies the id and colour, so the expedition need not outlive the widget. Step 2 of 8 gives 0.25;
// a total of 0 or less gives 0 instead of a division by zero, and steps beyond the total stop at
// 1.
LumarokRoute::LumarokRoute(const LumarokExpedition& expedition, int step, int total, int height,
                           QWidget* parent)
    : QWidget(parent), gameId_(expedition.id), colour_(expedition.qcolor()),
      progress_(total > 0 ? std::clamp(double(step) / total, 0.0, 1.0) : 0.0) {
    setFixedHeight(height);
    setMinimumWidth(120);
    setAttribute(Qt::WA_TranslucentBackground);
    // The route carries no name and takes no focus; the board states the round in a label of its
    // own.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void LumarokRoute::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLumarokRoute(p, QRectF(rect()), gameId_, colour_, progress_);
}

// The picture is decoded once here, and painting just scales the result.
LumarokCrewPortrait::LumarokCrewPortrait(LumarokCrew crew, int size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(lumarokCrewName(crew));
    portrait_ = StoreAssetImage::decode(missionAsset(lumarokCrewAsset(crew)), 384);
}

void LumarokCrewPortrait::paintEvent(QPaintEvent*) {
    // Without a picture the widget stays blank but keeps its size and accessible name, so the
    // layout around it doesn't shift.
    if (portrait_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the whole picture and centres it: 300 by 400 in a 58 square becomes 43 by 58, drawn 7
    // from the left.
    const QSize fitted = portrait_.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(
        QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
        portrait_);
}

LumarokBriefing::LumarokBriefing(const LumarokExpedition& expedition, int level,
                                 const QString& language, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new LumarokCrewPortrait(expedition.crew, 104, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* world = new QLabel(expedition.worldName(language), this);
    world->setObjectName(QStringLiteral("briefingWorld"));
    world->setWordWrap(true);
    world->setStyleSheet(QStringLiteral("color:%1;font-family:'Sen';font-size:21px;"
                                        "font-weight:900;")
                             .arg(expedition.qcolor().name()));
    auto* objective = new QLabel(expedition.objective(level, language), this);
    objective->setObjectName(QStringLiteral("briefingObjective"));
    objective->setWordWrap(true);
    objective->setStyleSheet(QStringLiteral("color:#D5DFEF;font-size:14px;"));
    texts->addWidget(world);
    texts->addWidget(objective);
    // Takes up spare height below the texts, so they stay level with the top of the portrait.
    texts->addStretch(1);
    row->addLayout(texts, 1);
}

// Adding the content to the layout makes this widget its parent, so a content widget created
// without one is owned from here on.
LumarokInstrument::LumarokInstrument(const LumarokExpedition& expedition, QWidget* content,
                                     QWidget* parent)
    : QWidget(parent), colour_(expedition.qcolor()) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(18, 18, 18, 18);
    box->addWidget(content);
}

void LumarokInstrument::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 4 leaves room for the glow, whose widest outline lies 4 further out.
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    // A soft glow: widening outlines fading out.
    for (int i = 1; i <= 4; ++i) {
        QPainterPath glow;
        // The corner radius grows with the outline so that the curves stay parallel, and the
        // opacity falls from 0.07 to 0.0175.
        glow.addRoundedRect(box.adjusted(-i, -i, i, i), 24 + i, 24 + i);
        p.setPen(QPen(faded(colour_, 0.07 / i), 2));
        p.drawPath(glow);
    }
    QPainterPath panel;
    panel.addRoundedRect(box, 24, 24);
    // Filled after the glow, so it covers the inner part of those strokes; the border comes last
    // so that the fill can't hide it.
    p.fillPath(panel, QColor::fromRgba(0xF20D1730));
    p.setPen(QPen(faded(colour_, 0.42), 2));
    p.drawPath(panel);
}

} // namespace tessaly::arcade
