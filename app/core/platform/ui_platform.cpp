/*
 * Answers two display settings, looking first at a process-wide override and then at a value read
 * from Windows once and kept for the life of the process; other systems get the defaults. An
 * override can be set or cleared at any time, but a change of the system setting after the first
 * read goes unnoticed.
 */
#include "app/core/platform/ui_platform.h"

#ifdef Q_OS_WIN
#include <QSettings>
#include <windows.h>
#endif

namespace tessaly::platform {
namespace {

struct Overrides {
    std::optional<double> textScale;
    std::optional<bool> reduceMotion;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

double systemTextScale() {
#ifdef Q_OS_WIN
    // Settings > Accessibility > Text size, stored as a percentage (100..225).
    QSettings accessibility(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
                            QSettings::NativeFormat);
    bool ok = false;
    const int percent = accessibility.value(QStringLiteral("TextScaleFactor")).toInt(&ok);
    // A missing or non-numeric value leaves ok false, and a number outside the range is ignored as
    // well; 150 gives 1.5.
    if (ok && percent >= 100 && percent <= 225)
        return percent / 100.0;
#endif
    return 1.0;
}

bool systemReduceMotion() {
#ifdef Q_OS_WIN
    BOOL animations = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0))
        return !animations;
#endif
    return false;
}

} // namespace

double textScaleFactor() {
    if (overrides().textScale)
        return *overrides().textScale;
    static const double value = systemTextScale();
    return value;
}

bool reduceMotion() {
    if (overrides().reduceMotion)
        return *overrides().reduceMotion;
    static const bool value = systemReduceMotion();
    return value;
}

void overrideUiSettings(std::optional<double> textScale, std::optional<bool> reduce) {
    overrides() = {textScale, reduce};
}

} // namespace tessaly::platform
