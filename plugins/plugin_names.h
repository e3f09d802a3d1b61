#pragma once

#include "engine/plugin_registry.h"
#include "plugins/cloud_plugins.h"
#include "plugins/geolocation.h"
#include "plugins/media_player.h"
#include "plugins/permissions.h"
#include "plugins/secure_storage.h"
#include "plugins/text_to_speech.h"
#include "plugins/url_launcher.h"
#include "plugins/video_playback.h"

namespace tessaly::plugins {

// The keys the application looks plug-ins up by. A plug-in this release does not build yet is
// keyed by the base interface until its own exists. The order of registration is the table in
// registration.cpp, not this list.
inline constexpr engine::PluginKey<CloudDocumentStorePlugin> kCloudDocumentStore{
    "cloud_document_store"};
inline constexpr engine::PluginKey<CloudAuthPlugin> kCloudAuth{"cloud_auth"};
inline constexpr engine::PluginKey<CloudCorePlugin> kCloudCore{"cloud_core"};
inline constexpr engine::PluginKey<SecureStorage> kSecureStorage{"secure_storage"};
inline constexpr engine::PluginKey<TextToSpeechPlugin> kTextToSpeech{"text_to_speech"};
inline constexpr engine::PluginKey<Geolocation> kGeolocation{"geolocation"};
inline constexpr engine::PluginKey<MediaPlayerPlugin> kMediaPlayerLibs{"media_player_libs"};
inline constexpr engine::PluginKey<engine::Plugin> kMediaPlayerVideo{"media_player_video"};
inline constexpr engine::PluginKey<Permissions> kPermissions{"permissions"};
inline constexpr engine::PluginKey<engine::Plugin> kPrinting{"printing"};
inline constexpr engine::PluginKey<engine::Plugin> kShare{"share"};
inline constexpr engine::PluginKey<UrlLauncher> kUrlLauncher{"url_launcher"};
inline constexpr engine::PluginKey<VideoPlaybackPlugin> kVideoPlayer{"video_player"};
inline constexpr engine::PluginKey<engine::Plugin> kVolume{"volume"};

} // namespace tessaly::plugins
