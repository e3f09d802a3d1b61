#pragma once

#include "app/features/gamification/lumarok/lumarok_rule.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"

#include <QGraphicsEffect>
#include <QString>
#include <QWidget>

namespace tessaly::arcade {
class StoreAssetCache;
class StoreAssetImage;
} // namespace tessaly::arcade

namespace tessaly::gamification {

// A store artwork path as the store image takes it: one beginning with "/" on the gateway's
// origin (the scheme and host of the gateway base address), anything else unchanged.
QString resolveLumarokArtwork(const QString& artwork, const QString& gatewayBaseUrl);

// The type icon of a discovery: a key for "KEY" and "KEY_FRAGMENT", a globe for a world and a
// sparkle for the rest.
lumarok_look::Icon discoveryIcon(const LumarokRule& rule);

// The picture of one discovery at s by s: its artwork through the store image, with the type
// icon (gold, 0.55 s) as the fallback and in place of a missing artwork.
class DiscoveryArt : public QWidget {
    Q_OBJECT
public:
    DiscoveryArt(const LumarokRule& rule, int size, arcade::StoreAssetCache* artwork,
                 QWidget* parent = nullptr);
    lumarok_look::Icon icon() const { return icon_; }
    // The store image showing the artwork; none without one.
    arcade::StoreAssetImage* image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    lumarok_look::Icon icon_;
    arcade::StoreAssetImage* image_ = nullptr;
};

// The reveal's effect on the art for e from 0 to 1: multiplied by a colour from the navy to
// white, at opacity 0.15 + 0.85 e and scale 0.65 + 0.35 e.
class DiscoveryRevealEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit DiscoveryRevealEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void setProgress(double e);
    double progress() const { return e_; }
    double opacity() const { return 0.15 + 0.85 * e_; }
    double scale() const { return 0.65 + 0.35 * e_; }
    QColor tint() const;

protected:
    void draw(QPainter* painter) override;

private:
    double e_ = 1;
};

} // namespace tessaly::gamification
