#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace tessaly::devbackend {

// The guided registration's anonymous "/chat-bot" call: a demo franchise for any valid phone
// number and position. None when the request is not that call.
std::optional<std::pair<int, nlohmann::ordered_json>>
registrationRoute(const QString& method, const QString& path, const nlohmann::ordered_json& body);

} // namespace tessaly::devbackend
