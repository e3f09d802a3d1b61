#pragma once

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

namespace tessaly::plugins {

// Holds the slot of a platform service this release does not provide yet. Its channel answers
// every call with an error rather than pretending to work.
class UnavailablePlugin : public engine::Plugin {
public:
    explicit UnavailablePlugin(QString name) : name_(std::move(name)) {}
    bool isAvailable() const override { return false; }
    const QString& name() const { return name_; }

private:
    QString name_;
};

// The placeholder for the registrar's slot; its channel answers every call with an error.
std::shared_ptr<engine::Plugin> makeUnavailable(const engine::PluginRegistrar& registrar);

} // namespace tessaly::plugins
