#pragma once

#include <QPalette>
#include <QString>
#include <QWidget>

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
