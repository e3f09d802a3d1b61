#pragma once

#include "app/cloud/cloud_identity.h"
#include "plugins/cloud_config.h"

#include <memory>

namespace tessaly::plugins {
class CloudCorePlugin;
}

namespace tessaly::app::cloud {

// The default cloud app as the features read it: whether it is initialised, its name and whose
// it is now.
class CloudCore {
public:
    // Both required.
    CloudCore(std::shared_ptr<plugins::CloudCorePlugin> plugin,
              std::shared_ptr<CloudIdentity> identity);

    bool isInitialised() const;
    QString defaultAppName() const; // "[DEFAULT]"
    // Empty while the app is not initialised or nobody is signed in.
    QString currentUserId() const;
    const plugins::CloudConfig& config() const;

private:
    std::shared_ptr<plugins::CloudCorePlugin> plugin_;
    std::shared_ptr<CloudIdentity> identity_;
};

} // namespace tessaly::app::cloud
