#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace tessaly::arcade {

class StoreAssetCache;

enum class ImageFit { contain, cover };

// Draws what stands in for a picture that is not (yet) available.
using PlaceholderPainter = std::function<void(QPainter&, const QRectF&)>;

// A store item's artwork: an application asset for "assets/" paths, a trusted store address
// through the cache, the placeholder for anything else and whenever loading fails.
class StoreAssetImage : public QWidget {
    Q_OBJECT
public:
    // The outlined "image not supported" icon.
    static PlaceholderPainter iconPlaceholder();
    static PlaceholderPainter emptyPlaceholder() { return {}; }

    StoreAssetImage(StoreAssetCache* cache, QString artwork, ImageFit fit, std::optional<int> width,
                    std::optional<int> height, PlaceholderPainter placeholder = iconPlaceholder(),
                    QWidget* parent = nullptr);

    void setArtwork(QString artwork);
    const QString& artwork() const { return artwork_; }
    bool showsImage() const { return !image_.isNull(); }
    // Device pixels the image is decoded at.
    int decodeWidth() const;
    static int decodeWidthFor(std::optional<double> width, double screenWidth, double ratio);

    // Reads a picture file at most the given width wide; a null image when it does not decode.
    static QImage decode(const QString& path, int width);

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();

    QPointer<StoreAssetCache> cache_;
    QString artwork_;
    ImageFit fit_;
    std::optional<int> width_;
    PlaceholderPainter placeholder_;
    QImage image_;
    quint64 generation_ = 0;
};

} // namespace tessaly::arcade
