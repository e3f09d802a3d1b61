/*
 * Rounds and formats the numbers shown in texts, with arcadeRounded() as the shared base.
 */
#include "app/features/gamification/arcade/insights/arcade_rounding.h"

#include <cmath>

namespace tessaly::arcade {

double arcadeRounded(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    // Binary noise from the scaling (28.499999999999996 for 0.285 × 100) goes at 15 digits.
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    const double rounded = std::round(scaled) / scale;
    // Rounding -0.4 gives -0.0, which would print as "-0"; this turns it into plain zero.
    return rounded == 0.0 ? 0.0 : rounded;
}

QString arcadeFixed(double value, int decimals) {
    return QString::number(arcadeRounded(value, decimals), 'f', decimals);
}

QString arcadeSigned(double value, int decimals) {
    // The sign looks at the unrounded value, so -0.04 at one decimal reads "0.0", without a plus.
    return (value >= 0 ? QStringLiteral("+") : QString()) + arcadeFixed(value, decimals);
}

qint64 arcadePercent(double share) {
    return qint64(arcadeRounded(share * 100.0));
}

} // namespace tessaly::arcade
