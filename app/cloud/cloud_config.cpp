/*
 * Joins the plug-in's app state and configuration with the signed-in identity behind one read-only
 * object; the constructor refuses missing parts, so the getters need no null checks.
 */
#include "app/cloud/cloud_config.h"

#include "plugins/cloud_plugins.h"

#include <stdexcept>

namespace tessaly::app::cloud {

CloudCore::CloudCore(std::shared_ptr<plugins::CloudCorePlugin> plugin,
                     std::shared_ptr<CloudIdentity> identity)
    : plugin_(std::move(plugin)), identity_(std::move(identity)) {
    if (!plugin_ || !plugin_->config())
        throw std::invalid_argument("the cloud core needs a configured plug-in");
    if (!identity_)
        throw std::invalid_argument("the cloud core needs the signed-in identity");
}

bool CloudCore::isInitialised() const {
    return plugin_->isInitialised();
}

QString CloudCore::defaultAppName() const {
    return plugin_->defaultAppName();
}

// The identity is not asked before the app is initialised, even if it already has a user.
QString CloudCore::currentUserId() const {
    return isInitialised() ? identity_->currentUserId() : QString();
}

const plugins::CloudConfig& CloudCore::config() const {
    return *plugin_->config();
}

} // namespace tessaly::app::cloud
