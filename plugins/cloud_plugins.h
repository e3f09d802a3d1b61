#pragma once

#include "engine/plugin_registry.h"
#include "plugins/cloud_config.h"

#include <optional>

namespace tessaly::plugins {

// One of the host's cloud plug-ins: it hands the application the cloud configuration, and is
// available only when the data folder has one. The clients themselves live in the application.
class CloudPlugin : public engine::Plugin {
public:
    explicit CloudPlugin(std::optional<CloudConfig> config) : config_(std::move(config)) {}
    bool isAvailable() const override { return config_.has_value(); }
    // None when the plug-in is not available.
    const std::optional<CloudConfig>& config() const { return config_; }

private:
    std::optional<CloudConfig> config_;
};

// The cloud core: initialising the default app from the configuration, and its name.
class CloudCorePlugin : public CloudPlugin {
public:
    using CloudPlugin::CloudPlugin;
    static constexpr const char* kDefaultAppName = "[DEFAULT]";

    bool isInitialised() const { return initialised_; }
    // False when there is no configuration to initialise from.
    bool initialiseDefaultApp();
    QString defaultAppName() const { return QString::fromLatin1(kDefaultAppName); }

private:
    bool initialised_ = false;
};

class CloudAuthPlugin : public CloudPlugin {
public:
    using CloudPlugin::CloudPlugin;
};

class CloudDocumentStorePlugin : public CloudPlugin {
public:
    using CloudPlugin::CloudPlugin;
};

} // namespace tessaly::plugins
