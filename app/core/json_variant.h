#pragma once

#include "app/core/json.h"

#include <QVariant>
#include <QVariantMap>

namespace tessaly::json {

// Between row values and JSON. Numbers keep their kind: signed integers as 64-bit integers,
// unsigned ones unsigned, reals as reals (2.0 stays a real); lists and maps go through whole;
// anything else goes as its text.
Json fromVariant(const QVariant& value);
Json fromVariantMap(const QVariantMap& map);

// How a JSON null comes back: no value, or a null text for rows whose text columns take ""
// in its place.
enum class NullAs { Invalid, NullText };

// Whole numbers come back as qint64; only an unsigned one beyond its range stays unsigned.
QVariant toVariant(const Json& value, NullAs nullAs = NullAs::Invalid);
// Anything but an object gives an empty map.
QVariantMap toVariantMap(const Json& object, NullAs nullAs = NullAs::Invalid);

} // namespace tessaly::json
