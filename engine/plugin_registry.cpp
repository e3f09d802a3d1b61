#include "engine/plugin_registry.h"

namespace tessaly::engine {

Plugin::~Plugin() = default;

PluginRegistrar::PluginRegistrar(PluginRegistry& registry, QString name, Messenger& messenger)
    : registry_(registry), name_(std::move(name)), messenger_(messenger) {}

void PluginRegistrar::publish(std::shared_ptr<Plugin> plugin) const {
    registry_.set(name_, std::move(plugin));
}

PluginRegistry::PluginRegistry(Messenger& messenger) : messenger_(messenger) {}

PluginRegistrar PluginRegistry::registrarFor(const QString& name) {
    if (!order_.contains(name))
        order_.append(name);
    return PluginRegistrar(*this, name, messenger_);
}

std::shared_ptr<Plugin> PluginRegistry::find(const QString& name) const {
    const auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : it->second;
}

void PluginRegistry::set(const QString& name, std::shared_ptr<Plugin> plugin) {
    plugins_[name] = std::move(plugin);
}

} // namespace tessaly::engine
