#pragma once

#include "app/features/gamification/arcade/lumarok_expedition.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace tessaly::arcade {

// The sky of an expedition painted over its world: gradient, stars, a planet with its ring and
// a moon, in the expedition's colour.
void paintLumarokSky(QPainter& painter, const QRectF& area, const QColor& color, bool light);

// The space-garden picture decoded no larger than maxSide; null when the bundle lacks it.
QImage readSpaceGarden(int maxSide);
// The garden covering a widget of the given size, centred, its aspect kept.
void drawGardenCovering(QPainter& painter, const QImage& garden, const QSize& size);
// The child filling the backdrop edge to edge, if there is one.
void holdEdgeToEdge(QWidget* backdrop, QWidget* child);

// The space-garden picture covering the area with the expedition's sky on top, and the child
// (if any) above both.
class LumarokBackdrop : public QWidget {
    Q_OBJECT
public:
    LumarokBackdrop(LumarokExpedition expedition, bool light, QWidget* child = nullptr,
                    QWidget* parent = nullptr);
    const LumarokExpedition& expedition() const { return expedition_; }
    bool light() const { return light_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LumarokExpedition expedition_;
    bool light_;
    QImage garden_;
};

} // namespace tessaly::arcade
