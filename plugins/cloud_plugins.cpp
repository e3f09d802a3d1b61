#include "plugins/cloud_plugins.h"

namespace tessaly::plugins {

bool CloudCorePlugin::initialiseDefaultApp() {
    if (!isAvailable())
        return false;
    initialised_ = true;
    return true;
}

} // namespace tessaly::plugins
