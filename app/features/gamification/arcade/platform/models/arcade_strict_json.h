#pragma once

#include "app/core/json.h"

#include <QString>
#include <array>
#include <optional>
#include <string_view>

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

// The place of a key in a reader's fixed key list, found when the reader compiles.
template <std::size_t N>
consteval std::size_t keyIndex(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (std::size_t i = 0; i < N; ++i)
        if (keys[i] == key)
            return i;
    throw "not a key of the list";
}

// The non-null values of an object under the keys of a fixed list, found in one pass. A reader
// with many keys looks each up in constant time; with the list in the writer's key order, a
// form its writer made is matched one comparison a key.
template <std::size_t N> class Fields {
public:
    Fields(const std::array<std::string_view, N>& keys, const Json& map) {
        if (!map.is_object())
            return;
        std::size_t next = 0;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::string_view key = it.key();
            for (std::size_t step = 0; step < N; ++step) {
                const std::size_t i = (next + step) % N;
                if (keys[i] == key) {
                    if (!it->is_null())
                        values_[i] = &*it;
                    next = i + 1;
                    break;
                }
            }
        }
    }
    const Json* given(std::size_t index) const { return values_[index]; }

private:
    std::array<const Json*, N> values_{};
};

} // namespace tessaly::arcade::strict
