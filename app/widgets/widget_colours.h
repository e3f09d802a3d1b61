#pragma once

#include <QColor>
#include <QString>
#include <algorithm>

namespace tessaly::institution {

// The colour at the given opacity (clamped to 0..1).
inline QColor alpha(QColor c, double a) {
    c.setAlphaF(std::clamp(a, 0.0, 1.0));
    return c;
}

// The colour as a style sheet's rgba() value.
inline QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

} // namespace tessaly::institution
