#pragma once

#include "app/core/variant_kind.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <optional>

namespace tessaly::reading {

// A number cut to its integer part, or a text read as a whole number; none otherwise.
std::optional<qint64> wholeNumberOf(const QVariant& value);
// The first of the keys that the map holds with a value that is not null.
std::optional<QVariant> firstPresent(const QVariantMap& map,
                                     std::initializer_list<const char*> keys);
// The value's text form ("" for null).
QString textForm(const QVariant& value);

} // namespace tessaly::reading
