#pragma once

#include <QString>

namespace tessaly::arcade {

// The value to `decimals` places, halves away from zero. The value is read at 15 significant
// digits first, so a share such as 0.285 (held as 0.28499…) rounds as it is written.
double arcadeRounded(double value, int decimals = 0);
// The rounded value with exactly `decimals` places; a value that rounds to zero never shows a
// minus sign.
QString arcadeFixed(double value, int decimals = 0);
// As arcadeFixed, with "+" before it when the value itself is 0 or more.
QString arcadeSigned(double value, int decimals = 0);
// A share 0…1 as a whole percentage, halves away from zero.
qint64 arcadePercent(double share);

} // namespace tessaly::arcade
