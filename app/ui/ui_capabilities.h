#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace tessaly::ui {

// Process-wide capability flags, computed once on first use and fixed for the run.
class UiCapabilities {
public:
    // Low-power UI: no blurred glass, light card shadows, no hover or press effects.
    static bool lowPowerUi();
    static bool allowBlur() { return !lowPowerUi(); }

    // "true", "1", "yes", "on" -> on; "false", "0", "no", "off" -> off (trimmed, any case);
    // anything else, the empty text too, is no override.
    static std::optional<bool> parseOverride(const QString& text);
    static bool resolveLowPower(const QString& overrideText, bool platformDefault);
    // Off on every platform this program ships for.
    static constexpr bool kPlatformDefault = false;
};

struct BoxShadow {
    QColor color;
    QPoint offset;
    double blurRadius = 0;
};

// The shadow of cards: strong with blur allowed, faint in low-power UI.
std::vector<BoxShadow> adaptiveCardShadow();
std::vector<BoxShadow> adaptiveCardShadow(bool allowBlur);
// Puts the first card shadow on a widget (Qt draws one shadow per widget).
void applyCardShadow(QWidget* widget);

} // namespace tessaly::ui
