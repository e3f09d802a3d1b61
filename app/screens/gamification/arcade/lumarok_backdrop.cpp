/*
 * Paints the space backdrop behind the Lumarok pages in one of two ways, chosen by whether an
 * expedition was given. With one, each paint draws the garden and then the tinted sky straight
 * onto the widget. Without one, the garden and its veil are drawn into a pixmap and later repaints
 * copy the exposed part from it, while the classic look drops that pixmap and fills flat. The free
 * functions hold the steps both ways share: reading the picture, scaling it to cover, and laying
 * out the child.
 */
#include "app/screens/gamification/arcade/lumarok_backdrop.h"

#include "app/screens/gamification/arcade/space_theme.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/store_asset_image.h"

#include <QDir>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::arcade {
namespace {

// Linear mix for t from 0 to 1: red 0.2 towards 0.6 at t 0.5 gives 0.4. The alpha of from is kept,
// so callers set their own with at().
QColor blend(QColor from, const QColor& to, double t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF());
}

QColor at(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

} // namespace

void paintLumarokSky(QPainter& p, const QRectF& area, const QColor& color, bool light) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = area.width();
    const double h = area.height();
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    if (light) {
        sky.setColorAt(0, QColor::fromRgba(0xF0F0EEFF));
        sky.setColorAt(1, at(blend(QColor::fromRgba(0xFFE6F4FC), color, 0.2), 0.9));
    } else {
        sky.setColorAt(0, QColor::fromRgba(0x99080F28));
        sky.setColorAt(0.5, at(blend(QColor::fromRgba(0xFF111B38), color, 0.12), 0.5));
        sky.setColorAt(1, QColor::fromRgba(0x80080D22));
    }
    p.fillRect(area, sky);
    const QColor star = QColor::fromRgba(light ? 0x665C64A0 : 0x99E7F4FF);
    // The positions come from fixed arithmetic, not random numbers, so the stars stay put between
    // repaints: star 0 lies at 19/997 of the width and 41/991 of the height. Each fifth star is
    // larger and each thirteenth gets a cross.
    for (int i = 0; i < 72; ++i) {
        const double x = area.left() + double((97 * i + 19) % 997) / 997.0 * w;
        const double y = area.top() + double((173 * i + 41) % 991) / 991.0 * h;
        const double r = i % 5 == 0 ? 1.7 : 0.8;
        p.setPen(Qt::NoPen);
        p.setBrush(star);
        p.drawEllipse(QPointF(x, y), r, r);
        if (i % 13 == 0) {
            p.setPen(QPen(star, 0));
            p.drawLine(QPointF(x - 4, y), QPointF(x + 4, y));
            p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
        }
    }
    // The planet's radius, capped so it stops growing on wide areas: 160 at width 500, 280 from
    // width 875 upwards.
    const double a = std::min(0.32 * w, 280.0);
    const QPointF centre(area.left() + 0.94 * w, area.top() + 0.23 * h);
    QRadialGradient planet(centre - QPointF(a / 2, a / 2), a);
    planet.setColorAt(0, at(color, light ? 0.42 : 0.30));
    planet.setColorAt(1, at(color, 0.02));
    p.setPen(Qt::NoPen);
    p.setBrush(planet);
    p.drawEllipse(centre, a, a);
    p.save();
    p.translate(centre);
    p.rotate(-0.35 * 180.0 / M_PI);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(at(color, 0.22), 8));
    // drawEllipse takes radii, hence the halving: for a = 280 the ring is 91 by 392, tilted about
    // 20 degrees by the rotation above.
    p.drawEllipse(QPointF(0, 0), 0.65 * a / 2, 2.8 * a / 2);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(at(color, light ? 0.15 : 0.09));
    p.drawEllipse(QPointF(area.left() + 0.08 * w, area.top() + 0.86 * h), 0.55 * a, 0.55 * a);
    p.restore();
}

QImage readSpaceGarden(int maxSide) {
    return StoreAssetImage::decode(
        QDir(utils::AssetManifestCache::bundleFolder()).filePath(space::kGarden), maxSide);
}

void drawGardenCovering(QPainter& p, const QImage& garden, const QSize& size) {
    // Expanding makes the picture at least as large as the widget on both sides, and the overhang
    // is split evenly: a 1600x900 garden on 800x900 is drawn at x = -400.
    const QSize scaled = garden.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    p.drawImage(
        QRect(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
              scaled),
        garden);
}

void holdEdgeToEdge(QWidget* backdrop, QWidget* child) {
    if (!child)
        return;
    // The backdrop must not have a layout yet; adding the child to this one also makes it the
    // backdrop's child.
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

LumarokBackdrop::LumarokBackdrop(QWidget* child, QWidget* parent) : QWidget(parent) {
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    holdEdgeToEdge(this, child);
}

LumarokBackdrop::LumarokBackdrop(LumarokExpedition expedition, bool light, QWidget* child,
                                 QWidget* parent)
    : QWidget(parent), expedition_(std::move(expedition)), light_(light) {
    setAccessibleName(QString());
    garden_ = readSpaceGarden(1280);
    gardenRead_ = true;
    holdEdgeToEdge(this, child);
}

void LumarokBackdrop::paintEvent(QPaintEvent* event) {
    if (expedition_)
        paintExpedition();
    else
        paintDashboard(event);
}

void LumarokBackdrop::paintExpedition() {
    QPainter p(this);
    if (!garden_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawGardenCovering(p, garden_, size());
    } else {
        p.fillRect(rect(), QColor::fromRgba(space::kPage));
    }
    paintLumarokSky(p, QRectF(rect()), expedition_->qcolor(), light_);
}

void LumarokBackdrop::paintDashboard(QPaintEvent* event) {
    QPainter out(this);
    if (shared::DashboardViewScope::of(this).mode == shared::DashboardViewMode::classic) {
        // Frees the cached picture; a null pixmap makes the next colourful paint draw it again.
        drawn_ = QPixmap();
        out.fillRect(event->rect(), QColor::fromRgba(0xFFF3F0E8));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Compared in device pixels, so a change of screen ratio redraws too: 800x600 at ratio 1.5
    // needs 1200x900.
    if (drawn_.isNull() || drawn_.size() != pixels) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(ratio);
        QPainter p(&drawn_);
        paintVeiledGarden(p);
    }
    // The target is in widget units but the source rectangle is in the pixmap's own pixels, so it
    // has to be multiplied by the ratio.
    out.drawPixmap(
        event->rect(), drawn_,
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}

void LumarokBackdrop::paintVeiledGarden(QPainter& p) {
    p.fillRect(rect(), QColor::fromRgba(0xFF0B1228));
    // The flag, not garden_.isNull(), decides, so a picture that can't be read is tried once and
    // not at each redraw.
    if (!gardenRead_) {
        // Read on the first colourful paint only: a classic dashboard never needs it.
        gardenRead_ = true;
        garden_ = readSpaceGarden(1600);
    }
    if (!garden_.isNull())
        drawGardenCovering(p, garden_, size());
    QLinearGradient veil(0, 0, 0, height());
    veil.setColorAt(0, QColor::fromRgba(0x55101830));
    veil.setColorAt(1, QColor::fromRgba(0xE6101830));
    p.fillRect(rect(), veil);
}

} // namespace tessaly::arcade
