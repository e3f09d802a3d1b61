#pragma once

#include "app/core/json.h"

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

// Whole numbers beside the strict reader (json::asWhole in json.h): counts, and reals that the
// tolerant readers of stored and cloud values take as whole numbers.
namespace tessaly::json {

// A count or an amount: a whole number as asWhole reads it that is not below 0.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> asCount(const Json& value) {
    const std::optional<T> n = asWhole<T>(value);
    return n && *n >= 0 ? n : std::nullopt;
}

// A real's whole part, or the whole number nearest it, when that fits T; else none: converting
// a real beyond T's range is undefined.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> truncatedWhole(double value) {
    const double t = std::trunc(value);
    // T's bounds as reals: its lowest is exact, and 2^digits is one past its highest.
    if (!(t >= double(std::numeric_limits<T>::min()) &&
          t < std::ldexp(1.0, std::numeric_limits<T>::digits)))
        return std::nullopt;
    return T(t);
}
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> roundedWhole(double value) {
    return truncatedWhole<T>(std::round(value));
}

} // namespace tessaly::json
