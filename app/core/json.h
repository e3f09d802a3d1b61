#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <concepts>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace tessaly {

// Keeps key order and the integer/floating-point distinction from decoding to encoding.
using Json = nlohmann::ordered_json;

namespace json {

using Keys = std::initializer_list<std::string_view>;

// A text as a JSON string.
inline Json str(const QString& text) {
    return Json(text.toStdString());
}

// The value under key, else null (also when the value is not an object).
const Json& member(const Json& object, const char* key);
// Whether the object holds key with a value other than null.
inline bool present(const Json& object, const char* key) {
    return !member(object, key).is_null();
}

// Decoding never throws: malformed text gives no value.
std::optional<Json> parse(const QByteArray& text);
QByteArray dump(const Json& value);

std::string toStd(const QString& text);
QString toQString(const std::string& text);
QString toQString(const Json& stringValue); // a Json string, else ""

// The first of the keys (aliases such as snake_case and camelCase) whose value is not null.
const Json* find(const Json& object, Keys keys);

// Tolerant readers: numbers from numeric text, text from numbers, loose booleans.
std::optional<QString> readString(const Json& object, Keys keys);
QString readString(const Json& object, Keys keys, const QString& fallback);
// Text trimmed; blank counts as absent.
std::optional<QString> readNonBlank(const Json& object, Keys keys);
std::optional<qint64> readInt(const Json& object, Keys keys);
std::optional<double> readDouble(const Json& object, Keys keys);
// true, 1, "1", "true", "yes", "y", "ok" (any case) are true; false, 0, "0", "false", "no", "n",
// "" are false; anything else gives no value.
std::optional<bool> readBool(const Json& object, Keys keys);
bool readBool(const Json& object, Keys keys, bool fallback);
QStringList readStringList(const Json& object, Keys keys);
// The strings of an array, in order; anything else in it is skipped.
QStringList stringsOf(const Json& array);
// An object or array value, else an empty one of that kind.
Json readObject(const Json& object, Keys keys);
Json readArray(const Json& object, Keys keys);

// Single values with the same rules.
std::optional<QString> asString(const Json& value);
std::optional<qint64> asInt(const Json& value);
std::optional<double> asDouble(const Json& value);
std::optional<bool> asBool(const Json& value);

// The strict reader of a whole number: a JSON integer that fits T. A float (2.0 too), text, and
// an integer beyond T's range (a negative one for an unsigned T) give no value, never another
// number: the library counts an unsigned value as an integer too, and taking it as a signed one
// wraps.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> asWhole(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<Json::number_unsigned_t>();
        return std::in_range<T>(u) ? std::optional<T>(T(u)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<Json::number_integer_t>();
        return std::in_range<T>(i) ? std::optional<T>(T(i)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace json
} // namespace tessaly
