#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

class QWidget;

namespace tessaly::ui {

// The application's one theme: a teal palette and a style sheet. Widgets pick text styles
// with the dynamic property "tessalyRole" (title, subtitle, muted, heading, brand, card).
namespace colors {
inline constexpr QRgb primary = 0xFF0F766E;
inline constexpr QRgb primaryLight = 0xFF14B8A6;
inline constexpr QRgb primaryDark = 0xFF115E59;
inline constexpr QRgb secondary = 0xFFF59E0B;
inline constexpr QRgb background = 0xFFF3F7F7;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb text = 0xFF0F172A;
inline constexpr QRgb mutedText = 0xFF475569;
inline constexpr QRgb border = 0xFFD3DEDD;
inline constexpr QRgb error = 0xFFB91C1C;
} // namespace colors

struct ThemeOptions {
    bool lowPowerUi = false; // no hover or press effects, flat cards
    double textScale = 1.0;
    bool reduceMotion = false;

    // From the capability flags and the platform's settings.
    static ThemeOptions current();
};

QPalette applicationPalette();
QString applicationStyleSheet(const ThemeOptions& options);
// Theme changes animate over 200 ms, never in low-power UI or with reduced motion.
int themeAnimationMs(const ThemeOptions& options);

// Puts palette, style sheet and the scaled font on the whole application. Applying again with
// another text scale does not compound.
void applyApplicationTheme(const ThemeOptions& options);

// Sets a text style role and refreshes the widget's style.
void setRole(QWidget* widget, const char* role);

// Gives a widget its own text size, in points at the normal text scale. Like the roles it grows
// with the user's text scale, which a plain QFont::setPointSize would ignore.
void setTextSize(QWidget* widget, double points, bool bold = true);

// An icon drawn from one character (a symbol or emoji), for the places no stock icon means. The
// colour is for symbols; colour emoji keep their own.
QIcon glyphIcon(const QString& glyph, int size = 20, QColor color = QColor::fromRgba(colors::text));

} // namespace tessaly::ui
