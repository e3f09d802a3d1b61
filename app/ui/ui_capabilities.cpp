/*
 * Settles once per run whether the UI is in low-power mode, from a build-time override text or
 * else the platform default, and picks the card shadow from that. applyCardShadow gets the flag
 * through allowBlur().
 */
#include "app/ui/ui_capabilities.h"

#include "app/config/build_settings.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace tessaly::ui {

std::optional<bool> UiCapabilities::parseOverride(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"on")
        return true;
    if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
        return false;
    return std::nullopt;
}

bool UiCapabilities::resolveLowPower(const QString& overrideText, bool platformDefault) {
    return parseOverride(overrideText).value_or(platformDefault);
}

bool UiCapabilities::lowPowerUi() {
    static const bool value =
        resolveLowPower(QString::fromUtf8(config::build::kLowPowerUiOverride), kPlatformDefault);
    return value;
}

// Black at alpha 0x33, about 20%, against 0x14, about 8%. Both lists hold exactly one shadow;
// applyCardShadow's front() needs the list not to be empty.
std::vector<BoxShadow> adaptiveCardShadow(bool allowBlur) {
    if (allowBlur)
        return {{QColor::fromRgba(0x33000000), QPoint(0, 8), 20}};
    return {{QColor::fromRgba(0x14000000), QPoint(0, 1), 4}};
}

std::vector<BoxShadow> adaptiveCardShadow() {
    return adaptiveCardShadow(UiCapabilities::allowBlur());
}

void applyCardShadow(QWidget* widget) {
    const BoxShadow shadow = adaptiveCardShadow().front();
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setColor(shadow.color);
    effect->setOffset(shadow.offset);
    effect->setBlurRadius(shadow.blurRadius);
    // The widget takes ownership of the effect and deletes the one it had, so applying again does
    // not stack shadows.
    widget->setGraphicsEffect(effect);
}

} // namespace tessaly::ui
