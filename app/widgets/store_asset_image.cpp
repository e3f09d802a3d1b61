/*
 * Shows one piece of artwork, or a painted placeholder while image_ is null. The constructor and
 * setArtwork() both go through start(), which reads a bundled asset at once and hands an address
 * the cache trusts to a detached coroutine. That coroutine resolves the address to a file, decodes
 * it and asks for a repaint. generation_ ties each load to the artwork it was started for.
 */
#include "app/widgets/store_asset_image.h"

#include "app/core/detach.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

namespace tessaly::arcade {

PlaceholderPainter StoreAssetImage::iconPlaceholder() {
    return [](QPainter& p, const QRectF& box) {
        // Half the box's shorter edge: a 200 by 100 box gives a 50 by 50 icon, centred.
        const double side = std::min(box.width(), box.height()) * 0.5;
        const QRectF icon(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(255, 255, 255, 150), std::max(1.5, side / 14));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(icon, side / 8, side / 8);
        QPainterPath hills;
        hills.moveTo(icon.left() + side * 0.12, icon.bottom() - side * 0.2);
        hills.lineTo(icon.left() + side * 0.4, icon.top() + side * 0.45);
        hills.lineTo(icon.left() + side * 0.6, icon.top() + side * 0.65);
        hills.lineTo(icon.right() - side * 0.12, icon.bottom() - side * 0.2);
        p.drawPath(hills);
        p.drawLine(icon.topLeft() + QPointF(side * 0.05, side * 0.05),
                   icon.bottomRight() - QPointF(side * 0.05, side * 0.05));
        p.restore();
    };
}

StoreAssetImage::StoreAssetImage(StoreAssetCache* cache, QString artwork, ImageFit fit,
                                 std::optional<int> width, std::optional<int> height,
                                 PlaceholderPainter placeholder, QWidget* parent)
    : QWidget(parent), cache_(cache), artwork_(std::move(artwork)), fit_(fit), width_(width),
      placeholder_(std::move(placeholder)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (width && height)
        setFixedSize(*width, *height);
    else if (width)
        setFixedWidth(*width);
    else if (height)
        setFixedHeight(*height);
    start();
}

int StoreAssetImage::decodeWidthFor(std::optional<double> width, double screenWidth, double ratio) {
    const double logical = width ? *width : screenWidth;
    // With no width given and no screen to ask, the width is 0 and 512 is used. Otherwise it is
    // rounded up to device pixels and held to 1..2048: 33 at a ratio of 1.25 is 41.25 and gives
    // 42.
    if (!std::isfinite(logical) || logical <= 0)
        return 512;
    return std::clamp(int(std::ceil(logical * ratio)), 1, 2048);
}

int StoreAssetImage::decodeWidth() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double screenWidth = screen ? screen->geometry().width() : 0.0;
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return decodeWidthFor(width_ ? std::optional<double>(*width_) : std::nullopt, screenWidth,
                          ratio);
}

QImage StoreAssetImage::decode(const QString& path, int width) {
    QImageReader reader(path);
    const QSize size = reader.size();
    // Pictures are scaled down but not up, keeping their proportions: 4000 by 3000 at width 1000
    // is read as 1000 by 750. The lower bound of 1 matters for very flat pictures, where the
    // integer division would give a height of 0.
    if (size.isValid() && size.width() > width)
        reader.setScaledSize(QSize(width, std::max(1, size.height() * width / size.width())));
    return reader.read();
}

void StoreAssetImage::setArtwork(QString artwork) {
    if (artwork == artwork_)
        return;
    artwork_ = std::move(artwork);
    image_ = QImage();
    start();
    update();
}

void StoreAssetImage::start() {
    // Counted up before any return, so a load still running for the previous artwork is dropped
    // even when the new one starts none.
    const quint64 generation = ++generation_;
    if (artwork_.startsWith(QLatin1String("assets/"))) {
        image_ = decode(QDir(utils::AssetManifestCache::bundleFolder()).filePath(artwork_),
                        decodeWidth());
        return;
    }
    if (!cache_ || !cache_->trustedUri(artwork_))
        return;
    // Keyed by the artwork: a later artwork never shows this one's picture.
    const auto load = [](QPointer<StoreAssetImage> self, QPointer<StoreAssetCache> cache,
                         QString artwork, quint64 generation, int width) -> QCoro::Task<void> {
        if (!cache)
            co_return;
        auto resolve = cache->resolve(artwork);
        const std::optional<QString> file = co_await std::move(resolve);
        // The wait may outlast the widget or its artwork: a load started as generation 1 stops
        // here once setArtwork() has made it 2. No file leaves the placeholder showing.
        if (!self || self->generation_ != generation || !file)
            co_return;
        self->image_ =
            cache ? cache->decoded(*file, width, &StoreAssetImage::decode) : decode(*file, width);
        self->update();
        emit self->imageChanged();
    };
    async::detach(QStringLiteral("store-artwork.show"),
                  load(this, cache_, artwork_, generation, decodeWidth()));
}

void StoreAssetImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = rect();
    if (image_.isNull()) {
        if (placeholder_)
            placeholder_(p, box);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = image_.size();
    // A 200 by 100 picture in a 100 by 100 box becomes 100 by 50 for contain and stays 200 by 100
    // for cover, where the clip below cuts 50 off each side.
    size.scale(box.size(),
               fit_ == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    p.setClipRect(box);
    p.drawImage(target, image_);
}

} // namespace tessaly::arcade
