/*
 * Previews one cosmetic as it would look once bought and equipped, without changing the learner's
 * wallet. It builds a substitute wallet that owns and wears the item, picks a shape from the
 * item's kind, and then either hosts a child widget or paints the shape itself. Portraits and
 * badge artwork are children that placeParts() reuses or replaces, while theme cards, title chips
 * and the two icons are drawn in paintEvent(). The cosmetic, the substitute wallet and the shape
 * must be updated together before placeParts() runs, since it reads all three.
 */
#include "app/screens/gamification/arcade/cosmetic_preview.h"

#include "app/screens/gamification/arcade/space_theme.h"
#include "app/ui/outside_text.h"
#include "app/widgets/store_asset_image.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tessaly::arcade {
namespace {

constexpr QRgb kDeepViolet = 0xFF2B1A5C;
constexpr QRgb kChipFill = 0xFF2A1F4D;
constexpr QSize kThemeCard(150, 90);
constexpr int kBadgeBox = 90;
constexpr int kIconSize = 64;

// A four-pointed twinkle, as the store draws its sparkle.
QPainterPath previewSparkle(const QPointF& c, double r) {
    // The curves bend towards control points close to the centre, which pulls the sides in between
    // the four tips. With r = 10, w is 2.8 and each control point lies 1.12 from the centre on
    // both axes.
    QPainterPath p;
    const double w = r * 0.28;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + w * 0.4, c.y() - w * 0.4, c.x() + r, c.y());
    p.quadTo(c.x() + w * 0.4, c.y() + w * 0.4, c.x(), c.y() + r);
    p.quadTo(c.x() - w * 0.4, c.y() + w * 0.4, c.x() - r, c.y());
    p.quadTo(c.x() - w * 0.4, c.y() - w * 0.4, c.x(), c.y() - r);
    p.closeSubpath();
    return p;
}

// A crescent moon among three small stars, in a square of side s.
void drawNightSky(QPainter& p, const QRectF& box, const QColor& ink) {
    const double s = box.width();
    QPainterPath moon;
    // The crescent is one disc minus another. With s = 48 the moon's radius is 14.4 and the bite's
    // 12.48, shifted about 8.3 up and to the right, so the bite reaches past the moon's edge and
    // leaves the crescent open on that side.
    const QPointF c = box.center() + QPointF(-s * 0.08, s * 0.04);
    moon.addEllipse(c, s * 0.3, s * 0.3);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(s * 0.14, -s * 0.1), s * 0.26, s * 0.26);
    p.fillPath(moon.subtracted(bite), ink);
    p.fillPath(previewSparkle(box.topLeft() + QPointF(s * 0.78, s * 0.2), s * 0.1), ink);
    p.fillPath(previewSparkle(box.topLeft() + QPointF(s * 0.86, s * 0.55), s * 0.06), ink);
    p.fillPath(previewSparkle(box.topLeft() + QPointF(s * 0.62, s * 0.82), s * 0.05), ink);
}

void drawKey(QPainter& p, const QRectF& box, const QColor& ink) {
    const double s = box.width();
    QPen pen(ink, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF ring = box.topLeft() + QPointF(s * 0.32, s * 0.5);
    p.drawEllipse(ring, s * 0.17, s * 0.17);
    // The shaft starts on the ring's right edge, not its centre, so the hole stays empty. With s =
    // 64 it runs from x = 31.36 to 56.32, and the teeth hang 10.24 long at the end and 7.68 long
    // at 46.08.
    const QPointF shaftStart = ring + QPointF(s * 0.17, 0);
    const QPointF shaftEnd = box.topLeft() + QPointF(s * 0.88, s * 0.5);
    p.drawLine(shaftStart, shaftEnd);
    p.drawLine(shaftEnd, shaftEnd + QPointF(0, s * 0.16));
    p.drawLine(shaftEnd - QPointF(s * 0.16, 0), shaftEnd + QPointF(-s * 0.16, s * 0.12));
}

void drawNone(QPainter& p, const QRectF& box, const QColor& ink) {
    const double s = box.width();
    p.setPen(QPen(ink, s * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF circle = box.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14);
    p.drawEllipse(circle);
    // The half diagonal is scaled by √0.5 so that the stroke ends exactly on the circle. With s =
    // 64 the circle is 46.08 wide, its radius is 23.04 and d is about 16.3.
    const double d = circle.width() / 2 * std::sqrt(0.5);
    p.drawLine(circle.center() + QPointF(-d, -d), circle.center() + QPointF(d, d));
}

// sizeHint() measures with this font and paintEvent() draws with it, so a change here keeps the
// chip's width and its text in agreement.
QFont previewTitleFont() {
    QFont f(space::kFont);
    f.setPixelSize(15);
    f.setBold(true);
    return f;
}

} // namespace

// The result is for drawing: ownership is made up and the earnings are zero, so its balance says
// nothing about the learner. The wallet passed in is const and stays as it was.
DodarAderur CosmeticPreview::previewWallet(const ArcadeCosmetic& cosmetic,
                                           const DodarAderur& wallet) {
    DodarAderur::Fields f;
    // Anything other than a JSON object is replaced by an empty one, because the keyed write on
    // the next line needs an object.
    f.purchases = wallet.purchases().is_object() ? wallet.purchases() : Json::object();
    f.purchases[json::toStd(cosmetic.id)] = Json{{"price", cosmetic.price}};
    f.equipped = wallet.equipped();
    f.equipped.insert(cosmeticKindName(cosmetic.kind), cosmetic.id);
    // An item with the same id is left out first and the given one appended after, so a server
    // item is listed once, in the version being previewed. A cosmetic that is not a server item is
    // not listed at all.
    for (const ArcadeCosmetic& item : wallet.storeItems())
        if (item.id != cosmetic.id)
            f.storeItems.append(item);
    if (cosmetic.serverItem)
        f.storeItems.append(cosmetic);
    f.usesRewardAccount = false;
    f.unavailable = false;
    f.canPurchase = true;
    f.canEquip = true;
    f.totalXp = 0;
    f.legacyEarned = 0;
    return DodarAderur(std::move(f));
}

CosmeticPreview::Shape CosmeticPreview::shapeFor(const ArcadeCosmetic& cosmetic) {
    switch (cosmetic.kind) {
    case CosmeticKind::avatar:
    case CosmeticKind::frame:
        return Shape::portrait;
    case CosmeticKind::theme:
        return Shape::themeCard;
    case CosmeticKind::title:
        return Shape::titleChip;
    case CosmeticKind::badge:
        // Artwork takes precedence: a key that has an asset path is shown as its picture, and the
        // drawn key is for one without.
        if (cosmetic.assetPath)
            return Shape::badgeArt;
        return collectionKindOf(cosmetic) == CollectionKind::key ? Shape::keyIcon : Shape::noneIcon;
    }
    return Shape::noneIcon;
}

// preview_ and shape_ are computed from the member cosmetic_, as the parameter has been moved
// from, so the class must declare cosmetic_ ahead of them. The grid is installed before
// placeParts(), which casts layout() to it unchecked.
CosmeticPreview::CosmeticPreview(const widgets::LearnerComponentServices& services,
                                 ArcadeCosmetic cosmetic, DodarAderur wallet,
                                 std::optional<QString> avatar, QWidget* parent)
    : QWidget(parent), services_(services), picture_(std::move(avatar)),
      cosmetic_(std::move(cosmetic)), preview_(previewWallet(cosmetic_, wallet)),
      shape_(shapeFor(cosmetic_)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    placeParts();
}

void CosmeticPreview::setCosmetic(ArcadeCosmetic cosmetic, DodarAderur wallet,
                                  std::optional<QString> avatar) {
    // placeParts() can give an existing avatar a new wallet but not a new picture, so a changed
    // picture drops the avatar here and lets placeParts() build another.
    if (avatar != picture_) {
        delete avatar_;
        avatar_ = nullptr;
        picture_ = std::move(avatar);
    }
    cosmetic_ = std::move(cosmetic);
    preview_ = previewWallet(cosmetic_, wallet);
    shape_ = shapeFor(cosmetic_);
    placeParts();
    updateGeometry();
    update();
}

void CosmeticPreview::placeParts() {
    setObjectName(QStringLiteral("cosmetic-preview-") + cosmetic_.id);
    setAccessibleName(cosmetic_.name);
    auto* grid = static_cast<QGridLayout*>(layout());
    // Qt does not show a child added to a parent that is already visible, so new parts need show()
    // in that case. Before the first showing they appear together with the parent.
    const bool shown = isVisible();
    const double size = cosmetic_.kind == CosmeticKind::avatar ? 96 : 90;
    // The size is fixed when the avatar is created, so going from an avatar item at 96 to a frame
    // at 90 rebuilds it. These removals come before the branches below, which read a null pointer
    // as "create one".
    if (avatar_ && (shape_ != Shape::portrait || avatar_->portrait()->size() != size)) {
        delete avatar_;
        avatar_ = nullptr;
    }
    if (artwork_ && shape_ != Shape::badgeArt) {
        delete artwork_;
        artwork_ = nullptr;
    }
    if (shape_ == Shape::portrait && avatar_) {
        avatar_->setWallet(preview_);
    } else if (shape_ == Shape::portrait) {
        avatar_ = new SpaceAvatar(services_, preview_, picture_, size, this);
        grid->addWidget(avatar_, 0, 0, Qt::AlignCenter);
        if (shown)
            avatar_->show();
    } else if (shape_ == Shape::badgeArt && artwork_) {
        artwork_->setArtwork(*cosmetic_.assetPath);
    } else if (shape_ == Shape::badgeArt) {
        artwork_ =
            new StoreAssetImage(services_.artwork, *cosmetic_.assetPath, ImageFit::contain,
                                kBadgeBox, kBadgeBox, StoreAssetImage::iconPlaceholder(), this);
        grid->addWidget(artwork_, 0, 0, Qt::AlignCenter);
        if (shown)
            artwork_->show();
    }
}

// Read from the substitute wallet, so a theme card shows the accent with the previewed theme
// equipped, not the one the learner wears now.
QColor CosmeticPreview::accent() const {
    return arcadeAccent(preview_);
}

QSize CosmeticPreview::sizeHint() const {
    switch (shape_) {
    case Shape::portrait:
        // The portrait may ask for more room than its base size, but never for less than 96 by 96.
        return avatar_ ? avatar_->sizeHint().expandedTo(QSize(96, 96)) : QSize(96, 96);
    case Shape::themeCard:
        return kThemeCard;
    case Shape::titleChip: {
        const QFontMetrics m(previewTitleFont());
        // The name counts for at most 220 pixels, and 58 covers the sparkle and margins. A name
        // 100 wide gives a chip of 158, and one 300 wide stops at 278.
        return QSize(std::min(m.horizontalAdvance(cosmetic_.name), 220) + 58, 40);
    }
    case Shape::badgeArt:
        return QSize(kBadgeBox, kBadgeBox);
    case Shape::keyIcon:
    case Shape::noneIcon:
        return QSize(kIconSize, kIconSize);
    }
    return QSize(kIconSize, kIconSize);
}

// Centres the preferred size in the widget and cuts it down where the widget is smaller. A 150 by
// 90 card in a 200 by 100 widget is drawn at (25, 5).
QRectF CosmeticPreview::drawnRect() const {
    const QSize s = sizeHint().boundedTo(size());
    return QRectF((width() - s.width()) / 2.0, (height() - s.height()) / 2.0, s.width(),
                  s.height());
}

void CosmeticPreview::paintEvent(QPaintEvent*) {
    // The child widget does the drawing for these two shapes.
    if (shape_ == Shape::portrait || shape_ == Shape::badgeArt)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = drawnRect();
    const QColor gold = QColor::fromRgba(space::kGold);
    switch (shape_) {
    case Shape::themeCard: {
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, accent());
        fill.setColorAt(1, QColor::fromRgba(kDeepViolet));
        QPainterPath card;
        card.addRoundedRect(r, 22, 22);
        p.fillPath(card, fill);
        drawNightSky(p, QRectF(r.center() - QPointF(24, 24), QSizeF(48, 48)), Qt::white);
        break;
    }
    case Shape::titleChip: {
        // Inset by one pixel because half of the 1.5 pen falls outside the outline and would be
        // clipped at the widget's edge.
        const QRectF chip = r.adjusted(1, 1, -1, -1);
        p.setPen(QPen(gold, 1.5));
        p.setBrush(QColor::fromRgba(kChipFill));
        p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        p.fillPath(previewSparkle(QPointF(chip.left() + 22, chip.center().y()), 8), gold);
        p.setPen(gold);
        p.setFont(previewTitleFont());
        // The sparkle is centred 22 from the chip's left with radius 8, so it ends at 30 and the
        // text starts 8 further on. With the outer inset the margins take 56 of the 58 pixels
        // sizeHint() adds, which leaves 2 to spare for an uncapped name.
        const QRectF text = chip.adjusted(38, 0, -16, 0);
        ui::drawOutsideText(p, text, Qt::AlignVCenter | Qt::AlignLeft, cosmetic_.name);
        break;
    }
    case Shape::keyIcon:
        drawKey(p, r, gold);
        break;
    case Shape::noneIcon:
        drawNone(p, r, QColor::fromRgba(space::kMuted));
        break;
    default:
        break;
    }
}

} // namespace tessaly::arcade
