/*
 * Draws a panel over a blurred picture of the widgets behind it. Resizing, moving or showing the
 * panel schedules a capture, which runs from the event loop, has the ancestors paint themselves
 * into a pixmap and blurs it. The repaint it asks for then draws that picture clipped to the
 * rounded box, with the fill and border or a custom decoration on top. Where blur is not allowed
 * no picture is taken, and the default fill is more opaque.
 */
#include "app/ui/adaptive_glass.h"

#include "app/ui/ui_capabilities.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace tessaly::ui {

QColor glassFill(const std::optional<QColor>& fill, bool allowBlur) {
    if (fill)
        return *fill;
    QColor white(Qt::white);
    white.setAlphaF(allowBlur ? 0.08 : 0.14);
    return white;
}

namespace {

std::vector<float> kernel(double sigma) {
    // Three sigmas on each side hold nearly the whole curve. For sigma 1.5 the radius is ceil(4.5)
    // = 5, which gives 11 weights.
    const int radius = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> k(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        k[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += k[i + radius];
    }
    // Dividing by the sum makes the weights add up to 1, so cutting off the tails does not darken
    // the picture.
    for (float& v : k)
        v = float(v / sum);
    return k;
}

// One pass along rows (horizontal) or columns, edges clamped.
QImage blurPass(const QImage& src, const std::vector<float>& k, bool horizontal) {
    const int w = src.width(), h = src.height(), radius = int(k.size() / 2);
    // Premultiplied colour lets the four channels be averaged separately: a fully transparent
    // pixel adds no colour.
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
                const QRgb p = reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx];
                const float f = k[i + radius];
                a += f * qAlpha(p);
                r += f * qRed(p);
                g += f * qGreen(p);
                b += f * qBlue(p);
            }
            dst[x] = qRgba(int(r + 0.5f), int(g + 0.5f), int(b + 0.5f), int(a + 0.5f));
        }
    }
    return out;
}

} // namespace

QImage gaussianBlur(const QImage& image, double sigma) {
    if (image.isNull() || sigma <= 0)
        return image;
    // Large blurs run on a smaller copy: the result is the same to the eye and much cheaper.
    const int scale = sigma > 4 ? 4 : 1;
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scale > 1)
        src = src.scaled(std::max(1, src.width() / scale), std::max(1, src.height() / scale),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sigma shrinks with the picture: 20 at full size becomes 5 on the quarter-size copy.
    const auto k = kernel(sigma / scale);
    // A Gaussian splits into a row pass and a column pass: with 11 weights that is 22 reads per
    // pixel instead of 121.
    QImage out = blurPass(blurPass(src, k, true), k, false);
    if (scale > 1)
        out = out.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out;
}

AdaptiveGlassContainer::AdaptiveGlassContainer(QWidget* child, Style style, QWidget* parent)
    : AdaptiveGlassContainer(child, std::move(style), UiCapabilities::allowBlur(), parent) {}

AdaptiveGlassContainer::AdaptiveGlassContainer(QWidget* child, Style style, bool allowBlur,
                                               QWidget* parent)
    : QWidget(parent), style_(std::move(style)), allowBlur_(allowBlur) {
    setObjectName(QStringLiteral("adaptive-glass"));
    auto* layout = new QVBoxLayout(this);
    // The child sits inside margin plus padding, while box() takes off the margin alone, so the
    // padding lies within the painted panel.
    layout->setContentsMargins(style_.margin + style_.padding);
    if (child)
        layout->addWidget(child);
}

QRect AdaptiveGlassContainer::box() const {
    return rect().marginsRemoved(style_.margin);
}

void AdaptiveGlassContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleCapture();
}

void AdaptiveGlassContainer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    scheduleCapture();
}

void AdaptiveGlassContainer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleCapture();
}

void AdaptiveGlassContainer::scheduleCapture() {
    // Several events before the timer fires share one capture.
    if (!allowBlur_ || capturePending_)
        return;
    capturePending_ = true;
    // Outside painting: the ancestors are drawn into a picture of their own.
    QTimer::singleShot(0, this, [this] {
        capturePending_ = false;
        capture();
        update();
    });
}

void AdaptiveGlassContainer::capture() {
    const QRect area = box();
    // The panel may have been hidden or shrunk to nothing since the capture was scheduled; the old
    // picture is then dropped.
    if (area.isEmpty() || !isVisible()) {
        behind_ = QPixmap();
        return;
    }
    QPixmap picture(area.size());
    picture.fill(Qt::transparent);
    // Each ancestor paints only itself (no children, no palette fill), from the window down, so
    // the panel and its children are not part of what lies behind.
    std::vector<QWidget*> ancestors;
    // Collected from the parent outward and painted in reverse, so nearer ancestors cover farther
    // ones. Without a parent the list is empty and the picture stays transparent.
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        ancestors.push_back(w);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        QWidget* ancestor = *it;
        // The box in the ancestor's own coordinates, so the part right behind the panel lands at
        // the picture's top left.
        const QPoint origin = mapTo(ancestor, area.topLeft());
        const QWidget::RenderFlags flags =
            ancestor->autoFillBackground() ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
        ancestor->render(&picture, QPoint(), QRegion(QRect(origin, area.size())), flags);
    }
    behind_ = QPixmap::fromImage(gaussianBlur(picture.toImage(), style_.blurSigma));
}

void AdaptiveGlassContainer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward centres the border on whole pixels: a box from 10 to 110 gives a line
    // from 10.5 to 109.5, and a pen 1 wide then covers 10 to 110.
    const QRectF area = QRectF(box()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, style_.cornerRadius, style_.cornerRadius);
    // A picture of another size is stale: the plain box until the next capture.
    if (allowBlur_ && !behind_.isNull() && behind_.size() == box().size()) {
        p.save();
        p.setClipPath(shape);
        p.drawPixmap(box().topLeft(), behind_);
        p.restore();
    }
    // A decoration takes over from both fill and border, and paints without the clip, which
    // restore() has already lifted.
    if (style_.decoration) {
        style_.decoration(p, area);
        return;
    }
    p.fillPath(shape, glassFill(style_.fill, allowBlur_));
    if (style_.border) {
        p.setPen(QPen(*style_.border, 1));
        p.drawPath(shape);
    }
}

} // namespace tessaly::ui
