/*
 * Draws all the faces of a memory game into a single image, a grid eight cells wide with four
 * portraits, a painted comet and icon-font glyphs. build() loads the font through ensureFont(),
 * then paints cell by cell over a faint halo in the cell's tint. ensureFont() must come first,
 * because it sets the font family and marks which glyphs the font lacks; build() reads both from
 * the shared State. A font or portrait that fails to load raises MemoryAtlasError, which reaches
 * whoever awaits the build() task, and no partial image is returned.
 */
#include "app/screens/gamification/arcade/widgets/lumarok_memory_atlas.h"

#include "app/core/errors.h"
#include "app/features/gamification/arcade/lumarok_expedition.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <optional>

namespace tessaly::arcade {

namespace {

// The drawing uses only the codepoint; the name is what glyphName() reports.
struct AtlasGlyph {
    const char* name;
    char32_t codepoint; // in the font's codepoints file
};

// Cells 4 to 8, then 10 to 31.
constexpr AtlasGlyph kAtlasGlyphs[] = {
    {"rocket_launch", 0xeb9b},
    {"public", 0xe80b},
    {"star", 0xe838},
    {"nightlight", 0xf03d},
    {"satellite_alt", 0xeb3a},
    {"wb_sunny", 0xe430},
    {"radar", 0xf04e},
    {"diamond", 0xead5},
    {"bolt", 0xea0b},
    {"flag", 0xe153},
    {"key", 0xe73c},
    {"shield", 0xe9e0},
    {"explore", 0xe87a},
    {"travel_explore", 0xe2db},
    {"settings_input_antenna", 0xe8bf},
    {"local_gas_station", 0xe546},
    {"inventory_2", 0xe1a1},
    {"map", 0xe55b},
    {"auto_stories", 0xe666},
    {"eco", 0xea35},
    {"local_florist", 0xe545},
    {"water_drop", 0xe798},
    {"ac_unit", 0xeb3b},
    {"headphones", 0xf01f},
    {"music_note", 0xe405},
    {"alarm", 0xe855},
    {"favorite", 0xe87d},
};
// Five glyphs before the comet and twenty-two after it. atlasGlyphOf() indexes the table without a
// further bounds check, so the count must match the cells; a changed order would still compile and
// move the pictures.
static_assert(std::size(kAtlasGlyphs) == 27);

constexpr quint32 kAtlasTints[] = {0xFF315EC3, 0xFF317555, 0xFFB05816, 0xFF7B45B3};
// Indexed by cell number, so the order decides which portrait lands in cells 0 to 3.
constexpr LumarokCrew kAtlasCrew[] = {LumarokCrew::vessa, LumarokCrew::duvorur, LumarokCrew::pip,
                                      LumarokCrew::reze};

// Null for the portraits, the comet and numbers outside the atlas. The comet takes a cell but no
// table row, so later cells shift by one more: cell 8 reads row 4, cell 10 reads row 5.
const AtlasGlyph* atlasGlyphOf(int cell) {
    if (cell < 4 || cell == LumarokMemoryAtlas::kCometCell || cell >= LumarokMemoryAtlas::kCells)
        return nullptr;
    return &kAtlasGlyphs[cell < LumarokMemoryAtlas::kCometCell ? cell - 4 : cell - 5];
}

// A glyph the shipped font lacks: a ringed planet in the glyph's place, so the face still
// differs from every other.
void paintHandDrawnGlyph(QPainter& p, const QPointF& centre, const QColor& tint) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(centre, 24.0, 24.0);
    QPen ring(tint, 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    // Moving the origin to the centre before rotating makes the ring tilt about the planet, not
    // about the corner of the atlas.
    p.translate(centre);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), 40.0, 12.0);
    p.restore();
}

// The two tails come first, so the round head covers their lower ends; the translucent white glint
// goes on last.
void paintComet(QPainter& p, const QRect& cell, const QColor& tint) {
    const double cx = cell.left() + LumarokMemoryAtlas::kCell / 2.0;
    const double cy = cell.top() + LumarokMemoryAtlas::kCell / 2.0;
    const double right = cell.left() + LumarokMemoryAtlas::kCell;
    const double top = cell.top();
    p.save();
    p.setPen(QPen(tint, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(right - 20, top + 26), QPointF(cx - 10, cy + 10));
    p.setPen(QPen(tint, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(right - 38, top + 18), QPointF(cx - 20, cy + 2));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QPointF(cx - 14, cy + 16), 23.0, 23.0);
    QColor glint(Qt::white);
    glint.setAlphaF(0.6);
    p.setBrush(glint);
    p.drawEllipse(QPointF(cx - 20, cy + 10), 7.0, 7.0);
    p.restore();
}

// The portrait decoded at the cell's width.
QImage decodePortrait(const QString& path) {
    QImageReader reader(path);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    // An unreadable file also ends here, since its size is left invalid. The check keeps a zero
    // width out of the division below.
    if (size.isEmpty())
        throw MemoryAtlasError(QStringLiteral("A memory picture is missing: ") +
                               QFileInfo(path).fileName());
    // Keeps the aspect ratio: a 200 by 100 picture gets half the cell width as its height. The
    // lower bound of 1 stops a very wide picture from rounding to no height.
    reader.setScaledSize(
        QSize(LumarokMemoryAtlas::kCell,
              std::max(1, size.height() * LumarokMemoryAtlas::kCell / size.width())));
    QImage image = reader.read();
    if (image.isNull())
        throw MemoryAtlasError(QStringLiteral("A memory picture does not decode: ") +
                               QFileInfo(path).fileName());
    return image;
}

} // namespace

// Held by shared pointer, so that build() can keep its own reference while it runs.
struct LumarokMemoryAtlas::State {
    QString bundle;
    QString family;
    int loads = 0;
    // Stays false for portraits and the comet, and for every cell until the font has loaded.
    QList<bool> handDrawn = QList<bool>(kCells, false);
};

LumarokMemoryAtlas::LumarokMemoryAtlas(QString bundleFolder) : state_(std::make_shared<State>()) {
    state_->bundle = std::move(bundleFolder);
}

LumarokMemoryAtlas::~LumarokMemoryAtlas() = default;

int LumarokMemoryAtlas::fontLoads() const {
    return state_->loads;
}

QRect LumarokMemoryAtlas::cellRect(int cell) {
    return QRect(kCell * (cell % 8), kCell * (cell / 8), kCell, kCell);
}

// The four tints repeat along the cells, so cell 5 has the same one as cell 1. Adding 4 before the
// second remainder keeps negative numbers in range: -1 gives index 3.
QColor LumarokMemoryAtlas::tint(int cell) {
    return QColor::fromRgba(kAtlasTints[((cell % 4) + 4) % 4]);
}

QString LumarokMemoryAtlas::glyphName(int cell) {
    const AtlasGlyph* glyph = atlasGlyphOf(cell);
    return glyph ? QString::fromLatin1(glyph->name) : QString();
}

bool LumarokMemoryAtlas::drawnByHand(int cell) const {
    return cell >= 0 && cell < kCells && state_->handDrawn[cell];
}

// A non-empty family marks the font as loaded, so later calls return at once. After a failure it
// stays empty and the next call tries again; the counter includes failed attempts.
void LumarokMemoryAtlas::ensureFont() {
    if (!state_->family.isEmpty())
        return;
    const QString path = QDir(state_->bundle).filePath(kFontAsset);
    ++state_->loads;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw MemoryAtlasError(QStringLiteral("The memory icon font does not load: ") + path);
    state_->family = families.first();
    QFont font(state_->family);
    font.setPixelSize(85);
    const QRawFont raw = QRawFont::fromFont(font);
    for (int cell = 0; cell < kCells; ++cell)
        if (const AtlasGlyph* glyph = atlasGlyphOf(cell))
            state_->handDrawn[cell] = !raw.supportsCharacter(uint(glyph->codepoint));
}

QCoro::Task<QImage> LumarokMemoryAtlas::build() {
    const std::shared_ptr<State> state = state_;
    ensureFont();
    QImage atlas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    atlas.fill(Qt::transparent);
    {
        QPainter p(&atlas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font(state->family);
        font.setPixelSize(85);
        // Without this Qt could take a missing glyph from another installed font.
        font.setStyleStrategy(QFont::NoFontMerging);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        for (int cell = 0; cell < kCells; ++cell) {
            const QRect box = cellRect(cell);
            // Converted to QRectF first because the integer QRect centre rounds down, which would
            // shift an even-sized cell's drawing by half a pixel.
            const QPointF centre = QRectF(box).center();
            const QColor colour = tint(cell);
            QColor halo = colour;
            halo.setAlphaF(0.09);
            // The previous cell may have left a coloured pen from its glyph, which would outline
            // the halo.
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(centre, 53.0, 53.0);
            if (cell < 4) {
                const QImage portrait = decodePortrait(
                    QDir(state->bundle).filePath(lumarokCrewAsset(kAtlasCrew[cell])));
                p.drawImage(
                    box.adjusted(kPortraitInset, kPortraitInset, -kPortraitInset, -kPortraitInset),
                    portrait);
                continue;
            }
            if (cell == kCometCell) {
                paintComet(p, box, colour);
                continue;
            }
            if (state->handDrawn[cell]) {
                paintHandDrawnGlyph(p, centre, colour);
                continue;
            }
            // The glyph pointer cannot be null here, as portrait and comet cells have already
            // continued.
            const QString text = QString::fromUcs4(&atlasGlyphOf(cell)->codepoint, 1);
            const double width = metrics.horizontalAdvance(text);
            const double height = metrics.ascent() + metrics.descent();
            p.setPen(colour);
            // drawText() takes the baseline, so the ascent is added to the top of the centred
            // line. With centre 64, ascent 80 and descent 20, the top is 14 and the baseline 94.
            p.drawText(QPointF(centre.x() - width / 2, centre.y() - height / 2 + metrics.ascent()),
                       text);
        }
    }
    co_return atlas;
}

} // namespace tessaly::arcade
