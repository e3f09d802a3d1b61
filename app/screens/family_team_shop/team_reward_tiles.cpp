/*
 * Draws team rewards as tiles and arranges them in a grid or a single column. A tile stacks a
 * picture over a body of texts and buttons and derives its height from its width. TeamRewardGrid
 * and TeamRewardStack have no QLayout: their place() either only measures or also moves the
 * children, so the height reported and the geometry given come from the same sums. Both keep a few
 * measured heights, which must be dropped whenever a child or the list changes; a LayoutRequest
 * event from a child does this. Painting goes through paintShared(), whose key has to name
 * whatever changes the drawing besides the size.
 */
#include "app/screens/family_team_shop/team_reward_tiles.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_team_shop/team_reward_art.h"
#include "app/ui/zovu_look.h"
#include "app/utils/student_asset_utils.h"

#include <QAbstractButton>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

namespace {

// In an ink of its own rather than a style sheet of its own: a tile's texts keep their shaped
// lines and measures, and a page of tiles styles none of them.
QLabel* teamTileLabel(const QString& text, double size, int weight, QRgb colour, QWidget* parent) {
    ui::TextLabel* label =
        bits::inkedPlainLabel(text, QColor(QColor::fromRgba(colour).rgb()), parent);
    label->setFont(bits::familyFont(size, weight));
    // A page of tiles repaints whole as the column above it changes: each text is drawn once.
    label->setKeptPicture(true);
    return label;
}

// Builds the clip for a picture: a plain rectangle, all corners rounded, or only the top two.
QPainterPath teamPictureShape(const QRectF& r, double radius, bool topOnly) {
    QPainterPath path;
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    if (!topOnly) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Angles count anticlockwise from three o'clock, so 180 with a sweep of -90 runs from the left
    // edge up to the top. For a box 100 wide at the origin with radius 19, the path goes from (0,
    // 19) to (19, 0), along to (81, 0) and round to (100, 19).
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// The small dark pill over a tile's picture.
class TeamRewardBadge : public QLabel {
public:
    TeamRewardBadge(const QString& text, QWidget* parent) : QLabel(parent) {
        // Keeps markup in the text from being interpreted; it is shown as typed.
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The pill is the same for every badge of a size: drawn once and copied.
        paintShared(this, QStringLiteral("team-reward-badge"), [this](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(bits::withAlpha(QColor::fromRgba(zovu::kLavender), 0.5), 1));
            p.setBrush(bits::withAlpha(QColor::fromRgba(zovu::kDeep), 0.86));
            // Half a pixel inwards puts the one-pixel outline on whole pixels and inside the
            // widget.
            const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        });
        // The text comes after the pill, which would otherwise cover it.
        QLabel::paintEvent(event);
    }
};

} // namespace

// Settles which of three looks the picture has. With bundled art, image_ is drawn; if that file
// can't be read, image_ stays null and a gift glyph stands in; without bundled art, a
// FamilyPicture child sits on a plain ground.
TeamRewardPicture::TeamRewardPicture(std::optional<QString> visualId, QWidget* parent)
    : QWidget(parent), art_(TeamRewardArt::asset(visualId)) {
    setObjectName(QStringLiteral("team-reward-picture"));
    // Lets clicks pass through to the tile, also those on the badge, which is a child of this
    // widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (art_) {
        QImageReader reader(QDir(utils::AssetManifestCache::bundleFolder()).filePath(*art_));
        // The size is asked for before decoding, so that a large file is scaled while it is read.
        // The height follows in proportion; if the size is unknown, the image is read unscaled.
        const QSize full = reader.size();
        if (full.isValid() && full.width() > 0)
            reader.setScaledSize(
                QSize(kDecodeWidth,
                      int(std::lround(double(full.height()) * kDecodeWidth / full.width()))));
        image_ = reader.read();
    } else {
        picture_ = new FamilyPicture(visualId.value_or(QString()), {}, false, 82, this);
        // The tile's texts say what the reward is; the picture stays out of the reading order.
        picture_->setAccessibleName(QString());
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void TeamRewardPicture::setCornerRadius(double radius, bool topOnly) {
    // The radius and the corner choice are both part of the paint key, so the next paint does not
    // reuse a picture with other corners.
    radius_ = radius;
    topOnly_ = topOnly;
    update();
}

void TeamRewardPicture::setFixedPictureHeight(int height) {
    fixedHeight_ = height;
    // The new policy carries no height-for-width flag, so a layout stops deriving the height from
    // the width. heightForWidth() returns the fixed height as well, for callers that ask it
    // directly.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(policy);
    setFixedHeight(height);
    updateGeometry();
}

int TeamRewardPicture::heightForWidth(int width) const {
    if (fixedHeight_ > 0)
        return fixedHeight_;
    return int(std::lround(width / kRatio));
}

QSize TeamRewardPicture::sizeHint() const {
    return {244, heightForWidth(244)};
}

void TeamRewardPicture::resizeEvent(QResizeEvent*) {
    // The child is in no layout and has to be centred by hand on each resize. One 82 wide in a box
    // 244 wide goes to x = 81.
    if (picture_)
        picture_->move((width() - picture_->width()) / 2, (height() - picture_->height()) / 2);
}

void TeamRewardPicture::paintEvent(QPaintEvent*) {
    // All it draws comes from its art, corners and size: drawn once and copied, as scaling the
    // art into its rounded corners is most of a tile's paint.
    const QString key = QStringLiteral("team-reward-picture:%1:%2:%3:%4")
                            .arg(art_.value_or(QStringLiteral("-")))
                            .arg(int(image_.isNull()))
                            .arg(radius_)
                            .arg(int(topOnly_));
    // Pictures without bundled art share the "-" entry, since only their common ground is drawn
    // here; what tells them apart is painted by the child widget.
    paintShared(this, key, [this](QPainter& p) { paintPicture(p); });
}

void TeamRewardPicture::paintPicture(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    // Everything below is cut to this shape, including the plain fills.
    p.setClipPath(teamPictureShape(box, radius_, topOnly_));
    const QColor lavender = QColor::fromRgba(zovu::kLavender);
    if (!art_) {
        p.fillRect(box, QColor::fromRgba(zovu::kDeep));
        p.fillRect(box, bits::withAlpha(lavender, 0.22));
        return;
    }
    if (!image_.isNull()) {
        // Cover: scale to fill, crop the overflow evenly.
        const QSizeF source = image_.size();
        // The larger ratio fills both directions. A 400 by 300 source in a 200 by 100 box gives
        // max(0.5, 0.33) = 0.5, so 400 by 200 of the source is shown, starting 50 down.
        const double scale = std::max(box.width() / source.width(), box.height() / source.height());
        const QSizeF shown(box.width() / scale, box.height() / scale);
        const QRectF from((source.width() - shown.width()) / 2,
                          (source.height() - shown.height()) / 2, shown.width(), shown.height());
        p.drawImage(box, image_, from);
        return;
    }
    p.fillRect(box, QColor::fromRgba(zovu::kSurface));
    // Takes 45 percent of the shorter side but at least 24: a 200 by 100 box gives 45, a 40 by 40
    // box gives 24 instead of 18.
    const int glyph = std::max(24, int(std::min(box.width(), box.height()) * 0.45));
    const QPixmap gift =
        familyGlyph(QStringLiteral("surprise"), lavender, glyph, devicePixelRatioF());
    p.drawPixmap(QPointF((box.width() - glyph) / 2, (box.height() - glyph) / 2), gift);
}

// The input's buttons are moved under the tile's body, which from then on owns them; null buttons
// are left out. The tap function has been moved out of the input, so onTap_ must be used from here
// on.
TeamRewardTile::TeamRewardTile(TeamRewardTileInput input, QWidget* parent)
    : QFrame(parent), onTap_(std::move(input.onTap)), muted_(input.muted) {
    setObjectName(QStringLiteral("team-reward-tile"));
    setAttribute(Qt::WA_StyledBackground, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (onTap_)
        setCursor(Qt::PointingHandCursor);

    auto* outer = new QVBoxLayout(this);
    // Leaves one pixel for the border that paintEvent() draws around the content.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    picture_ = new TeamRewardPicture(input.visualId, this);
    // The tile's own radius is 20 and the picture sits one pixel inside it, so 19 keeps the two
    // curves parallel. The lower corners stay square where the body begins.
    picture_->setCornerRadius(19, true);
    outer->addWidget(picture_);
    if (!input.badge.isEmpty()) {
        auto* badge = new TeamRewardBadge(input.badge, picture_);
        badge->setObjectName(QStringLiteral("team-reward-badge"));
        badge->setFont(bits::familyFont(12, QFont::Bold));
        badge->setStyleSheet(
            QStringLiteral("color: %1; background: transparent; padding: 3px 10px;")
                .arg(QColor::fromRgba(zovu::kText).name()));
        // The badge is in no layout. Its size can be taken only after the font and the padding are
        // set, as both change it.
        badge->adjustSize();
        badge->move(10, 10);
    }

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("team-reward-tile-body"));
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(14, 12, 14, 14);
    column_->setSpacing(6);
    QLabel* title = teamTileLabel(input.title, 18, QFont::ExtraBold, zovu::kText, body);
    title->setObjectName(QStringLiteral("team-reward-title"));
    column_->addWidget(title);
    // The main button is added at just one of two places: here, under the title, or after the
    // price and the note.
    if (input.buttonFirst && input.mainButton) {
        input.mainButton->setParent(body);
        column_->addWidget(input.mainButton);
    }
    QLabel* description = teamTileLabel(input.description, 13, QFont::Normal, zovu::kMuted, body);
    description->setObjectName(QStringLiteral("team-reward-description"));
    column_->addWidget(description);
    QLabel* price = teamTileLabel(input.priceLabel, 15, QFont::ExtraBold, zovu::kLavender, body);
    price->setObjectName(QStringLiteral("team-reward-price"));
    column_->addWidget(price);
    if (input.note) {
        QLabel* note = teamTileLabel(*input.note, 12, QFont::Normal, zovu::kMuted, body);
        note->setObjectName(QStringLiteral("team-reward-note"));
        column_->addWidget(note);
    }
    if (!input.buttonFirst && input.mainButton) {
        input.mainButton->setParent(body);
        column_->addWidget(input.mainButton);
    }
    if (input.secondButton) {
        input.secondButton->setParent(body);
        input.secondButton->setFlat(true);
        column_->addWidget(input.secondButton);
    }
    // The stretch gives the body any spare height, for instance when the grid makes a tile as tall
    // as its neighbour.
    outer->addWidget(body, 1);
}

void TeamRewardTile::setTappable(bool tappable) {
    // The state is stored even for a tile without a tap function; only the cursor depends on
    // having one.
    if (tappable_ == tappable)
        return;
    tappable_ = tappable;
    if (!onTap_)
        return;
    if (tappable_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QColor TeamRewardTile::borderColour() const {
    return bits::withAlpha(QColor::fromRgba(zovu::kLavender), muted_ ? 0.16 : 0.42);
}

int TeamRewardTile::heightForWidth(int width) const {
    // The height comes from the layout's contents, so wrapped texts make a narrow tile taller.
    return layout()->totalHeightForWidth(width);
}

QSize TeamRewardTile::sizeHint() const {
    const int w = 244;
    return {w, heightForWidth(w)};
}

QSize TeamRewardTile::minimumSizeHint() const {
    // Stands in for the layout's own minimum, which would grow with the contents.
    return {120, 0};
}

void TeamRewardTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Clip everything the tile holds to its rounded shape.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    // The mask limits clicks as well as painting, so the cut corners belong to whatever lies
    // behind. It depends on the size and is therefore rebuilt on each resize.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void TeamRewardTile::paintEvent(QPaintEvent*) {
    // Every tile of a size and look has the same panel: drawn once and copied.
    paintShared(this,
                muted_ ? QStringLiteral("team-reward-tile:muted")
                       : QStringLiteral("team-reward-tile"),
                [this](QPainter& p) {
                    p.setRenderHint(QPainter::Antialiasing);
                    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
                    p.setPen(QPen(borderColour(), 1));
                    p.setBrush(QColor::fromRgba(zovu::kSurface));
                    p.drawRoundedRect(box, 20, 20);
                });
}

void TeamRewardTile::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the tile cancels the tap. An enabled button inside the tile takes its own
    // clicks, so they do not also run onTap_.
    if (onTap_ && tappable_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        onTap_();
        return;
    }
    // QWidget ignores the event by default, which lets it go on to the parent.
    QFrame::mouseReleaseEvent(event);
}

TeamRewardGrid::TeamRewardGrid(std::vector<QWidget*> tiles, QWidget* parent)
    : QWidget(parent), tiles_(std::move(tiles)) {
    setObjectName(QStringLiteral("team-reward-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (QWidget* tile : tiles_) {
        tile->setParent(this);
        // setParent() hides a widget, so it has to be shown again. The tiles get their geometry
        // from the first resize.
        tile->show();
    }
}

// Tiles that drop out are hidden but not deleted, and stay children of the grid. The old list is
// still read here, so a tile must not be deleted while the grid holds it.
void TeamRewardGrid::setTiles(std::vector<QWidget*> tiles) {
    // Compares pointers and their order only. New contents in the same tiles reach the grid as a
    // LayoutRequest.
    if (tiles == tiles_)
        return;
    heights_.clear();
    for (QWidget* tile : tiles_)
        if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end() && tile->parent() == this)
            tile->hide();
    tiles_ = std::move(tiles);
    for (QWidget* tile : tiles_) {
        if (tile->parentWidget() != this)
            tile->setParent(this);
        tile->show();
    }
    updateGeometry();
    place(width(), true);
}

TeamRewardGridLayout TeamRewardGrid::layoutFor(int width, double textScale) {
    // Large text wins over width: at 720 wide a scale of 1.0 gives three columns, but 1.5 gives
    // one. Widths from 340 to 699 get two.
    int columns = 2;
    if (width < 340 || textScale > 1.4)
        columns = 1;
    else if (width >= 700)
        columns = 3;
    // Whole-number division may leave a pixel or two free at the right edge. The lower bound of 0
    // covers widths smaller than the gaps.
    return {columns, std::max(0, (width - kGap * (columns - 1)) / columns)};
}

void TeamRewardGrid::setTextScale(std::optional<double> scale) {
    // None goes back to the platform's scale. The columns may change with it, so the tiles are
    // placed anew at once.
    textScale_ = scale;
    heights_.clear();
    updateGeometry();
    place(width(), true);
}

double TeamRewardGrid::textScale() const {
    return textScale_ ? *textScale_ : platform::textScaleFactor();
}

TeamRewardGridLayout TeamRewardGrid::currentLayout() const {
    return layoutFor(width(), textScale());
}

// Works row by row and returns the full height; the tiles are moved only when apply is set.
// Without tiles the height is 0.
int TeamRewardGrid::place(int width, bool apply) const {
    const TeamRewardGridLayout grid = layoutFor(width, textScale());
    int y = 0;
    int total = 0;
    for (size_t start = 0; start < tiles_.size(); start += size_t(grid.columns)) {
        const size_t end = std::min(tiles_.size(), start + size_t(grid.columns));
        int rowHeight = 0;
        for (size_t i = start; i < end; ++i) {
            QWidget* tile = tiles_[i];
            const int h = tile->hasHeightForWidth() ? tile->heightForWidth(grid.childWidth)
                                                    : tile->sizeHint().height();
            // The tallest tile sets the height of its row. Heights of 200 and 240 in one row give
            // 240 to both.
            rowHeight = std::max(rowHeight, h);
        }
        for (size_t i = start; i < end; ++i) {
            if (apply)
                tiles_[i]->setGeometry(int(i - start) * (grid.childWidth + kGap), y,
                                       grid.childWidth, rowHeight);
        }
        // total stops at the bottom of the row, so the gap added for the next row is not counted
        // after the last one.
        total = y + rowHeight;
        y = total + kGap;
    }
    return total;
}

int TeamRewardGrid::heightKey(int width) const {
    // Kept per width and text scale: the scale is the platform's until one is set.
    return width * 64 + int(std::lround(textScale() * 8));
}

int TeamRewardGrid::heightForWidth(int width) const {
    const int key = heightKey(width);
    for (const auto& [at, height] : heights_)
        if (at == key)
            return height;
    const int height = place(width, false);
    // At most four heights are kept and the oldest goes first, which is enough for a layout that
    // asks about a few widths in turn.
    if (heights_.size() >= 4)
        heights_.removeFirst();
    heights_.append({key, height});
    return height;
}

bool TeamRewardGrid::event(QEvent* event) {
    // A tile's measures changed: the grid asks again and takes its new place, the height of
    // which the layout asks for next.
    if (event->type() == QEvent::LayoutRequest) {
        // Must come before the new measuring, or heightForWidth() would go on returning heights
        // from before the change.
        heights_.clear();
        updateGeometry();
        const int height = place(width(), true);
        heights_.append({heightKey(width()), height});
    }
    return QWidget::event(event);
}

QSize TeamRewardGrid::sizeHint() const {
    // Before the grid has a real width, the hint is taken at 340, the narrowest width with two
    // columns.
    const int w = std::max(width(), 340);
    return {w, heightForWidth(w)};
}

QSize TeamRewardGrid::minimumSizeHint() const {
    // Lets a surrounding layout make the grid as narrow as it likes; the column count adapts.
    return {0, 0};
}

void TeamRewardGrid::resizeEvent(QResizeEvent*) {
    // The kept heights stay valid here, since each is stored under its width.
    place(width(), true);
}

TeamRewardStack::TeamRewardStack(int gap, QWidget* parent) : QWidget(parent), gap_(gap) {
    setObjectName(QStringLiteral("team-reward-stack"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Dropped cards are hidden, not deleted, unless they have already moved to another parent. Cards
// in the old list must still exist when this runs.
void TeamRewardStack::setCards(std::vector<QWidget*> cards) {
    if (cards == cards_)
        return;
    QSet<QWidget*> kept(cards.begin(), cards.end());
    for (QWidget* card : cards_)
        if (!kept.contains(card) && card->parent() == this)
            card->hide();
    cards_ = std::move(cards);
    for (QWidget* card : cards_) {
        if (card->parentWidget() != this)
            card->setParent(this);
        // Covers both a card hidden by setParent() and one that was dropped earlier and now
        // returns.
        if (card->isHidden())
            card->show();
    }
    changed();
}

void TeamRewardStack::changed() {
    // Both kept measures depend on the cards, so both go before the layout is told to ask again.
    heights_.clear();
    minimumWidth_.reset();
    updateGeometry();
    // The height it takes now is the one the layout asks for next, at the width it has.
    heights_.append({width(), place(width(), true)});
}

int TeamRewardStack::place(int width, bool apply) const {
    int y = 0;
    bool first = true;
    for (QWidget* card : cards_) {
        // A hidden card takes neither height nor gap. Cards of 100 and 80 with a hidden one
        // between them and a gap of 10 make 190.
        if (card->isHidden())
            continue;
        if (!first)
            y += gap_;
        first = false;
        const int h =
            card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        // setGeometry() does not go below a widget's minimum height. Counting that minimum here
        // keeps the next card from starting too high and overlapping.
        const int height = std::max(h, card->minimumHeight());
        if (apply)
            card->setGeometry(0, y, width, height);
        y += height;
    }
    return y;
}

int TeamRewardStack::heightForWidth(int width) const {
    // The width alone is the key, so changed() must run whenever a card's measure or visibility
    // changes.
    for (const auto& [at, height] : heights_)
        if (at == width)
            return height;
    const int height = place(width, false);
    if (heights_.size() >= 4)
        heights_.removeFirst();
    heights_.append({width, height});
    return height;
}

QSize TeamRewardStack::sizeHint() const {
    // At the width it has: a card asked for its own hint measures itself at another width,
    // which costs every card its kept height.
    const int w = std::max(width(), minimumSizeHint().width());
    return {w, heightForWidth(w)};
}

QSize TeamRewardStack::minimumSizeHint() const {
    // As wide as its widest card at its smallest, as the column holding the cards was.
    if (!minimumWidth_) {
        int w = 0;
        for (QWidget* card : cards_)
            if (!card->isHidden())
                w = std::max(w, std::max(card->minimumWidth(), card->minimumSizeHint().width()));
        minimumWidth_ = w;
    }
    return {*minimumWidth_, 0};
}

bool TeamRewardStack::event(QEvent* event) {
    // Cards post this event when their size hints change; the stack then measures and places them
    // again.
    if (event->type() == QEvent::LayoutRequest)
        changed();
    return QWidget::event(event);
}

void TeamRewardStack::resizeEvent(QResizeEvent*) {
    place(width(), true);
}

} // namespace tessaly::family
