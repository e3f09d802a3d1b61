#pragma once

#include "engine/plugin_registry.h"
#include "plugins/cloud_config.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessaly::plugins {

// What the host read before registering that some plug-ins are built from.
struct HostPluginContext {
    std::optional<CloudConfig> cloud; // the data folder's cloud configuration, if any
};

// Builds one plug-in for its registrar (which may also open the plug-in's channels).
using PluginFactory = std::function<std::shared_ptr<engine::Plugin>(const engine::PluginRegistrar&,
                                                                    const HostPluginContext&)>;

struct PluginEntry {
    const char* name;
    PluginFactory create;
};

// An entry whose factory must build the key's interface: a mismatch does not compile.
template <class I>
PluginEntry pluginEntry(engine::PluginKey<I> key,
                        std::shared_ptr<I> (*factory)(const engine::PluginRegistrar&)) {
    return {key.name,
            [factory](const engine::PluginRegistrar& r, const HostPluginContext&)
                -> std::shared_ptr<engine::Plugin> { return factory(r); }};
}

template <class I>
PluginEntry pluginEntry(engine::PluginKey<I> key,
                        std::shared_ptr<I> (*factory)(const engine::PluginRegistrar&,
                                                      const HostPluginContext&)) {
    return {key.name,
            [factory](const engine::PluginRegistrar& r, const HostPluginContext& c)
                -> std::shared_ptr<engine::Plugin> { return factory(r, c); }};
}

// The host's plug-ins in the fixed order of registration: the one list of them.
const std::vector<PluginEntry>& hostPlugins();

// Registers every plug-in of hostPlugins() in order and publishes what each factory built.
void registerHostPlugins(engine::PluginRegistry& registry, const HostPluginContext& context);
// The same with the cloud configuration of the data folder beside the program.
void registerHostPlugins(engine::PluginRegistry& registry);

} // namespace tessaly::plugins
