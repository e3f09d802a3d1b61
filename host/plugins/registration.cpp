#include "host/plugins/registration.h"

#include "host/plugins/mpv_video_view.h"
#include "plugins/cloud_plugins.h"
#include "plugins/geolocation.h"
#include "plugins/keychain_secure_storage.h"
#include "plugins/mpv_player.h"
#include "plugins/plugin_names.h"
#include "plugins/share.h"
#include "plugins/unavailable_plugin.h"
#include "plugins/url_launcher.h"

#include <QGeoPositionInfoSource>

namespace tessaly::plugins {
namespace {

std::shared_ptr<SecureStorage> keychainStorage(const engine::PluginRegistrar&) {
    return std::make_shared<KeychainSecureStorage>();
}

// Without a configuration the slot holds the plug-in unavailable, and its channel says so.
template <class P>
std::shared_ptr<P> cloudPlugin(const engine::PluginRegistrar& registrar,
                               const HostPluginContext& context) {
    if (!context.cloud)
        makeUnavailable(registrar);
    return std::make_shared<P>(context.cloud);
}

std::shared_ptr<CloudDocumentStorePlugin> cloudDocumentStore(const engine::PluginRegistrar& r,
                                                             const HostPluginContext& c) {
    return cloudPlugin<CloudDocumentStorePlugin>(r, c);
}

std::shared_ptr<CloudAuthPlugin> cloudAuth(const engine::PluginRegistrar& r,
                                           const HostPluginContext& c) {
    return cloudPlugin<CloudAuthPlugin>(r, c);
}

std::shared_ptr<CloudCorePlugin> cloudCore(const engine::PluginRegistrar& r,
                                           const HostPluginContext& c) {
    return cloudPlugin<CloudCorePlugin>(r, c);
}

std::shared_ptr<Geolocation> geolocation(const engine::PluginRegistrar&) {
    return std::make_shared<QtGeolocation>(hostPositionSource());
}

std::shared_ptr<Permissions> permissions(const engine::PluginRegistrar&) {
    return std::make_shared<PlatformPermissions>([factory = hostPositionSource()] {
        std::unique_ptr<QGeoPositionInfoSource> source(factory());
        return source != nullptr;
    });
}

std::shared_ptr<MediaPlayerPlugin> mpvMediaPlayer(const engine::PluginRegistrar&) {
    return std::make_shared<MpvMediaPlayerPlugin>();
}

std::shared_ptr<VideoPlaybackPlugin> mpvVideoPlayback(const engine::PluginRegistrar&) {
    return std::make_shared<MpvVideoPlaybackPlugin>();
}

// No desktop here has a share window: the slot says it is unavailable, and a share raises.
std::shared_ptr<engine::Plugin> systemShare(const engine::PluginRegistrar& registrar) {
    makeUnavailable(registrar);
    return std::make_shared<UnavailableSharePlugin>();
}

std::shared_ptr<TextToSpeechPlugin> qtTextToSpeech(const engine::PluginRegistrar&) {
    return makeQtTextToSpeech();
}

std::shared_ptr<UrlLauncher> desktopUrlLauncher(const engine::PluginRegistrar&) {
    return std::make_shared<DesktopUrlLauncher>();
}

} // namespace

const std::vector<PluginEntry>& hostPlugins() {
    static const std::vector<PluginEntry> entries = {
        pluginEntry(kCloudDocumentStore, cloudDocumentStore), // 1 to 3: linked into the host
        pluginEntry(kCloudAuth, cloudAuth),
        pluginEntry(kCloudCore, cloudCore),
        pluginEntry(kSecureStorage, keychainStorage), // 4 onwards: plug-in libraries
        pluginEntry(kTextToSpeech, qtTextToSpeech),
        pluginEntry(kGeolocation, geolocation),
        pluginEntry(kMediaPlayerLibs, mpvMediaPlayer),
        pluginEntry(kMediaPlayerVideo, makeUnavailable),
        pluginEntry(kPermissions, permissions),
        pluginEntry(kPrinting, makeUnavailable),
        pluginEntry(kShare, systemShare),
        pluginEntry(kUrlLauncher, desktopUrlLauncher),
        pluginEntry(kVideoPlayer, mpvVideoPlayback),
        pluginEntry(kVolume, makeUnavailable),
    };
    return entries;
}

void registerHostPlugins(engine::PluginRegistry& registry, const HostPluginContext& context) {
    for (const auto& entry : hostPlugins()) {
        const engine::PluginRegistrar registrar =
            registry.registrarFor(QString::fromLatin1(entry.name));
        registrar.publish(entry.create(registrar, context));
    }
}

void registerHostPlugins(engine::PluginRegistry& registry) {
    registerHostPlugins(registry, HostPluginContext{loadCloudConfig(defaultDataFolder())});
}

} // namespace tessaly::plugins
