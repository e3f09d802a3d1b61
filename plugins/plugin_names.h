#pragma once

#include <QString>
#include <array>

namespace tessaly::plugins {

// Registration names, in the fixed order the host registers them.
inline constexpr std::array<const char*, 14> kRegistrationOrder = {
    "cloud_document_store", // 1: linked into the host
    "cloud_auth",           // 2: linked into the host
    "cloud_core",           // 3: linked into the host
    "secure_storage",       // 4
    "text_to_speech",       // 5
    "geolocation",          // 6
    "media_player_libs",    // 7
    "media_player_video",   // 8
    "permissions",          // 9
    "printing",             // 10
    "share",                // 11
    "url_launcher",         // 12
    "video_player",         // 13
    "volume",               // 14
};

inline QString secureStorageName() { return QStringLiteral("secure_storage"); }

} // namespace tessaly::plugins
