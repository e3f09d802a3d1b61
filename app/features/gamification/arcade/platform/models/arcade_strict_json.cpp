/*
 * Reads single JSON values without converting between kinds: a mismatch comes back as nullptr or
 * none, so the caller decides whether a missing or odd value matters.
 */
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"

#include <cmath>

namespace tessaly::arcade::strict {

const Json* given(const Json& map, const char* key) {
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    // Points into the caller's map, so it must not outlive that map or a change to it.
    return &*it;
}

std::optional<qint64> integer(const Json& value, qint64 lo, qint64 hi) {
    const std::optional<qint64> n = json::asWhole<qint64>(value);
    if (!n || *n < lo || *n > hi)
        return std::nullopt;
    return n;
}

std::optional<double> finiteNumber(const Json& value) {
    if (!value.is_number())
        return std::nullopt;
    // Integers are accepted too and become doubles; beyond 2^53 they may be rounded.
    const double n = value.get<double>();
    if (!std::isfinite(n))
        return std::nullopt;
    return n;
}

std::optional<QString> text(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> textOfLength(const Json& value, qsizetype max) {
    std::optional<QString> t = text(value);
    // A character outside the basic plane, such as an emoji, counts as two towards max.
    if (!t || t->isEmpty() || t->size() > max)
        return std::nullopt;
    return t;
}

} // namespace tessaly::arcade::strict
