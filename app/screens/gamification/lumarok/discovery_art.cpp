/*
 * Shows the picture of a discovery and provides the effect that reveals it. DiscoveryArt takes an
 * icon from the rule's type; with an artwork it leaves the painting to a store image child,
 * without one it paints the icon itself. DiscoveryRevealEffect keeps one progress value, from
 * which tint, opacity and scale follow, and draws a tinted copy of its source with them.
 */
#include "app/screens/gamification/lumarok/discovery_art.h"

#include "app/config/gateway_config.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/widgets/store_asset_image.h"

#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace tessaly::gamification {

using lumarok_look::Icon;

QString resolveLumarokArtwork(const QString& artwork, const QString& gatewayBaseUrl) {
    if (!artwork.startsWith(QLatin1Char('/')))
        return artwork;
    // Scheme, host and port are taken over, while a path or query in the base address is dropped.
    // Without an explicit port QUrl reports -1, and setting -1 leaves the port out.
    const QUrl base(gatewayBaseUrl);
    QUrl origin;
    origin.setScheme(base.scheme());
    origin.setHost(base.host());
    origin.setPort(base.port());
    return origin.toString(QUrl::FullyEncoded) + artwork;
}

Icon discoveryIcon(const LumarokRule& rule) {
    const QString type = lumarokType(rule);
    if (type.startsWith(QLatin1String("KEY")))
        return Icon::key;
    if (type == QLatin1String("WORLD"))
        return Icon::globe;
    return Icon::sparkle;
}

DiscoveryArt::DiscoveryArt(const LumarokRule& rule, int size, arcade::StoreAssetCache* artwork,
                           QWidget* parent)
    : QWidget(parent), icon_(discoveryIcon(rule)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    const std::optional<QString> path = rule.artwork();
    if (!path)
        return;
    // Copied so that the fallback captures the icon by value and does not depend on this widget.
    const Icon icon = icon_;
    const auto fallback = [icon](QPainter& p, const QRectF& box) {
        const double side = std::min(box.width(), box.height()) * 0.55;
        lumarok_look::paintIcon(
            p, icon, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
            lumarok_look::kGold);
    };
    image_ = new arcade::StoreAssetImage(
        artwork, resolveLumarokArtwork(*path, config::GatewayConfig::baseUrl()),
        arcade::ImageFit::contain, size, size, fallback, this);
}

void DiscoveryArt::paintEvent(QPaintEvent*) {
    // The child paints the artwork or the fallback, so painting here too would show the icon
    // behind it.
    if (image_)
        return;
    QPainter p(this);
    const double side = width() * 0.55;
    lumarok_look::paintIcon(p, icon_,
                            QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                            lumarok_look::kGold);
}

void DiscoveryRevealEffect::setProgress(double e) {
    // Clamped before the comparison, so a value past either end causes no repaint once that end is
    // reached.
    e = std::clamp(e, 0.0, 1.0);
    if (e == e_)
        return;
    e_ = e;
    update();
}

QColor DiscoveryRevealEffect::tint() const {
    const QColor navy = lumarok_look::kNavy;
    // Moves each channel towards 255: one of 55 is 155 at e = 0.5. At e = 1 the tint is white, and
    // multiplying by white leaves the art's colours as they are.
    const auto mix = [this](int from) { return int(std::lround(from + (255 - from) * e_)); };
    return QColor(mix(navy.red()), mix(navy.green()), mix(navy.blue()));
}

void DiscoveryRevealEffect::draw(QPainter* painter) {
    QPoint offset;
    // The pixmap and its offset are in device pixels, which is why the painter's world transform
    // is reset before the image is drawn.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset);
    if (source.isNull())
        return;
    QImage art = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    art.setDevicePixelRatio(1);
    {
        // Multiply the colours, keep the art's own outline.
        QPainter tint(&art);
        tint.setCompositionMode(QPainter::CompositionMode_Multiply);
        tint.fillRect(art.rect(), this->tint());
        // The opaque fill has also coloured the transparent parts; this mode cuts the result back
        // to the source's alpha.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QPixmap outline = source;
        outline.setDevicePixelRatio(1);
        tint.drawPixmap(0, 0, outline);
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(opacity());
    art.setDevicePixelRatio(1);
    const QSizeF size = art.size();
    const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
    // With the origin at the art's centre, scaling shrinks it towards its middle and not its top
    // left corner.
    painter->translate(centre);
    painter->scale(scale(), scale());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QPointF(-size.width() / 2, -size.height() / 2), art);
    painter->restore();
}

} // namespace tessaly::gamification
