#include "host/platform/window_os.h"

namespace tessaly::host {

QString releaseVersionText() {
    return QStringLiteral("%1.%2.%3+%4")
        .arg(TESSALY_VERSION_MAJOR)
        .arg(TESSALY_VERSION_MINOR)
        .arg(TESSALY_VERSION_PATCH)
        .arg(TESSALY_VERSION_BUILD);
}

} // namespace tessaly::host
