/*
 * Shows the catalogue of playable games as picture tiles in a scrolling page, grouped by section
 * and filtered by chips or by a world chosen in the journey. The constructor builds the fixed
 * parts and one tile per playable game, then rebuild() fills the changing part. Every change of
 * filter sets the two section members and calls rebuild() again, which makes new chips, headings
 * and grids but moves the same tiles into them. Tiles paint themselves, and the grids compute
 * columns and heights from width and text scale. Taps, retries and language changes leave through
 * the callbacks in the options.
 */
#include "app/screens/gamification/arcade/widgets/kid_game_library.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/screens/gamification/arcade/widgets/arcade_symbols.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/screens/gamification/arcade/widgets/upcoming_learning_showcase.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/store_asset_image.h"

#include <QAccessible>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tessaly::arcade {

namespace {

// Being in this list decides two things at once: the tile loads the _v2 picture, and its subtitle
// is a text of its own instead of the category's name. An id added here needs both.
const QStringList& kidSecondTiles() {
    static const QStringList ids{QStringLiteral("word_rocket"),  QStringLiteral("hangman"),
                                 QStringLiteral("spelling_bee"), QStringLiteral("memory_match"),
                                 QStringLiteral("cargo_recall"), QStringLiteral("space_radar"),
                                 QStringLiteral("meteor_maths"), QStringLiteral("alien_riddles"),
                                 QStringLiteral("colour_clash"), QStringLiteral("mission_supplies"),
                                 QStringLiteral("space_scan"),   QStringLiteral("story_detective")};
    return ids;
}

QColor kidAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

const QColor kKidDarkBlue = QColor::fromRgba(0xFF16214A);
const QColor kKidTileFill = QColor::fromRgba(0xFF1D1B3A);
const QColor kKidPillGrey = QColor::fromRgba(0xFF3A3B50);
const QColor kKidMuted = QColor::fromRgba(0xFFC1BDD7);

// The name is used by the style sheet and by lookups of child widgets, so it is more than a
// debugging aid. The font is touched only when a size or bold is asked for; 18 points at a text
// scale of 1.5 become 27.
QLabel* kidLabel(const QString& text, QWidget* parent, const char* name, double points = 0,
                 bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (points > 0 || bold) {
        QFont f = label->font();
        if (points > 0)
            f.setPointSizeF(points * platform::textScaleFactor());
        f.setBold(bold);
        label->setFont(f);
    }
    return label;
}

// The small rocket of the header card.
class KidSymbolView : public QWidget {
public:
    KidSymbolView(ArcadeSymbol symbol, QColor colour, int size, QWidget* parent)
        : QWidget(parent), symbol_(symbol), colour_(colour) {
        setFixedSize(size, size);
        // Lets presses pass through the symbol to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawArcadeSymbol(p, rect(), symbol_, colour_);
    }

private:
    ArcadeSymbol symbol_;
    QColor colour_;
};

} // namespace

// ---- the tile ----

bool KidGameTile::hasSecondTile(const QString& gameId) {
    return kidSecondTiles().contains(gameId);
}

// For example, hangman gives the file hangman_v2.jpg, while an id outside the list gives its plain
// name with .jpg.
QString KidGameTile::art(const QString& gameId) {
    return QStringLiteral("assets/images/arcade/game_tiles/") + gameId +
           (hasSecondTile(gameId) ? QStringLiteral("_v2.jpg") : QStringLiteral(".jpg"));
}

KidGameTile::KidGameTile(ArcadeGameDefinition definition, QString title,
                         std::function<void()> onTap, bool preparing, QString interfaceLanguage,
                         QWidget* parent)
    : QAbstractButton(parent), definition_(std::move(definition)), title_(std::move(title)),
      onTap_(std::move(onTap)), preparing_(preparing), language_(std::move(interfaceLanguage)) {
    setObjectName(QStringLiteral("kid-game-") + definition_.id);
    // Whether a callback was given decides if the tile is open: without one it is disabled, takes
    // no focus and keeps the arrow cursor. The member is tested because the parameter has been
    // moved from.
    setEnabled(bool(onTap_));
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bundle lies at the path the manifest names; the assets folder beside it is the one
    // the tiles' art path starts with.
    const QString bundle = utils::AssetManifestCache::bundleFolder();
    const QString path = QDir(bundle).filePath(art(definition_.id));
    // Decoded once here and kept for the tile's life; a null image makes paintEvent draw a
    // gradient with the category's symbol instead.
    picture_ = StoreAssetImage::decode(path, 768);
    // The subtitle and status read the definition, language, callback and preparing flag, so this
    // has to come after those members are set.
    setAccessibleName(title_ + QStringLiteral(". ") + subtitle() + QStringLiteral(". ") +
                      statusText());
    setToolTip(QString());
    if (onTap_)
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (onTap_)
                onTap_();
        });
}

QString KidGameTile::subtitle() const {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(language_);
    if (hasSecondTile(definition_.id))
        return copy.text(QStringLiteral("kid.game.") + definition_.id);
    return copy.category(definition_.category);
}

QString KidGameTile::statusText() const {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(language_);
    // An open tile says play even while the library is preparing; the preparing flag only chooses
    // between the two texts of a closed tile.
    if (onTap_)
        return copy.text(QStringLiteral("play"));
    return copy.text(preparing_ ? QStringLiteral("kid.gettingReady")
                                : QStringLiteral("kid.unavailable"));
}

QString KidGameTile::fallbackId() const {
    // Empty when a picture was decoded, so a non-empty result tells that the tile shows its drawn
    // background.
    return picture_.isNull() ? QStringLiteral("kid-game-fallback-") + definition_.id : QString();
}

QSize KidGameTile::sizeHint() const {
    return {280, 320};
}

void KidGameTile::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    // A closed tile does not grow under the pointer, though its hover state is still recorded.
    const double target = hovered_ && onTap_ ? 1.012 : 1.0;
    // Without motion the tile stays at full size, but it is still repainted because the border and
    // tint depend on the hover state.
    if (platform::reduceMotion()) {
        scale_ = 1.0;
        update();
        return;
    }
    if (!lift_) {
        lift_ = new QVariantAnimation(this);
        lift_->setDuration(140);
        lift_->setEasingCurve(QEasingCurve::OutCubic);
        connect(lift_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            scale_ = v.toDouble();
            update();
        });
    }
    lift_->stop();
    // Starts from the present scale, so leaving half way, say at 1.006, runs back from there
    // without a jump.
    lift_->setStartValue(scale_);
    lift_->setEndValue(target);
    lift_->start();
    update();
}

void KidGameTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void KidGameTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void KidGameTile::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    focused_ = true;
    update();
}

void KidGameTile::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    focused_ = false;
    update();
}

// Paints from back to front: body, clipped picture, texts, status row, and last the tint and
// border, which have to lie over everything else.
void KidGameTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = kidTileAccent(definition_.category);
    const ArcadeSymbol symbol = kidTileSymbol(definition_.category);
    // The inset leaves room for the border, whose 2-pixel focus line reaches 1 pixel outside the
    // frame.
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (scale_ != 1.0) {
        // Moving the centre to the origin before scaling and back afterwards makes the tile grow
        // evenly to all sides.
        p.translate(frame.center());
        p.scale(scale_, scale_);
        p.translate(-frame.center());
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, 26, 26);
    p.fillPath(shape, kKidTileFill);
    p.save();
    p.setClipPath(shape);
    // The picture takes the full width at a ratio of 3 to 2: a frame 270 wide gives a picture 180
    // high. KidLibraryGrid::cellHeightFor counts on the same ratio.
    const QRectF pictureBox(frame.left(), frame.top(), frame.width(), frame.width() / 1.5);
    if (!picture_.isNull()) {
        // Scaled to cover the box, then centred, so a picture of another shape loses its edges
        // instead of leaving bars.
        const QSizeF size =
            QSizeF(picture_.size()).scaled(pictureBox.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(pictureBox.center().x() - size.width() / 2,
                            pictureBox.center().y() - size.height() / 2, size.width(),
                            size.height());
        // Intersecting keeps the rounded clip set above; replacing it would give the picture
        // square upper corners.
        p.setClipRect(pictureBox, Qt::IntersectClip);
        p.drawImage(target, picture_);
    } else {
        QLinearGradient g(pictureBox.topLeft(), pictureBox.bottomRight());
        g.setColorAt(0, kidAlpha(accent, 0.28));
        g.setColorAt(1, kKidDarkBlue);
        p.fillRect(pictureBox, g);
        const QRectF mark(pictureBox.center().x() - 32, pictureBox.center().y() - 32, 64, 64);
        drawArcadeSymbol(p, mark, symbol, accent);
    }
    p.restore();

    // Title, subtitle and the status row below the picture.
    const double pad = 16;
    const double s = platform::textScaleFactor();
    QFont titleFont = font();
    titleFont.setBold(true);
    // pointSizeF() is -1 for a font set in pixels, and the lower bound then yields 8 points
    // instead of a negative size.
    titleFont.setPointSizeF(std::max(8.0, font().pointSizeF() * 1.2));
    QFont subFont = font();
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF sm(subFont);
    double y = pictureBox.bottom() + 12;
    const double textWidth = frame.width() - 2 * pad;
    p.setPen(Qt::white);
    p.setFont(titleFont);
    const QRectF titleBox(frame.left() + pad, y, textWidth, tm.lineSpacing() * 2);
    p.drawText(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title_);
    const QRectF titleUsed =
        tm.boundingRect(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title_);
    // Advances by the height the title really used, at most two lines, so the subtitle moves up
    // under a one-line title.
    y += std::min(titleUsed.height(), titleBox.height()) + 4;
    p.setPen(kKidMuted);
    p.setFont(subFont);
    const QRectF subBox(frame.left() + pad, y, textWidth, sm.lineSpacing() * 2);
    p.drawText(subBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subtitle());

    // The row grows with the text scale, to 45 at 1.5, but never drops below 30.
    const double rowHeight = 30 * std::max(1.0, s);
    // Measured from the bottom of the frame, so the status rows of tiles of equal height line up
    // however long their texts are.
    const QRectF row(frame.left() + pad, frame.bottom() - pad - rowHeight, textWidth, rowHeight);
    drawArcadeSymbol(p, QRectF(row.left(), row.top() + 4, rowHeight - 8, rowHeight - 8), symbol,
                     accent);
    const QString status = statusText();
    QFont pillFont = font();
    pillFont.setBold(true);
    const QFontMetricsF pm(pillFont);
    // The extra width holds the icon and the margins. With a row of 30 the pill is 48 wider than
    // the text, which starts 28 from the left and ends 8 before the right edge, so 12 are to
    // spare.
    const double pillWidth = pm.horizontalAdvance(status) + rowHeight + 18;
    const QRectF pill(row.right() - pillWidth, row.top(), pillWidth, rowHeight);
    QPainterPath pillShape;
    pillShape.addRoundedRect(pill, rowHeight / 2, rowHeight / 2);
    const bool open = bool(onTap_);
    p.fillPath(pillShape, open ? accent : kKidPillGrey);
    const QColor ink = open ? QColor::fromRgba(0xFF14132A) : QColor::fromRgba(0xFFD0D0DC);
    drawArcadeSymbol(p, QRectF(pill.left() + 8, pill.top() + 7, rowHeight - 14, rowHeight - 14),
                     open ? ArcadeSymbol::play : ArcadeSymbol::hourglass, ink);
    p.setPen(ink);
    p.setFont(pillFont);
    p.drawText(pill.adjusted(rowHeight - 2, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, status);

    // Highlight and frame.
    if (focused_)
        p.fillPath(shape, kidAlpha(accent, 0.15));
    else if (hovered_ && open)
        p.fillPath(shape, kidAlpha(accent, 0.07));
    p.setBrush(Qt::NoBrush);
    // Focus gives a line of 2 pixels and hovering one of 1, both in the full accent. Unlike the
    // tint above, the border does not depend on the tile being open.
    p.setPen(QPen(hovered_ || focused_ ? accent : kidAlpha(accent, 0.24), focused_ ? 2 : 1));
    p.drawPath(shape);
}

// ---- the grid ----

int KidLibraryGrid::columnsFor(double width, double textScale) {
    // Large text gets fewer, wider columns: 1000 wide gives 3 at normal scale, but 1000 / 460 =
    // 2.17, so 2, at a scale of 1.5. The clamp turns the 0 of a width below 460 into 1.
    if (textScale > 1.4)
        return std::clamp(int(std::floor(width / 460)), 1, 3);
    if (width >= 1200)
        return 4;
    if (width >= 850)
        return 3;
    if (width >= 540)
        return 2;
    return 1;
}

// Picture height plus room for the texts. One column of 300 at scale 1 gives 300 / 1.5 + 116 + 76
// = 392. The column count must be at least 1, as it is a divisor.
double KidLibraryGrid::cellHeightFor(double width, int columns, double textScale) {
    const double cell = (width - (columns - 1) * kSpacing) / columns;
    const bool large = textScale > 1.4;
    return cell / 1.5 + (large ? textScale * 140 + 80 : textScale * 116 + 76);
}

KidLibraryGrid::KidLibraryGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes the surrounding layout ask heightForWidth, so the grid gets the height its rows need
    // at the width it has.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The grid becomes the parent of the tiles, so they would be deleted with it; whoever reuses them
// must move them out first. Tiles dropped from the list are hidden but remain children.
void KidLibraryGrid::setTiles(QList<KidGameTile*> tiles) {
    for (KidGameTile* t : tiles_)
        if (!tiles.contains(t))
            t->hide();
    tiles_ = std::move(tiles);
    for (KidGameTile* t : tiles_) {
        t->setParent(this);
        // Changing a widget's parent hides it, so it has to be shown again.
        t->show();
    }
    // The new number of tiles may need another height, which the parent layout learns this way;
    // place() follows because no resize event comes when the size stays the same.
    updateGeometry();
    place();
}

int KidLibraryGrid::columns() const {
    return columnsFor(width(), platform::textScaleFactor());
}

int KidLibraryGrid::heightForWidth(int width) const {
    // An empty grid takes no height; the sum below would otherwise count -1 gaps.
    if (tiles_.isEmpty())
        return 0;
    const double s = platform::textScaleFactor();
    const int c = columnsFor(width, s);
    // Rounds up in whole numbers: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = int((tiles_.size() + c - 1) / c);
    return int(std::ceil(rows * cellHeightFor(width, c, s) + (rows - 1) * kSpacing));
}

QSize KidLibraryGrid::sizeHint() const {
    // Before the first layout there is no width yet, so 900 is assumed.
    const int w = width() > 0 ? width() : 900;
    return {w, heightForWidth(w)};
}

QSize KidLibraryGrid::minimumSizeHint() const {
    return {200, 0};
}

void KidLibraryGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Uses the same column and height functions as heightForWidth, so the tiles fit the height that
// was asked for. In three columns tile 4 goes to row 1, column 1.
void KidLibraryGrid::place() {
    const double s = platform::textScaleFactor();
    const double w = width();
    const int c = columnsFor(w, s);
    const double cellWidth = (w - (c - 1) * kSpacing) / c;
    const double cellHeight = cellHeightFor(w, c, s);
    for (int i = 0; i < tiles_.size(); ++i) {
        const int row = i / c;
        const int col = i % c;
        tiles_[i]->setGeometry(int(col * (cellWidth + kSpacing)),
                               int(row * (cellHeight + kSpacing)), int(cellWidth), int(cellHeight));
    }
}

// ---- the library ----

KidGameLibrary::KidGameLibrary(KidGameLibraryOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("kid-game-library-view"));
    // Done before anything is built, as the tiles and the showcase read the interface language.
    if (options_.interfaceLanguage.isEmpty())
        options_.interfaceLanguage = options_.language;
    entries_ = options_.entries ? *options_.entries : mergePlayerCatalogue();
    setAttribute(Qt::WA_StyledBackground);
    // The selectors match object names and the kidChip property set further down, so renaming one
    // there silently loses its style.
    setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: transparent; }"
        "#kid-muted { color: #C1BDD7; }"
        "QPushButton[kidChip=\"true\"] { color: white; background: #2B2950; border: 1px solid "
        "#494363; border-radius: 16px; padding: 6px 14px; }"
        "QPushButton[kidChip=\"true\"]:checked { background: #8BE5C5; color: #14132A; }"
        "#kid-header-card, #kid-coming-soon { background: #242544; border: 1px solid #494363; "
        "border-radius: 22px; }"
        "QPushButton#kid-retry, QPushButton#kid-coming-soon-toggle { color: #8BE5C5; background: "
        "transparent; border: none; text-align: left; font-weight: bold; }"
        "QPushButton#kid-retry:disabled { color: #6B6A80; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("kid-game-library"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; } "
                       "#qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: "
                       "transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Has no parent until the scroll area takes it over below.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("kid-game-library-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(16);

    if (options_.onLanguage) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        languageError_ = kidLabel(QString(), content, "kid-language-error");
        languageError_->hide();
        row->addWidget(languageError_);
        // The callback and the coroutine it starts may outlive this widget, so they hold a guarded
        // pointer that turns null instead of a bare one.
        QPointer<KidGameLibrary> self(this);
        row->addWidget(new ArcadeLanguageButton(
            options_.language,
            [self](QString code) {
                async::detach(QStringLiteral("arcade.kid.language"),
                              changeLanguage(self, std::move(code)));
            },
            true, content));
        column->addLayout(row);
    }
    if (options_.walletSlug && options_.journey) {
        QPointer<KidGameLibrary> self(this);
        // The builder may return null, and then the page simply has no journey.
        if (QWidget* journey =
                options_.journey(*options_.walletSlug, options_.generation, [self](QString id) {
                    if (self)
                        self->chooseWorld(id);
                })) {
            journey->setParent(content);
            column->addWidget(journey);
        }
    }
    column->addWidget(header());
    // The only part rebuild() empties and refills. It is also the parent of the tiles whenever
    // they are in no grid.
    dynamicHolder_ = new QWidget(content);
    dynamic_ = new QVBoxLayout(dynamicHolder_);
    dynamic_->setContentsMargins(0, 0, 0, 0);
    dynamic_->setSpacing(16);
    column->addWidget(dynamicHolder_);
    // Adds 10 to the column's own spacing of 16, for a gap of 26 before the showcase.
    column->addSpacing(26 - 16);
    column->addWidget(
        new UpcomingLearningShowcase(std::nullopt, options_.interfaceLanguage, content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(options_.language);
    // Tiles are made once, hidden, because each one decodes its picture in its constructor; later
    // filter changes only move them.
    for (const PlayerCatalogueEntry& e : entries_) {
        if (!e.definition().playable())
            continue;
        std::function<void()> tap;
        if (options_.onPlay) {
            // The tap holds its own copies of the definition and callback. Without onPlay it stays
            // empty, which makes the tile closed.
            const ArcadeGameDefinition definition = e.definition();
            auto play = options_.onPlay;
            tap = [play, definition] { play(definition); };
        }
        tiles_[e.id()] =
            new KidGameTile(e.definition(), copy.game(e.definition()), std::move(tap),
                            options_.preparing, options_.interfaceLanguage, dynamicHolder_);
        tiles_[e.id()]->hide();
    }
    // Comes last, since it needs the tiles and the layout created above.
    rebuild();
}

QString KidGameLibrary::text(const char* key) const {
    return ArcadeV3Copy::forLanguage(options_.language).text(QString::fromLatin1(key));
}

QWidget* KidGameLibrary::header() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("kid-header-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    row->addWidget(new KidSymbolView(ArcadeSymbol::rocket, QColor::fromRgba(0xFF8BE5C5), 48, card),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(kidLabel(text("kid.adventure"), card, "kid-adventure", 18, true));
    auto* line = kidLabel(text("kid.choose"), card, "kid-muted");
    texts->addWidget(line);
    if (options_.error) {
        texts->addWidget(kidLabel(*options_.error, card, "kid-error"));
        auto* retry = new QPushButton(text("kid.retry"), card);
        retry->setObjectName(QStringLiteral("kid-retry"));
        retry->setCursor(Qt::PointingHandCursor);
        // Without a retry callback the button is still shown beside the error, but disabled.
        if (options_.onRetry)
            connect(retry, &QPushButton::clicked, this, [this] {
                if (options_.onRetry)
                    options_.onRetry();
            });
        else
            retry->setEnabled(false);
        texts->addWidget(retry, 0, Qt::AlignLeft);
    }
    if (options_.preparing) {
        auto* bar = new QProgressBar(card);
        bar->setObjectName(QStringLiteral("kid-preparing-bar"));
        // An empty range makes the bar a busy indicator, as there is no progress figure to show.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        texts->addWidget(bar);
        texts->addWidget(kidLabel(text("kid.preparing"), card, "kid-preparing"));
    }
    row->addLayout(texts, 1);
    return card;
}

// Looks at the journey's section but not at the chosen chip, so the other chips stay on offer
// while one of them is selected.
bool KidGameLibrary::visible(const PlayerCatalogueEntry& entry) const {
    if (!entry.definition().playable())
        return false;
    return !journeySection_ || *journeySection_ == developmentalSectionName(entry.section());
}

// The id is compared with the sections' names, so one that matches none leaves no games. The chip
// choice is cleared, or it could hide the section just picked.
void KidGameLibrary::chooseWorld(const QString& worldId) {
    journeySection_ = worldId;
    chosenSection_.reset();
    rebuild();
}

// A section keeps the journey's filter in force, while no section, which is the All chip, clears
// both filters.
void KidGameLibrary::chooseSection(std::optional<DevelopmentalSection> section) {
    if (section) {
        chosenSection_ = section;
    } else {
        chosenSection_.reset();
        journeySection_.reset();
    }
    rebuild();
}

// Remakes the changing part from the two filters. Pointers taken earlier from the chips, grids or
// coming-soon panel must not be used after it.
void KidGameLibrary::rebuild() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(options_.language);
    // Tiles stay; the chips, headings and grids are made again.
    for (auto& [id, tile] : tiles_) {
        tile->hide();
        // Moves each tile out of its old grid; otherwise the tile would be deleted together with
        // that grid.
        tile->setParent(dynamicHolder_);
    }
    // The layout hands over the item but does not own the widget's life, so the item is deleted
    // here and the widget separately, once control is back in the event loop.
    while (QLayoutItem* item = dynamic_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    grids_.clear();
    chips_.clear();
    headings_.clear();
    comingSoon_ = nullptr;

    // Keeps the order of developmentalSections(); the first visible entry is enough, and the break
    // prevents a section from being listed twice.
    QList<DevelopmentalSection> withGames;
    for (DevelopmentalSection s : developmentalSections())
        for (const PlayerCatalogueEntry& e : entries_)
            if (visible(e) && e.section() == s) {
                withGames.append(s);
                break;
            }

    // The chips wrap onto further rows: a long label ("Attention & Self-Regulation") is never
    // cut at the edge of a narrow window.
    auto* chipRow = new QWidget;
    chipRow->setObjectName(QStringLiteral("kid-chips"));
    auto* chips = new widgets::FlowLayout(chipRow, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    const auto addChip = [&](const QString& label, bool selected,
                             std::optional<DevelopmentalSection> section) {
        // "&" would be taken for a shortcut mark.
        auto* chip = new QPushButton(QString(label).replace(u'&', QStringLiteral("&&")), chipRow);
        chip->setProperty("kidChip", true);
        // Keeps the label as it was, without the doubled ampersand, for chipLabels() and
        // selectedChip().
        chip->setProperty("label", label);
        chip->setAccessibleName(label);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, section] {
            // Queued, because the choice leads to a rebuild that discards the clicked chip; it
            // runs after the button has finished handling its click.
            QMetaObject::invokeMethod(
                this, [this, section] { chooseSection(section); }, Qt::QueuedConnection);
        });
        chips->addWidget(chip);
        chips_.append(chip);
    };
    // All is checked only with no filter at all, so after a journey choice no chip is checked.
    addChip(text("kid.all"), !chosenSection_ && !journeySection_, std::nullopt);
    for (DevelopmentalSection s : withGames)
        addChip(copy.section(s), chosenSection_ == s, s);
    dynamic_->addWidget(chipRow);

    for (DevelopmentalSection s : withGames) {
        // Skips the other sections' headings and grids only; their chips have been added already.
        if (chosenSection_ && *chosenSection_ != s)
            continue;
        const QString heading = copy.section(s);
        headings_.append(heading);
        dynamic_->addWidget(kidLabel(heading, nullptr, "kid-section-heading", 16, true));
        auto* grid = new KidLibraryGrid;
        grid->setObjectName(QStringLiteral("kid-grid-") + developmentalSectionName(s));
        QList<KidGameTile*> shown;
        for (const PlayerCatalogueEntry& e : entries_)
            if (visible(e) && e.section() == s)
                if (auto it = tiles_.find(e.id()); it != tiles_.end())
                    shown.append(it->second);
        grid->setTiles(shown);
        grids_[int(s)] = grid;
        dynamic_->addWidget(grid);
    }
    // A journey world alone does not remove this panel; a chosen chip does.
    if (!chosenSection_)
        dynamic_->addWidget(comingSoon());
}

QWidget* KidGameLibrary::comingSoon() {
    const ArcadeV3Copy copy = ArcadeV3Copy::forLanguage(options_.language);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("kid-coming-soon"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 14, 18, 14);
    auto* toggle = new QPushButton(text("kid.comingSoon"), panel);
    toggle->setObjectName(QStringLiteral("kid-coming-soon-toggle"));
    toggle->setCheckable(true);
    // The open state lives in a member, so it survives rebuilds. It is set before the signal is
    // connected and therefore triggers nothing.
    toggle->setChecked(comingSoonOpen_);
    column->addWidget(toggle);
    column->addWidget(kidLabel(text("kid.inDevelopment"), panel, "kid-muted"));
    auto* list = new QWidget(panel);
    list->setObjectName(QStringLiteral("kid-coming-soon-list"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 6, 0, 0);
    for (const ArcadeGameDefinition& d : ArcadeGameRepository::all()) {
        // Leaves out checks as well as the games that can already be played.
        if (d.check || d.playable())
            continue;
        auto* row = new QHBoxLayout;
        row->addWidget(new KidSymbolView(ArcadeSymbol::upcoming, kKidMuted, 22, list), 0,
                       Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(kidLabel(copy.game(d), list, "kid-coming-soon-title", 0, true));
        texts->addWidget(kidLabel(copy.text(QStringLiteral("comingSoon")), list, "kid-muted"));
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    list->setVisible(comingSoonOpen_);
    column->addWidget(list);
    // The list can be captured as a bare pointer because it and the toggle are children of the
    // same panel.
    connect(toggle, &QPushButton::toggled, this, [this, list](bool open) {
        comingSoonOpen_ = open;
        list->setVisible(open);
    });
    comingSoon_ = panel;
    return panel;
}

// Takes the guarded pointer and the code by value, since both must live in the coroutine while it
// waits. On success it changes nothing here; a failure shows a message in the language that was
// set at the start.
QCoro::Task<void> KidGameLibrary::changeLanguage(QPointer<KidGameLibrary> self, QString code) {
    if (!self || !self->options_.onLanguage)
        co_return;
    const bool af = self->options_.language == u"af";
    try {
        // Inside the try block, so an exception thrown by the call itself is caught like one from
        // the awaited task.
        auto change = self->options_.onLanguage(std::move(code));
        co_await std::move(change);
    } catch (...) {
        // The widget may have been destroyed during the wait, so the pointer is tested a second
        // time.
        if (!self || !self->languageError_)
            co_return;
        self->languageError_->setText(
            af ? QStringLiteral("Jou taal kon nie gestoor word nie. Probeer weer.")
               : QStringLiteral("Could not save your language. Try again."));
        self->languageError_->show();
    }
}

QStringList KidGameLibrary::chipLabels() const {
    QStringList out;
    for (QPushButton* c : chips_)
        out << c->property("label").toString();
    return out;
}

QString KidGameLibrary::selectedChip() const {
    // Gives an empty text when no chip is checked, which is the case after choosing a journey
    // world.
    for (QPushButton* c : chips_)
        if (c->isChecked())
            return c->property("label").toString();
    return {};
}

QStringList KidGameLibrary::sectionHeadings() const {
    return headings_;
}

QList<KidGameTile*> KidGameLibrary::tiles() const {
    QList<KidGameTile*> out;
    for (const auto& [section, grid] : grids_)
        for (KidGameTile* t : grid->findChildren<KidGameTile*>(Qt::FindDirectChildrenOnly))
            if (t->isVisibleTo(grid))
                out << t;
    return out;
}

bool KidGameLibrary::comingSoonShown() const {
    return comingSoon_ != nullptr;
}

QStringList KidGameLibrary::comingSoonTitles() const {
    QStringList out;
    // Finds the titles whether the list is folded or open; the result is empty only if there is no
    // panel or nothing is listed in it.
    if (comingSoon_)
        for (QLabel* l :
             comingSoon_->findChildren<QLabel*>(QStringLiteral("kid-coming-soon-title")))
            out << l->text();
    return out;
}

KidLibraryGrid* KidGameLibrary::gridOf(DevelopmentalSection section) const {
    // Null when the section has no visible games or is filtered out by the chosen chip.
    const auto it = grids_.find(int(section));
    return it == grids_.end() ? nullptr : it->second;
}

QString KidGameLibrary::languageError() const {
    // Tests for explicit hiding, so a message that was set counts even while the page is not on
    // screen.
    return languageError_ && !languageError_->isHidden() ? languageError_->text() : QString();
}

} // namespace tessaly::arcade
