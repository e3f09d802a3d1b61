/*
 * Provides the building blocks of the player sections: a colour style per kind, a header and panel
 * that use it, action tiles with a grid to arrange them, and a player's avatar. Header and panel
 * choose their colours from the page they sit on, so the header restyles when it is moved or shown
 * and the panel works its colour out at each paint. The tile measures and paints with the same
 * offsets and fonts, and the grid uses one routine for both measuring and placing; each pair has
 * to stay in step.
 */
#include "app/screens/family_presentation/player_sections.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/player_section_rules.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/ui/zovu_look.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessaly::family {

// The styles are function statics, built on first use and alive until the program ends, so callers
// may keep the reference. Any value outside the named kinds falls through to the razur style.
const PlayerSectionStyle& PlayerSectionStyle::of(PlayerSectionKind kind) {
    static const PlayerSectionStyle learning{QColor::fromRgba(0xFF9BDCFF),
                                             QColor::fromRgba(0xFF145B88), QStringLiteral("book")};
    static const PlayerSectionStyle family{QColor::fromRgba(0xFFFFBD9A),
                                           QColor::fromRgba(0xFF8A3E14), QStringLiteral("star")};
    static const PlayerSectionStyle razur{QColor::fromRgba(0xFF7DE2BD),
                                          QColor::fromRgba(0xFF116747), QStringLiteral("bag")};
    switch (kind) {
    case PlayerSectionKind::learning:
        return learning;
    case PlayerSectionKind::family:
        return family;
    case PlayerSectionKind::razur:
        break;
    }
    return razur;
}

// Mixes each channel separately and returns an opaque colour, ignoring the surface's alpha. On the
// dark surface's red of 32 with the family red of 255, the result is 32 x 0.89 + 255 x 0.11, about
// 57.
QColor PlayerSectionStyle::background(const QColor& surface) const {
    // A light tint: one part in nine of the bright colour over the surface.
    constexpr double t = 0.11;
    return QColor::fromRgbF(float(surface.redF() * (1 - t) + bright.redF() * t),
                            float(surface.greenF() * (1 - t) + bright.greenF() * t),
                            float(surface.blueF() * (1 - t) + bright.blueF() * t), 1.0f);
}

bool playerSectionDark(const QWidget* widget) {
    return !bits::onLightFamilyPage(widget);
}

namespace {

// Dark pages use a fixed colour because their look does not come from the palette; light pages
// follow the widget's palette.
QColor sectionSurface(const QWidget* w) {
    return playerSectionDark(w) ? QColor::fromRgba(0xFF20283D) : w->palette().color(QPalette::Base);
}

QColor sectionMuted(const QWidget* w) {
    return playerSectionDark(w) ? QColor::fromRgba(0xFFBCC6D9)
                                : w->palette().color(QPalette::PlaceholderText);
}

} // namespace

// Builds the badge and the two texts, then calls restyle() last because it touches all three
// labels. The colours set here are provisional, as the header may not be on its final page yet.
PlayerSectionHeader::PlayerSectionHeader(PlayerSectionKind kind, QString title, QString subtitle,
                                         QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setObjectName(QStringLiteral("player-section-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(11);
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("player-section-badge"));
    badge_->setFixedSize(36, 36);
    badge_->setAlignment(Qt::AlignCenter);
    // Decoration only: the title says what the section is.
    badge_->setAccessibleName(QString());
    badge_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(badge_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    title_ = bits::plainLabel(title, this);
    title_->setObjectName(QStringLiteral("player-section-title"));
    title_->setFont(bits::familyFont(18, 800));
    title_->setAccessibleName(title);
    // QLabel carries no heading role of its own, so the description tells screen readers that this
    // text is one.
    title_->setAccessibleDescription(QStringLiteral("heading"));
    subtitle_ = bits::plainLabel(subtitle, this);
    subtitle_->setObjectName(QStringLiteral("player-section-subtitle"));
    subtitle_->setFont(bits::familyFont(12));
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    restyle();
}

// A new parent can mean a move between a dark and a light page, and a new palette changes the
// muted text on light ones. restyle() sets style sheets on the child labels only, so it does not
// send this widget another palette change and cannot loop.
void PlayerSectionHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// Qt sends ParentChange only to the widget that was moved, not to its descendants. If an ancestor
// was placed on another page, this is where the header catches up.
void PlayerSectionHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restyle();
}

void PlayerSectionHeader::restyle() {
    const PlayerSectionStyle& style = PlayerSectionStyle::of(kind_);
    const QColor fg = style.foreground(playerSectionDark(this));
    // The glyph is a pixmap with its colour drawn in, so a style sheet cannot recolour it and it
    // has to be drawn again.
    badge_->setPixmap(familyGlyph(style.icon, fg, 20));
    badge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                              .arg(bits::rgba(bits::withAlpha(style.bright, 0.18))));
    title_->setStyleSheet(QStringLiteral("color: %1; line-height: 120%;").arg(fg.name()));
    subtitle_->setStyleSheet(
        QStringLiteral("color: %1; line-height: 140%;").arg(sectionMuted(this).name()));
}

PlayerSectionPanel::PlayerSectionPanel(PlayerSectionKind kind, std::vector<QWidget*> content,
                                       int padding, QWidget* parent)
    : QFrame(parent), kind_(kind) {
    setObjectName(QStringLiteral("player-section-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    // Null entries are skipped, so callers can pass optional parts without filtering them. The
    // layout makes the panel the parent of the rest.
    for (QWidget* w : content)
        if (w)
            column->addWidget(w);
}

QColor PlayerSectionPanel::backgroundColour() const {
    return PlayerSectionStyle::of(kind_).background(sectionSurface(this));
}

void PlayerSectionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px outline on whole pixels. For a width of 100 the
    // rectangle runs from 0.5 to 99.5 and the stroke covers exactly the first and last pixel;
    // without it half the line would be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(bits::withAlpha(PlayerSectionStyle::of(kind_).bright, 0.55), 1));
    p.setBrush(backgroundColour());
    p.drawRoundedRect(r, 20, 20);
}

// The subtitle parameter has been moved into subtitle_ before the body runs, so the description
// must be read from the member. The animation drives glow_ between 0 and 1, and each step repaints
// the tile.
PlayerActionTile::PlayerActionTile(QString title, QString subtitle, QIcon icon, QColor colour,
                                   std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), subtitle_(std::move(subtitle)), colour_(colour) {
    setObjectName(QStringLiteral("player-action-tile"));
    setText(title);
    setIcon(icon);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    animation_ = new QVariantAnimation(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        glow_ = v.toDouble();
        update();
    });
    // Calling an empty std::function throws, so the click is connected only when a handler was
    // given.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize PlayerActionTile::sizeHint() const {
    return {260, heightForWidth(260)};
}

// Adds up the column that paintEvent() draws: margin 16, icon 26, gap 10, title, gap 4, subtitle,
// margin 16. With a title 20 high and a subtitle 16 high that gives 108. The text width has a
// floor of 40, so a tile 50 wide measures its wrapping at 40 and not at 18. A change to an offset
// or font here must be repeated there.
int PlayerActionTile::heightForWidth(int width) const {
    const int inner = std::max(40, width - 32);
    const QFontMetrics title(bits::familyFont(16, QFont::Bold));
    const QFontMetrics sub(bits::familyFont(13));
    const int titleH =
        title.boundingRect(QRect(0, 0, inner, 1000), Qt::TextWordWrap, text()).height();
    const int subH =
        sub.boundingRect(QRect(0, 0, inner, 1000), Qt::TextWordWrap, subtitle_).height();
    return 16 + 26 + 10 + titleH + 4 + subH + 16;
}

// The animation starts from the present glow, not from 0, so a pointer that returns while the tile
// is fading at 0.6 continues from 0.6 without a jump. leaveEvent() does the same towards 0.
void PlayerActionTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    animation_->stop();
    animation_->setDuration(ZovuLook::motion(this, 200));
    animation_->setStartValue(glow_);
    animation_->setEndValue(1.0);
    animation_->start();
}

void PlayerActionTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    animation_->stop();
    animation_->setDuration(ZovuLook::motion(this, 200));
    animation_->setStartValue(glow_);
    animation_->setEndValue(0.0);
    animation_->start();
}

void PlayerActionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The outline's alpha goes from 0.45 at rest to 0.75 under the pointer.
    p.setPen(QPen(bits::withAlpha(colour_, 0.45 + 0.3 * glow_), 1));
    p.setBrush(QColor::fromRgba(0xFF161C2E));
    p.drawRoundedRect(r, 18, 18);
    // An opaque base is drawn first and the accent tint over it, so the tile looks the same on any
    // page. The tint's alpha is 0.10 at rest, 0.18 when hovered and 0.28 when also pressed. The
    // pen is still set, so this second pass strokes the outline again and makes it denser.
    p.setBrush(bits::withAlpha(colour_, 0.10 + 0.08 * glow_ + (isDown() ? 0.1 : 0)));
    p.drawRoundedRect(r, 18, 18);
    const int inner = width() - 32;
    if (!icon().isNull())
        icon().paint(&p, QRect(16, 16, 26, 26));
    // The forward arrow at the row's end, in the accent colour.
    QPen arrow(colour_, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(arrow);
    // The height of 29 is the middle of the icon, 16 + 13, which keeps arrow and icon on one line.
    const QPointF tip(width() - 18, 29);
    p.drawLine(QPointF(tip.x() - 12, tip.y()), tip);
    p.drawLine(QPointF(tip.x() - 5, tip.y() - 5), tip);
    p.drawLine(QPointF(tip.x() - 5, tip.y() + 5), tip);
    p.setPen(QColor::fromRgba(0xFFF5F6FF));
    p.setFont(bits::familyFont(16, QFont::Bold));
    // The title starts at 52, which is 16 + 26 + 10. Its wrapped height decides where the subtitle
    // begins: a title 20 high puts it at 76.
    const QRect titleBox =
        QFontMetrics(p.font()).boundingRect(QRect(16, 52, inner, 1000), Qt::TextWordWrap, text());
    p.drawText(QRect(16, 52, inner, titleBox.height()), Qt::TextWordWrap, text());
    p.setPen(QColor::fromRgba(0xFFBCC6D9));
    p.setFont(bits::familyFont(13));
    p.drawText(QRect(16, 52 + titleBox.height() + 4, inner, 1000), Qt::TextWordWrap, subtitle_);
}

// The grid becomes the parent of every tile and positions them itself, with no layout. Entries
// must not be null here, unlike in PlayerSectionPanel.
PlayerActionGrid::PlayerActionGrid(std::vector<QWidget*> tiles, QWidget* parent)
    : QWidget(parent), tiles_(std::move(tiles)) {
    setObjectName(QStringLiteral("player-action-grid"));
    for (QWidget* t : tiles_)
        t->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Walks the tiles row by row and returns the total height; only with apply set does it move them.
// Both modes store the column count and tile width, so these reflect the last width asked about.
// The column count must be at least 1, or the outer loop would not advance.
int PlayerActionGrid::place(int width, bool apply) const {
    columns_ = playerActionGridColumns(width, platform::textScaleFactor());
    tileWidth_ = playerActionTileWidth(width, columns_);
    int y = 0;
    for (std::size_t i = 0; i < tiles_.size(); i += std::size_t(columns_)) {
        int rowHeight = 0;
        for (int c = 0; c < columns_ && i + std::size_t(c) < tiles_.size(); ++c) {
            QWidget* t = tiles_[i + std::size_t(c)];
            const int w = int(tileWidth_);
            // The tallest tile sets the height of its row, which is why measuring takes a full
            // pass before any tile is placed. Heights of 108 and 124 give both tiles 124, and the
            // next row starts 136 further down.
            const int h = t->hasHeightForWidth() ? t->heightForWidth(w) : t->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        for (int c = 0; c < columns_ && i + std::size_t(c) < tiles_.size(); ++c)
            if (apply)
                tiles_[i + std::size_t(c)]->setGeometry(int(c * (tileWidth_ + 12)), y,
                                                        int(tileWidth_), rowHeight);
        y += rowHeight + 12;
    }
    // Takes off the gap added after the last row. An empty grid is handled apart, as it would
    // otherwise report -12.
    return tiles_.empty() ? 0 : y - 12;
}

int PlayerActionGrid::heightForWidth(int width) const {
    return place(width, false);
}

QSize PlayerActionGrid::sizeHint() const {
    return {560, heightForWidth(560)};
}

// The only call that moves tiles, so they get their geometry once the grid has a real width.
void PlayerActionGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width(), true);
}

std::optional<arcade::DodarAderur> FamilyPlayerAvatar::appearance(const FamilyPlayer& player) {
    return familyPlayerAppearance(player);
}

// Picks one of two widgets. A usable appearance gives the portrait; without one, a student with a
// slug gets the plain avatar, and everyone else gets a portrait of an empty wallet. The slug is
// trimmed first, so one made only of spaces counts as missing.
FamilyPlayerAvatar::FamilyPlayerAvatar(const widgets::LearnerComponentServices& services,
                                       const FamilyPlayer& player, double size, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("family-player-avatar"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // An empty avatar string becomes no value, so both widgets see a missing avatar in one form
    // only.
    const std::optional<QString> avatar =
        player.avatar.isEmpty() ? std::nullopt : std::optional<QString>(player.avatar);
    const std::optional<arcade::DodarAderur> wallet = appearance(player);
    const QString slug = player.studentSlug.value_or(QString()).trimmed();
    if (!wallet && player.sourceKind == u"student" && !slug.isEmpty()) {
        plain_ = new widgets::PlayerAvatar(services, slug, avatar, player.displayName, size, this);
        box->addWidget(plain_);
    } else {
        // No usable look: the portrait of the empty wallet.
        arcade::DodarAderur::Fields empty;
        empty.accountEarnedUnits = 0;
        empty.accountSpentUnits = 0;
        empty.accountBalanceUnits = 0;
        empty.canPurchase = false;
        empty.canEquip = false;
        portrait_ = new widgets::PlayerPortrait(
            services, wallet ? *wallet : arcade::DodarAderur(std::move(empty)), avatar,
            player.displayName, size, QColor::fromRgba(kAccent), this);
        box->addWidget(portrait_);
    }
}

} // namespace tessaly::family
