#include "app/features/affiliated/timetable_models.h"

#include <cmath>

namespace tessaly::affiliated {

QColor _parseColor(const QString& text, const QColor& fallback) {
    QString hex = text.trimmed();
    if (hex.isEmpty())
        return fallback;
    const auto hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok)
        return fallback;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFULL));
}

QColor readableForeground(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                             0.0722 * linear(colour.blueF());
    return luminance > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor TimetableSpecialSession::foreground() const {
    return readableForeground(_parseColor(colour, QColor::fromRgba(0xFFEF6C00)));
}

} // namespace tessaly::affiliated
