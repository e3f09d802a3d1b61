/*
 * Turns loosely typed map entries into values a caller can use: a lookup over alternative keys
 * skips nulls, and conversions give a whole number or a text, with an empty optional where nothing
 * fits.
 */
#include "app/features/reading/perception_values.h"

#include "app/core/json_numbers.h"

#include <cmath>

namespace tessaly::reading {

std::optional<qint64> wholeNumberOf(const QVariant& value) {
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        if (isRealValue(value))
            return json::truncatedWhole<qint64>(d);
        // Integers are not taken from the double, which holds whole numbers exactly only up to
        // 2^53.
        return value.toLongLong();
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // The text " 12 " gives 12, while "12.5" gives none.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<QVariant> firstPresent(const QVariantMap& map,
                                     std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = map.constFind(QString::fromUtf8(key));
        if (it != map.constEnd() && !it->isNull())
            return *it;
    }
    return std::nullopt;
}

QString textForm(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace tessaly::reading
