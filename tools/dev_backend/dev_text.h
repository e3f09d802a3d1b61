#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace tessaly::devbackend {

inline std::string u8(const QString& s) {
    return s.toStdString();
}

// The string under key, else empty (also for a value of another kind or a body not an object).
inline QString stringAt(const nlohmann::ordered_json& j, const char* key) {
    if (!j.is_object())
        return {};
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

inline QString trimmedAt(const nlohmann::ordered_json& j, const char* key) {
    return stringAt(j, key).trimmed();
}

} // namespace tessaly::devbackend
