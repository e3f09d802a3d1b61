/*
 * Holds the table of plug-ins and registers them from top to bottom. Each entry pairs a key with a
 * factory; kSecureStorage has a real implementation, and the other keys get the placeholder from
 * makeUnavailable.
 */
#include "plugins/registration.h"

#include "plugins/keychain_secure_storage.h"
#include "plugins/plugin_names.h"
#include "plugins/unavailable_plugin.h"

namespace tessaly::plugins {
namespace {

// Takes the registrar only to have the same shape as makeUnavailable; the storage sets up no
// channel here.
std::shared_ptr<SecureStorage> keychainStorage(const engine::PluginRegistrar&) {
    return std::make_shared<KeychainSecureStorage>();
}

} // namespace

const std::vector<PluginEntry>& hostPlugins() {
    // Built once, on the first call, and kept for the life of the program.
    static const std::vector<PluginEntry> entries = {
        pluginEntry(kCloudDocumentStore, makeUnavailable), // 1 to 3: linked into the host
        pluginEntry(kCloudAuth, makeUnavailable),
        pluginEntry(kCloudCore, makeUnavailable),
        pluginEntry(kSecureStorage, keychainStorage), // 4 onwards: plug-in libraries
        pluginEntry(kTextToSpeech, makeUnavailable),
        pluginEntry(kGeolocation, makeUnavailable),
        pluginEntry(kMediaPlayerLibs, makeUnavailable),
        pluginEntry(kMediaPlayerVideo, makeUnavailable),
        pluginEntry(kPermissions, makeUnavailable),
        pluginEntry(kPrinting, makeUnavailable),
        pluginEntry(kShare, makeUnavailable),
        pluginEntry(kUrlLauncher, makeUnavailable),
        pluginEntry(kVideoPlayer, makeUnavailable),
        pluginEntry(kVolume, makeUnavailable),
    };
    return entries;
}

void registerHostPlugins(engine::PluginRegistry& registry) {
    for (const auto& entry : hostPlugins()) {
        const engine::PluginRegistrar registrar =
            registry.registrarFor(QString::fromLatin1(entry.name));
        // The factory runs before publish, so a placeholder's channel handler is set before its
        // slot is filled.
        registrar.publish(entry.create(registrar));
    }
}

} // namespace tessaly::plugins
