/*
 * Marks one process-wide service as started and logs that no sync runs. The flag is set before
 * logging and makes later calls return at once.
 */
#include "app/arcade/arcade_cloud_service.h"

#include "app/core/log.h"

namespace tessaly::arcade {

ArcadeCloudService& ArcadeCloudService::instance() {
    static ArcadeCloudService service;
    return service;
}

void ArcadeCloudService::start() {
    if (started_)
        return;
    started_ = true;
    debugLog(
        QStringLiteral("[arcade-cloud] not built yet: started without player binding, outbox or "
                       "tracked-player sync"));
}

} // namespace tessaly::arcade
