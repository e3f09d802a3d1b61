// Copies of the readers with a planted fault, to show that each fuzz target finds an unchecked
// index within a minute: tools/fuzz/run.sh --planted. Never part of the application.
#include "app/core/json.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile int sink = 0; // keeps the planted reads

// The error object of an answer, as the wire reads it, but with the list form's first element
// taken without checking that the list has one.
void plantedErrorBody(const QByteArray& input) {
    const auto body = tessaly::json::parse(input);
    if (!body)
        return;
    const tessaly::Json* error = nullptr;
    if (body->is_object() && body->contains("error"))
        error = &(*body)["error"];
    else if (body->is_array() && (*body)[0].is_object() && (*body)[0].contains("error"))
        error = &(*body)[0]["error"];
    if (error && error->is_object())
        sink = int(error->size());
}

// Base64url decoding through a table indexed by the character, unchecked.
void plantedBase64Url(const QByteArray& input) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    static signed char* const table = [] {
        auto* t = new signed char[128];
        std::memset(t, -1, 128);
        for (int i = 0; i < 64; ++i)
            t[int(alphabet[i])] = char(i);
        return t;
    }();
    unsigned bits = 0;
    for (const char c : input)
        bits += unsigned(table[std::uint8_t(c)]);
    sink = int(bits);
}

// The first element of a list an answer holds (the bootstrap's centres, "/me"'s roles, a roster
// day's rows), taken without checking that the list has one.
void plantedFirstOf(const QByteArray& input, const char* key) {
    const auto body = tessaly::json::parse(input);
    if (!body || !body->is_object())
        return;
    const auto list = body->find(key);
    if (list != body->end() && list->is_array())
        sink = int((*list)[0].size());
}

// backend.json's gateway address, its scheme's fifth letter read without checking the length.
void plantedBackendAddress(const QByteArray& input) {
    const auto file = tessaly::json::parse(input);
    if (!file || !file->is_object() || !file->contains("gatewayBaseUrl") ||
        !(*file)["gatewayBaseUrl"].is_string())
        return;
    const std::string& text = (*file)["gatewayBaseUrl"].get_ref<const std::string&>();
    const std::vector<char> letters(text.begin(), text.end());
    sink = letters[4] == 's';
}

} // namespace

namespace {
std::string reader; // from the program's name: fuzz_planted_<reader>
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string name = *argc > 0 ? (*argv)[0] : "";
    const std::string prefix = "fuzz_planted_";
    const auto at = name.rfind(prefix);
    reader = at == std::string::npos ? std::string() : name.substr(at + prefix.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (reader == "cloud_wire")
        plantedErrorBody(input);
    else if (reader == "jwt")
        plantedBase64Url(input);
    else if (reader == "gateway")
        plantedFirstOf(input, "centres");
    else if (reader == "identity")
        plantedFirstOf(input, "roles");
    else if (reader == "contract")
        plantedFirstOf(input, "rows");
    else if (reader == "config")
        plantedBackendAddress(input);
    else
        std::abort();
    return 0;
}
