#include "app/ui/zovu_look.h"

#include "app/core/platform/ui_platform.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <QtMath>

namespace tessaly::family {

ZovuLook::ZovuLook() {
    const QColor ink(0xF4, 0xF6, 0xFF);
    const QColor muted(0xAE, 0xB6, 0xD4);
    palette.setColor(QPalette::Window, QColor(0x10, 0x14, 0x25));
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Base, QColor(0x1A, 0x1F, 0x36));
    palette.setColor(QPalette::AlternateBase, QColor(0x20, 0x24, 0x3E));
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Button, QColor(0x20, 0x24, 0x3E));
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Highlight, QColor(0x2D, 0xD4, 0xBF));
    palette.setColor(QPalette::HighlightedText, QColor(0x10, 0x14, 0x25));
    palette.setColor(QPalette::ToolTipBase, QColor(0x20, 0x24, 0x3E));
    palette.setColor(QPalette::ToolTipText, ink);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    styleSheet = QStringLiteral(R"(
QLabel { color: #F4F6FF; }
QLabel[tessalyRole="subtitle"], QLabel[tessalyRole="muted"] { color: #AEB6D4; }
QWidget[tessalyRole="brand"] { color: #2DD4BF; }
QToolButton { color: #F4F6FF; background: rgba(255, 255, 255, 0.06);
  border: 1px solid rgba(255, 255, 255, 0.28); border-radius: 14px; padding: 6px 10px; }
QToolButton#tessaly-language-picker { padding-right: 22px; }
QToolButton#tessaly-language-picker::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 6px; }
QPushButton { background: #2DD4BF; color: #101425; }
QPushButton[flat="true"] { background: transparent; color: #2DD4BF; }
QFrame#tessaly-shell-header { background: rgba(16, 20, 37, 0.92);
  border-bottom: 1px solid rgba(255, 255, 255, 0.08); }
)");
}

const ZovuLook& ZovuLook::theme() {
    static const ZovuLook look;
    return look;
}

void ZovuLook::applyTo(QWidget* widget) {
    widget->setPalette(theme().palette);
    widget->setStyleSheet(theme().styleSheet);
}

int ZovuLook::motion(const QWidget*, int milliseconds) {
    return platform::reduceMotion() ? 0 : milliseconds;
}

ZovuBackdrop::ZovuBackdrop(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zovu-backdrop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

namespace {

void fillBackdrop(QPainter& painter, const QRect& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0.0, QColor::fromRgba(ZovuBackdrop::kStops[0]));
    gradient.setColorAt(0.5, QColor::fromRgba(ZovuBackdrop::kStops[1]));
    gradient.setColorAt(1.0, QColor::fromRgba(ZovuBackdrop::kStops[2]));
    painter.fillRect(rect, gradient);
}

} // namespace

void paintShared(QWidget* widget, const QString& key, const std::function<void(QPainter&)>& paint,
                 bool opaque) {
    QPainter painter(widget);
    const qreal ratio = widget->devicePixelRatioF();
    const QSize pixels(qCeil(widget->width() * ratio), qCeil(widget->height() * ratio));
    // Half the cache at most, so one picture never pushes out everything else.
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    if (pixels.isEmpty() || bytes > qint64(QPixmapCache::cacheLimit()) * 1024 / 2) {
        paint(painter);
        return;
    }
    const QString name =
        key + QStringLiteral(":%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(ratio);
    QPixmap drawn;
    if (!QPixmapCache::find(name, &drawn)) {
        drawn = QPixmap(pixels);
        drawn.setDevicePixelRatio(ratio);
        if (!opaque)
            drawn.fill(Qt::transparent);
        QPainter copy(&drawn);
        paint(copy);
        copy.end();
        QPixmapCache::insert(name, drawn);
    }
    painter.drawPixmap(0, 0, drawn);
}

void ZovuBackdrop::paintEvent(QPaintEvent*) {
    // A gradient over a whole window is slow to fill, and the backdrop repaints under every
    // change of its transparent children.
    paintShared(
        this, QStringLiteral("zovu-backdrop"),
        [this](QPainter& painter) { fillBackdrop(painter, rect()); }, true);
}

} // namespace tessaly::family
