#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

// The readers of the arcade's saved forms take numbers and texts only in the kind their writers
// produce: no number given as text, no integer given as 3.0.
namespace tessaly::arcade::strict {

// The value under key, or nullptr when it is absent or null.
const Json* given(const Json& map, const char* key);
// An integer-kind number from lo to hi, else none.
std::optional<qint64> integer(const Json& value, qint64 lo, qint64 hi);
// A number of either kind that is finite, else none.
std::optional<double> finiteNumber(const Json& value);
// A text, else none.
std::optional<QString> text(const Json& value);
// A text of 1 to max UTF-16 code units, else none.
std::optional<QString> textOfLength(const Json& value, qsizetype max);

} // namespace tessaly::arcade::strict
