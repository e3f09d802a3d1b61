/*
 * Draws a centre's logo in a ringed disc and gets its picture in two ways. The constructor may
 * take a bundled fallback from a shared cache at once, and may start one detached fetch that fills
 * the network logo later. Both go through decodeFitted(), so a picture is stored near the pixel
 * size it is shown at. When the fetch ends, its callback stores the result, asks for a repaint and
 * then signals. Painting prefers the fetched logo, then the fallback, then a glyph, so a failed
 * fetch changes nothing on screen.
 */
#include "app/screens/family_presentation/provider_mark.h"

#include "app/core/detach.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/utils/student_asset_utils.h"

#include <QAccessible>
#include <QBuffer>
#include <QCache>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tessaly::family {

namespace {

const QColor kMarkAttention(0xD4, 0xF7, 0x87);

// The parameters are values because the coroutine's frame must own them: the caller's arguments
// are gone once it suspends. The frame's share of the source also keeps it alive until the bytes
// arrive.
QCoro::Task<void> fetchProviderLogo(QPointer<LearningProviderMark> mark,
                                    std::shared_ptr<ProviderLogoSource> source, QString address,
                                    int size, double ratio, std::function<void(QImage)> done) {
    auto fetch = source->fetch(address);
    const std::optional<QByteArray> bytes = co_await std::move(fetch);
    // The mark may have been deleted during the wait; then nothing is decoded and done is not
    // called.
    if (!mark)
        co_return;
    // A fetch without bytes still calls done, with a null image, so that the mark leaves its
    // fetching state.
    done(bytes ? LearningProviderMark::decodeFitted(*bytes, size, ratio) : QImage());
}

// The bundled logo decoded at a size, shared by every mark that shows it: the home builds a
// mark each time its face is drawn. The file's time and size are in the key, so a logo written
// again is decoded again. It holds only the bundle's picture, never a centre's fetched logo.
QImage bundledProviderLogo(const QString& path, int size, double ratio) {
    static QCache<QString, QImage> fitted{2 * 1024}; // in KiB
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    // The path is filled in last: arg() searches the whole text so far, so a "%5" inside a path
    // put in earlier would be taken for a marker.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(size)
                            .arg(ratio)
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size())
                            .arg(file.absoluteFilePath());
    if (const QImage* hit = fitted.object(key))
        return *hit;
    QFile bytes(path);
    if (!bytes.open(QIODevice::ReadOnly))
        return {};
    QImage image = LearningProviderMark::decodeFitted(bytes.readAll(), size, ratio);
    // The cache owns the copy it is given and may drop it at once if its cost is over the limit,
    // so the function returns its own image. The cost is at least 1, or pictures under 1 KiB would
    // count as free. A null image is not kept, so a failed decode is tried again next time.
    if (!image.isNull())
        fitted.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

} // namespace

LearningProviderMark::LearningProviderMark(LearningProviderIdentity identity, int size,
                                           QColor colour, bool attention,
                                           std::shared_ptr<http::HttpTransport> transport,
                                           QWidget* parent)
    : QWidget(parent), identity_(std::move(identity)), size_(std::max(1, size)), colour_(colour),
      attention_(attention) {
    setFixedSize(size_, size_);
    setObjectName(attention_ ? QStringLiteral("provider-logo-attention")
                             : QStringLiteral("provider-logo"));
    setAccessibleName(identity_.accessibleLabel());
    setToolTip(identity_.accessibleLabel());
    // The fallback is set before any fetch starts, so the first paint can already show it. Other
    // tenants get the glyph until a logo arrives.
    if (identity_.tenantId() == QStringLiteral("vessa-dravek"))
        fallback_ = bundledProviderLogo(QDir(utils::AssetManifestCache::bundleFolder())
                                            .filePath(QStringLiteral("assets/png/logo.png")),
                                        size_, devicePixelRatioF());
    if (providerLogoAddress(identity_.logoUrl()) && transport)
        startFetch(std::move(transport));
}

// The picture's size is read first and the reader scales while reading, so the full picture is not
// returned only to be shrunk. With 66 pixels to fill, 400×200 becomes 66×33, while 40×40 stays as
// it is and is enlarged only when painted. A format that does not report its size gives a null
// image.
QImage LearningProviderMark::decodeFitted(const QByteArray& bytes, int size,
                                          double devicePixelRatio) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    // Never decoded beyond the width it is shown at: the size times the ratio, rounded up.
    const int pixels = providerLogoDecodeWidth(size, devicePixelRatio);
    const QSize fitted = full.scaled(pixels, pixels, Qt::KeepAspectRatio);
    if (fitted.width() < full.width())
        reader.setScaledSize(fitted.expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull())
        image.setDevicePixelRatio(devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    return image;
}

void LearningProviderMark::startFetch(std::shared_ptr<http::HttpTransport> transport) {
    fetching_ = true;
    QPointer<LearningProviderMark> self(this);
    auto source = std::make_shared<ProviderLogoSource>(std::move(transport));
    // The task is not tied to the widget's lifetime, so the callback holds a QPointer instead of a
    // bare this.
    async::detach(QStringLiteral("provider.logo"),
                  fetchProviderLogo(self, source, identity_.logoUrl(), size_, devicePixelRatioF(),
                                    [self](QImage image) {
                                        if (!self)
                                            return;
                                        self->fetching_ = false;
                                        self->logo_ = std::move(image);
                                        self->update();
                                        // Emitted last: a slot then sees the final state, and the
                                        // mark is not touched afterwards even if the slot deletes
                                        // it.
                                        emit self->logoSettled();
                                    }));
}

void LearningProviderMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The ring grows with the mark but has a floor: at size 100 it is 7 wide with attention and
    // 3.5 without, at size 20 it is 2 and 1. The outer circle is inset by half of it, so the
    // ring's stroke ends at the widget's edge.
    const qreal ring = attention_ ? std::max(2.0, size_ * 0.07) : std::max(1.0, size_ * 0.035);
    const QRectF outer(ring / 2, ring / 2, size_ - ring, size_ - ring);
    if (attention_) {
        // The widest stroke comes first. The disc and the ring are painted over these strokes, so
        // they show only outside the ring.
        for (int i = 3; i >= 1; --i) {
            QColor glow = kMarkAttention;
            glow.setAlphaF(0.12 * i);
            p.setPen(QPen(glow, ring + i * 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(outer);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x16, 0x1B, 0x33));
    p.drawEllipse(outer);

    QPainterPath clip;
    // The ring's inner edge; the clip keeps a square picture's corners off the ring.
    const QRectF inner = outer.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    clip.addEllipse(inner);
    p.save();
    p.setClipPath(clip);
    const QImage& picture = !logo_.isNull() ? logo_ : fallback_;
    if (!picture.isNull()) {
        // The picture's size without its pixel ratio. Only its proportions matter here, since it
        // is then scaled to fit the inner circle's square and centred.
        const QSizeF shown = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QSizeF fitted = shown.scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2),
                            fitted);
        p.drawImage(target, picture);
    } else {
        const int glyph = static_cast<int>(size_ * 0.55);
        const QPixmap school = familyGlyph(QStringLiteral("homework"), colour_, glyph);
        p.drawPixmap(QPointF((size_ - glyph) / 2.0, (size_ - glyph) / 2.0), school);
    }
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(attention_ ? kMarkAttention : colour_, ring));
    p.drawEllipse(outer);
}

} // namespace tessaly::family
