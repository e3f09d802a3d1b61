#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QString>

namespace tessaly::json {

// The one text over which the project compares and fingerprints decoded JSON: object keys sorted
// by UTF-16 code units at every level, array order kept, no whitespace. Numbers keep the kind
// they were decoded as: integers in decimal, floating-point numbers in the shortest form that
// reads back to the same value, always with a fraction or an exponent (2.0, 0.5, 1e+21, 1e-7).
// Strings escape only the quote, the backslash and control characters. Never fails.
QByteArray canonicalText(const Json& value);

// Lower-case hexadecimal SHA-256 of the UTF-8 bytes of canonicalText.
QString canonicalFingerprint(const Json& value);

} // namespace tessaly::json
