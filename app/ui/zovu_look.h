#pragma once

#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

namespace tessaly::family {

// The family area's dark visual theme, created once on first use.
class ZovuLook {
public:
    static const ZovuLook& theme();
    // Puts the theme on a widget and everything inside it.
    static void applyTo(QWidget* widget);
    // Every animation of the family pages takes this long: the asked milliseconds, or none when
    // the system asks for less motion.
    static int motion(const QWidget* context = nullptr, int milliseconds = 180);

    QPalette palette;
    QString styleSheet;

private:
    ZovuLook();
};

// Paints a widget's fixed picture through a drawn copy shared by every widget of the same size
// and key, so a repaint, or the next widget like it, only copies it. `paint` draws the whole
// widget in its own coordinates; a copy too large for the pixmap cache is not kept, and `paint`
// draws straight onto the widget. An `opaque` picture covers every pixel and is copied without
// blending.
void paintShared(QWidget* widget, const QString& key, const std::function<void(QPainter&)>& paint,
                 bool opaque = false);

// The family area's dark diagonal gradient behind one child.
class ZovuBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kStops[3] = {0xFF20243E, 0xFF101425, 0xFF142B35};

    explicit ZovuBackdrop(QWidget* child = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessaly::family
