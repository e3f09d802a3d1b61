/*
 * Writes a JSON value as text with one fixed spelling, so that equal content gives equal bytes and
 * hence an equal SHA-256 fingerprint. A recursive writer walks the value, sorts the keys of each
 * object, adds no whitespace and appends to a single output string. Strings and doubles have their
 * own writers, because their spelling is where serializers tend to differ. A change to any
 * spelling here changes the fingerprints of the values that use it.
 */
#include "app/core/canonical_json.h"

#include <QCryptographicHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tessaly::json {

namespace {

void writeString(const std::string& text, std::string& out) {
    static const char* const hex = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be mistaken for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xf]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

// The JSON library writes 1e-07 and 1e-06; the canonical form wants 1e-7 and 0.000001.
void writeDouble(double value, std::string& out) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Zero keeps its sign, so 0.0 and -0.0 give different text.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    // The code below only moves the point: 123.45 arrives as 1.2345e+02 and is split into digits
    // "12345" and exponent 2.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);
    if (sci.front() == '-') {
        out.push_back('-');
        sci.erase(0, 1);
    }
    const auto e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int count = int(digits.size());
    if (exponent >= -6 && exponent < 21) {
        if (exponent >= 0) {
            if (count <= exponent + 1) {
                // 1500 has digits "15" and exponent 3, so two zeros are added. The ".0" keeps a
                // double distinct from an integer of equal value.
                out += digits + std::string(std::size_t(exponent + 1 - count), '0') + ".0";
            } else {
                out += digits.substr(0, std::size_t(exponent + 1)) + "." +
                       digits.substr(std::size_t(exponent + 1));
            }
        } else {
            // 0.00015 has digits "15" and exponent -4, so three zeros follow the point.
            out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
        return;
    }
    out.push_back(digits.front());
    if (count > 1)
        out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    // Printing the parsed number drops the padding zero of to_chars, so e-07 becomes e-7.
    out += std::to_string(std::abs(exponent));
}

// UTF-16 code unit order of two UTF-8 keys.
bool utf16Less(const std::string& a, const std::string& b) {
    // The two orders differ above U+FFFF: U+1F600 starts with the surrogate D83D and sorts before
    // U+FF5E, while its UTF-8 bytes sort after.
    return QString::fromUtf8(a.data(), qsizetype(a.size())) <
           QString::fromUtf8(b.data(), qsizetype(b.size()));
}

bool asciiOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void write(const Json& value, std::string& out) {
    switch (value.type()) {
    case Json::value_t::object: {
        // Sorting pointers leaves the value untouched and copies no keys or subtrees.
        std::vector<std::pair<const std::string*, const Json*>> items;
        items.reserve(value.size());
        bool ascii = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            items.emplace_back(&it.key(), &it.value());
            ascii = ascii && asciiOnly(it.key());
        }
        // Byte order equals UTF-16 order for ASCII keys; the conversion is only paid otherwise.
        if (ascii)
            std::sort(items.begin(), items.end(),
                      [](const auto& a, const auto& b) { return *a.first < *b.first; });
        else
            std::sort(items.begin(), items.end(),
                      [](const auto& a, const auto& b) { return utf16Less(*a.first, *b.first); });
        out.push_back('{');
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i)
                out.push_back(',');
            writeString(*items[i].first, out);
            out.push_back(':');
            write(*items[i].second, out);
        }
        out.push_back('}');
        return;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out.push_back(',');
            first = false;
            write(element, out);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::string:
        writeString(value.get_ref<const std::string&>(), out);
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
        // Integers bypass the double writer, so those beyond 2^53 keep every digit.
        out += std::to_string(value.get<std::int64_t>());
        return;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    case Json::value_t::number_float:
        writeDouble(value.get<double>(), out);
        return;
    default:
        out += "null";
        return;
    }
}

} // namespace

QByteArray canonicalText(const Json& value) {
    std::string out;
    write(value, out);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Hashes the canonical bytes, so key order in the input has no effect; the result is 64 lowercase
// hex digits.
QString canonicalFingerprint(const Json& value) {
    return QString::fromLatin1(
        QCryptographicHash::hash(canonicalText(value), QCryptographicHash::Sha256).toHex());
}

} // namespace tessaly::json
