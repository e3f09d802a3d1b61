#pragma once

// How one fuzz input becomes an invocation of the report reader: the first byte picks the
// arguments and whether the rest is standard input as it is or a document to be framed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::scanner::fuzz {

struct Invocation {
    std::vector<std::string> arguments;
    std::string input;
};

inline Invocation invocationOf(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::vector<std::string>> kArguments = {
        {"application/pdf"},
        {"image/png"},
        {"image/jpeg"},
        {"application/pdf"},
        {"image/png"},
        {"image/jpeg"},
        {},
        {"image/png", "image/png"},
        {"Application/PDF"},
        {"image/jpg"},
        {"image/gif"},
        {"application/pdf "},
        {""},
        {"image/jpeg", ""},
        {"image/PNG"},
        {"application/pdf\n"},
    };
    Invocation out;
    if (size == 0) {
        return out;
    }
    const std::uint8_t selector = data[0];
    out.arguments = kArguments[selector & 0x0F];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (selector & 0x10) {
        out.input = rest; // the frame itself is fuzzed
    } else {
        const auto n = static_cast<std::uint32_t>(rest.size());
        out.input = std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF),
                                char(n >> 24)} +
                    rest;
        if (selector & 0x20) {
            out.input += "trailing bytes";
        }
    }
    return out;
}

} // namespace tessaly::scanner::fuzz
