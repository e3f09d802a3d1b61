/*
 * Fails every share with a runtime_error, whatever the path or text.
 */
#include "plugins/share.h"

#include <stdexcept>

namespace tessaly::plugins {

void UnavailableSharePlugin::shareFile(const QString&, const QString&) {
    throw std::runtime_error("sharing is not available on this desktop");
}

} // namespace tessaly::plugins
