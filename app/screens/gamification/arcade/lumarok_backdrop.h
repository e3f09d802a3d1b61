#pragma once

#include "app/features/gamification/arcade/lumarok_expedition.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>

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

// What the Lumarok pages sit on: the space-garden picture covering the area, the child (if any)
// filling it above. An expedition's page has the expedition's sky over the garden; the
// dashboard's has a darkening veil, or in the dashboard's classic look a plain light fill.
class LumarokBackdrop : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    // The dashboard's backdrop, following its scope's look.
    explicit LumarokBackdrop(QWidget* child = nullptr, QWidget* parent = nullptr);
    // An expedition's backdrop.
    LumarokBackdrop(LumarokExpedition expedition, bool light, QWidget* child = nullptr,
                    QWidget* parent = nullptr);

    // None for the dashboard's backdrop.
    const std::optional<LumarokExpedition>& expedition() const { return expedition_; }
    bool light() const { return light_; }
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintExpedition();
    void paintDashboard(QPaintEvent* event);
    void paintVeiledGarden(QPainter& p);

    std::optional<LumarokExpedition> expedition_;
    bool light_ = false;
    QImage garden_;
    bool gardenRead_ = false;
    // The dashboard's colourful backdrop as drawn for the current size: every repaint of what
    // lies on it (the whole page is see-through down to here) copies from it instead of scaling
    // again.
    QPixmap drawn_;
};

} // namespace tessaly::arcade
