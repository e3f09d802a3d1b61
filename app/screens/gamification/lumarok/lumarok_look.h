#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace tessaly::gamification::lumarok_look {

// Colours that carry meaning in the journey's pieces.
inline const QColor kGold{0xFF, 0xD7, 0x82};     // XP and locked progress
inline const QColor kCyan{0x8E, 0xE6, 0xF3};     // discovered progress
inline const QColor kLavender{0x8D, 0x87, 0xBD}; // the glow behind a locked discovery
inline const QColor kNavy{0x10, 0x1A, 0x34};     // what the reveal and the panels sit on
inline const QColor kSkyBlue{0x39, 0x4A, 0x8C};

// The small vector icons the journey and the guide draw.
enum class Icon {
    sparkle,
    globe,
    key,
    lock,
    rocket,
    coin,
    bag,
    replay,
    book,
    trend,
    controller,
    flame,
    group,
    family,
    shop,
    ribbon,
    close
};
void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour);

// One icon at a fixed size.
class IconView : public QWidget {
public:
    IconView(Icon icon, int size, QColor colour, QWidget* parent = nullptr);
    Icon icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
    QColor colour_;
};

// "Kids" for display texts, "Sen" for the rest, in logical pixels grown with the text scale.
QFont displayFont(double pixels, int weight = QFont::Bold);
QFont bodyFont(double pixels, int weight = QFont::Normal);
QLabel* label(const QString& text, const QFont& font, const QColor& colour,
              QWidget* parent = nullptr);

// A rounded bar; its value grows from 0 over the given time, at once without animations.
class GrowingBar : public QWidget {
public:
    GrowingBar(double value, QColor fill, int growMs, QWidget* parent = nullptr);
    double value() const { return value_; }
    // The value drawn now.
    double shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    double shown_ = 0;
    QColor fill_;
    QVariantAnimation grow_;
};

// The ease-out cubic curve.
double easeOutCubic(double x);

} // namespace tessaly::gamification::lumarok_look
