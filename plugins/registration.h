#pragma once

#include "engine/plugin_registry.h"

#include <QString>
#include <functional>
#include <vector>

namespace tessaly::plugins {

using RegisterFunction = std::function<void(const engine::PluginRegistrar&)>;

struct PluginEntry {
    QString name;
    RegisterFunction registerWith;
};

// The host's plug-ins with their registration entry points, in registration order.
std::vector<PluginEntry> hostPlugins();

// Registers every plug-in of hostPlugins() in order.
void registerHostPlugins(engine::PluginRegistry& registry);

} // namespace tessaly::plugins
