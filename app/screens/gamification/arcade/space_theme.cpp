/*
 * Draws the shared look of the arcade pages: the themed background, rounded panels, buttons, the
 * balance display and the avatar. The wallet's selected theme decides the accent colour through
 * arcadeAccent(), and SpaceBackdrop adds the theme's artwork and spreads palette and font to the
 * widgets inside it. Costly drawing is kept between repaints, the artwork in the backdrop and the
 * panels in Qt's global pixmap cache. Both button classes tie their enabled state to having an
 * action, so a caller that wants another state sets it after the action.
 */
#include "app/screens/gamification/arcade/space_theme.h"

#include "app/utils/student_asset_utils.h"
#include "app/widgets/store_asset_image.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtMath>

namespace tessaly::arcade {
namespace {

// Reads the value as 0xAARRGGBB and keeps its alpha, so a constant needs its leading FF to be
// opaque.
QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

// Replaces the alpha instead of scaling it: a half-transparent colour given 0.35 ends at 0.35, not
// 0.175.
QColor withAlpha(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

// Writes a colour for a style sheet; opaque white becomes rgba(255,255,255,1.000).
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

QString bundlePath(const QString& asset) {
    return QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset);
}

} // namespace

// An accent carried by the theme itself comes first, then the two ids known here; any other theme
// gets the last colour.
QColor arcadeAccent(const DodarAderur& wallet) {
    const ArcadeCosmetic theme = wallet.selected(CosmeticKind::theme);
    if (theme.accentColor)
        return argb(*theme.accentColor);
    if (theme.id == QLatin1String("theme_mint"))
        return argb(0xFF9BE7CF);
    if (theme.id == QLatin1String("theme_sunset"))
        return argb(0xFFFFBAA0);
    return argb(0xFFC4B0FF);
}

SpaceBackdrop::SpaceBackdrop(DodarAderur wallet, QWidget* backdrop, QWidget* parent)
    : QWidget(parent), wallet_(std::move(wallet)), backdrop_(backdrop) {
    setObjectName(QStringLiteral("spaceBackdrop"));
    // Tells Qt not to clear the area before painting, so paintEvent() has to cover every pixel,
    // which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reparenting makes this widget the owner of the given backdrop, which is deleted with it.
    if (backdrop_)
        backdrop_->setParent(this);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("spaceBackdropContent"));
    content_->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    applyTheme();
}

// Palette and font follow from applyTheme(), but artwork and tint are chosen while painting and
// need the update().
void SpaceBackdrop::setWallet(DodarAderur wallet) {
    wallet_ = std::move(wallet);
    applyTheme();
    update();
}

// A backdrop supplied by the caller is never tinted, nor is the starlight theme.
bool SpaceBackdrop::tinted() const {
    return !backdrop_ &&
           wallet_.selected(CosmeticKind::theme).id != QLatin1String("theme_starlight");
}

// Only paths under "assets/" are accepted from a theme, since the result is looked up in the
// bundle folder; anything else falls back to the garden picture.
QString SpaceBackdrop::artworkPath() const {
    const ArcadeCosmetic theme = wallet_.selected(CosmeticKind::theme);
    if (theme.assetPath && theme.assetPath->startsWith(QLatin1String("assets/")))
        return *theme.assetPath;
    return space::kGarden;
}

// Starts from the current palette, so roles not named here stay as they are. Child widgets inherit
// the result unless they set their own.
void SpaceBackdrop::applyTheme() {
    const QColor accent = arcadeAccent(wallet_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(space::kPage));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::Base, argb(space::kIconFill));
    pal.setColor(QPalette::Button, argb(space::kIconFill));
    pal.setColor(QPalette::Highlight, accent);
    pal.setColor(QPalette::HighlightedText, argb(space::kInk));
    pal.setColor(QPalette::PlaceholderText, argb(space::kMuted));
    setPalette(pal);
    QFont f = font();
    f.setFamily(space::kFont);
    f.setPixelSize(14);
    setFont(f);
}

void SpaceBackdrop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The backdrop is outside the layout, so its size has to be set by hand. Lowering it keeps it
    // under the content widget.
    if (backdrop_) {
        backdrop_->setGeometry(rect());
        backdrop_->lower();
    }
}

void SpaceBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), argb(space::kPage));
    if (backdrop_)
        return; // the given backdrop draws itself below the page
    const QString path = artworkPath();
    // The path asked for is remembered even when the garden picture replaces it, so an unreadable
    // file is tried once and not at every repaint.
    if (artworkLoaded_ != path) {
        artworkLoaded_ = path;
        artwork_ = StoreAssetImage::decode(bundlePath(path), 1280);
        if (artwork_.isNull())
            artwork_ = StoreAssetImage::decode(bundlePath(space::kGarden), 1280);
    }
    if (!artwork_.isNull()) {
        // Scales the picture to cover the widget and centres the overflow. A 1000x500 picture on a
        // 400x400 widget becomes 800x400 at x = -200, which cuts 200 from each side.
        const QSize scaled = artwork_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                           scaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, artwork_);
    }
    // The order counts: the veil dims the artwork, and the tint then lies over both.
    p.fillRect(rect(), withAlpha(argb(space::kVeil), 0.35));
    if (tinted())
        p.fillRect(rect(), withAlpha(arcadeAccent(wallet_), 0.16));
}

// A padding of 18 gives 18 on three sides and 26 at the bottom. Those extra 8 pixels match the
// strip that paintEvent() leaves free under the box.
SpacePanel::SpacePanel(int padding, std::optional<QColor> fill, std::optional<QColor> border,
                       QWidget* parent)
    : QFrame(parent), fill_(fill), border_(border) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Room for the shadow below the panel.
    setContentsMargins(padding, padding, padding, padding + 8);
}

// Passing no colour brings back the default border.
void SpacePanel::setBorderColor(std::optional<QColor> border) {
    border_ = border;
    update();
}

QColor SpacePanel::fillColor() const {
    return fill_.value_or(argb(space::kPanelFill));
}

QColor SpacePanel::borderColor() const {
    return border_.value_or(argb(space::kPanelBorder));
}

void SpacePanel::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    // Panels of one size and colour look the same: their antialiased shadow and outline are
    // drawn once into a shared pixmap, and a repaint only copies it.
    const qreal ratio = devicePixelRatioF();
    const QColor fill = fillColor();
    const QColor border = borderColor();
    // The key has to name everything that alters the picture. A further variable used in the
    // drawing but missing here would let panels show each other's pixmap.
    const QString key = QStringLiteral("spacePanel:%1x%2@%3:%4:%5")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(fill.rgba())
                            .arg(border.rgba());
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        // Sized in device pixels and rounded up: a width of 101 at ratio 1.5 needs 152. With the
        // ratio set on the pixmap, the drawing below still uses widget coordinates.
        drawn = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel centres the 1-pixel outline on whole pixels, which keeps it sharp. For a
        // panel 100 high the box runs from 0.5 to 91.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -8.5);
        // A soft shadow: a few widening rounded rectangles 8 below the panel.
        for (int i = 0; i < 4; ++i) {
            QPainterPath shade;
            shade.addRoundedRect(box.translated(0, 8).adjusted(-i * 2, -i * 2, i * 2, i * 2),
                                 28 + i, 28 + i);
            // The four layers grow by 0, 2, 4 and 6 on each side while their opacity falls from
            // 0.2 through 0.1 and 0.067 to 0.05; where they overlap they add up, so the shadow
            // fades outwards.
            p.fillPath(shade, withAlpha(argb(space::kShadow), 0.2 / (i + 1)));
        }
        QPainterPath outline;
        outline.addRoundedRect(box, 28, 28);
        p.fillPath(outline, fill);
        p.setPen(QPen(border, 1));
        p.drawPath(outline);
        // Painting has to end before the pixmap is shared with the cache.
        p.end();
        QPixmapCache::insert(key, drawn);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, drawn);
}

// The click is connected once and looks up action_ at each press, so setAction() can swap the
// action without connecting again.
SpaceButton::SpaceButton(const QString& label, std::function<void()> onPressed, const QString& icon,
                         QColor color, int fontSize, QWidget* parent)
    : QPushButton(icon.isEmpty() ? label : icon + QStringLiteral("  ") + label, parent),
      color_(color), fontSize_(fontSize) {
    setMinimumHeight(50);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        // A copy: the action may hand this button another one while it runs.
        if (const std::function<void()> action = action_)
            action();
    });
    setAction(std::move(onPressed));
    restyle();
}

// An empty action disables the button and a new one enables it, overriding an earlier
// setEnabled().
void SpaceButton::setAction(std::function<void()> onPressed) {
    // The style sheet has its own disabled look, so nothing is styled again here.
    action_ = std::move(onPressed);
    setEnabled(static_cast<bool>(action_));
}

// Setting the same colour again returns early and spares Qt parsing the style sheet.
void SpaceButton::setColor(QColor color) {
    if (color == color_)
        return;
    color_ = color;
    restyle();
}

// Each arg() call fills the lowest numbers still open, so the calls must stay in the order of %1
// to %6. The disabled look is the same colour at 16 percent opacity.
void SpaceButton::restyle() {
    setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:17px;"
                       "padding:15px 20px;font-family:'%3';font-weight:bold;"
                       "font-size:%4px;}"
                       "QPushButton:disabled{background:%5;color:%6;}")
            .arg(rgba(color_), rgba(argb(space::kInk)), space::kFont)
            .arg(fontSize_)
            .arg(rgba(withAlpha(color_, 0.16)), rgba(argb(space::kMuted))));
}

// The visible text is only an icon, so the tooltip also serves as the name for screen readers.
SpaceIconButton::SpaceIconButton(const QString& icon, const QString& tooltip,
                                 std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent) {
    setText(icon);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setMinimumSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton{background:%1;color:white;border:none;"
                                 "border-radius:16px;font-size:20px;}"
                                 "QToolButton:disabled{color:%2;}")
                      .arg(rgba(argb(space::kIconFill)), rgba(argb(space::kMuted))));
    connect(this, &QToolButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    setAction(std::move(onPressed));
}

void SpaceIconButton::setAction(std::function<void()> onPressed) {
    action_ = std::move(onPressed);
    setEnabled(static_cast<bool>(action_));
}

// Units are thousandths of the amount and take precedence when given: amount 3 alone is formatted
// from 3000, but with units of 2500 the 3 is ignored. An unavailable balance shows a dash, which
// keeps it apart from zero.
QString RederIruzav::displayAmount(qint64 amount, std::optional<qint64> units, bool available) {
    if (!available)
        return QStringLiteral("\u2014");
    return DodarAderur::formatUnits(units.value_or(amount * 1000));
}

RederIruzav::RederIruzav(qint64 amount, std::optional<qint64> units, bool available, double size,
                         QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* coin = new QLabel;
    // Rounds to the nearest pixel; a size of 20 gives a coin of 29.
    const int side = int(1.45 * size + 0.5);
    coin->setPixmap(QPixmap(bundlePath(space::kCoin))
                        .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    coin->setFixedSize(side, side);
    const QString shown = displayAmount(amount, units, available);
    amount_ = new QLabel(shown);
    amount_->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:%2px;")
                               .arg(rgba(argb(space::kGold)))
                               .arg(int(size)));
    auto* label = new QLabel(QStringLiteral("RAZUR"));
    label->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:10px;"
                                        "letter-spacing:0.8px;")
                             .arg(rgba(argb(space::kGold))));
    row->addWidget(coin);
    row->addSpacing(5);
    row->addWidget(amount_);
    row->addSpacing(6);
    row->addWidget(label);
    row->addStretch();
    // Screen readers hear the amount with its unit, or that it is unavailable, instead of a bare
    // dash.
    setAccessibleName(available ? shown + QStringLiteral(" RAZUR")
                                : QStringLiteral("Razur unavailable"));
}

QString RederIruzav::amountText() const {
    return amount_->text();
}

// A text of blanks counts as no avatar; any other value is passed on untrimmed.
QString SpaceAvatar::pictureFor(const std::optional<QString>& avatar) {
    if (!avatar || avatar->trimmed().isEmpty())
        return space::kDefaultAvatar;
    return *avatar;
}

SpaceAvatar::SpaceAvatar(const widgets::LearnerComponentServices& services, DodarAderur wallet,
                         std::optional<QString> avatar, double size, QWidget* parent)
    : QWidget(parent) {
    // Read before the wallet is moved into the portrait, after which its contents can no longer be
    // relied on.
    const QColor ring = arcadeAccent(wallet);
    portrait_ = new widgets::PlayerPortrait(services, std::move(wallet), pictureFor(avatar),
                                            QString(), size, ring, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(portrait_);
}

void SpaceAvatar::setWallet(DodarAderur wallet) {
    portrait_->setWallet(std::move(wallet));
}

} // namespace tessaly::arcade
