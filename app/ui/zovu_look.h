#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace tessaly::ui {
class TextLabel;
}

namespace tessaly::family {

// The family look's palette.
namespace zovu {
inline constexpr QRgb kLavender = 0xFFB6A0FF; // primary: buttons, focus, parent accents
inline constexpr QRgb kLime = 0xFFD4F787;     // child accents, a selected orb's ring
inline constexpr QRgb kSky = 0xFF9BDCFF;      // notices and information
inline constexpr QRgb kMint = 0xFF7DE2BD;     // the arcade's Razur world
inline constexpr QRgb kPeach = 0xFFFFBD9A;    // rewards and encouragement
inline constexpr QRgb kText = 0xFFF5F6FF;
inline constexpr QRgb kMuted = 0xFFBCC6D9;
inline constexpr QRgb kSurface = 0xFF20283D;
inline constexpr QRgb kDeep = 0xFF101425;
inline constexpr QRgb kOutline = 0xFF64738D;
inline constexpr QRgb kCardBorder = 0xFF3C4860;
inline constexpr QRgb kError = 0xFFFFAAAA;
inline constexpr QRgb kDivider = 0x334C7190;
} // namespace zovu

// The roles of the look's type scale.
enum class ZovuText {
    HeadlineLarge,
    HeadlineMedium,
    TitleLarge,
    TitleMedium,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
};

struct ZovuTextStyle {
    int size = 15; // logical pixels before the text scale
    int weight = QFont::Normal;
    std::optional<QRgb> colour; // none: inherited
    double lineHeight = 0;      // a multiple of the size; 0: the font's own
};

// The family area's dark visual theme, created once on first use.
class ZovuLook {
public:
    static const ZovuLook& theme();
    // Puts the theme on a widget and everything inside it.
    static void applyTo(QWidget* widget);
    // Every animation of the family pages takes this long: the asked milliseconds, or none when
    // the system asks for less motion.
    static int motion(const QWidget* context = nullptr, int milliseconds = 180);

    // "Sen" when the font is installed, else the application's font.
    static QString fontFamily();
    static ZovuTextStyle text(ZovuText role);
    // The role's font in the look's family at the user's text size.
    static QFont font(ZovuText role);
    // What a label that is given no role reads in: muted body text. Titles and headings name
    // their own role, so they keep the text colour.
    static constexpr ZovuText kDefaultLabel = ZovuText::BodyMedium;
    // The role's font and colour on a label; a role without a colour leaves the label's own.
    static void styleLabel(ui::TextLabel* label, ZovuText role = kDefaultLabel);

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
