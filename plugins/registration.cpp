#include "plugins/registration.h"

#include "plugins/keychain_secure_storage.h"
#include "plugins/plugin_names.h"
#include "plugins/unavailable_plugin.h"

namespace tessaly::plugins {

std::vector<PluginEntry> hostPlugins() {
    std::vector<PluginEntry> entries;
    for (const char* name : kRegistrationOrder)
        entries.push_back({QString::fromLatin1(name), registerUnavailable});
    for (auto& entry : entries) {
        if (entry.name == secureStorageName())
            entry.registerWith = [](const engine::PluginRegistrar& r) {
                r.publish(std::make_shared<KeychainSecureStorage>());
            };
    }
    return entries;
}

void registerHostPlugins(engine::PluginRegistry& registry) {
    for (const auto& entry : hostPlugins())
        entry.registerWith(registry.registrarFor(entry.name));
}

} // namespace tessaly::plugins
