#pragma once

#include "app/config/gateway_config.h"

#include <QString>
#include <optional>

namespace tessaly::config {

// The back-end configuration file of the data folder: it may point the legacy, gateway and
// identity addresses elsewhere at run time (the development back-end, a deployment). It also
// holds the cloud configuration, which the cloud plug-ins read.
inline constexpr const char* kBackendFileName = "backend.json";

// An address the file may name: https with a host, or http to a loopback host only.
bool isAcceptableBackendUrl(const QString& url);

// The addresses of the file at `path`, each one the file leaves out taken from `fallback`.
// nullopt when there is no file, or when it is malformed or names an address that is not
// acceptable (why says which key, never a value).
std::optional<BackendUrls> readBackendFile(const QString& path, const BackendUrls& fallback,
                                           QString* why = nullptr);

} // namespace tessaly::config
