#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tessaly::sync {
class NodeSyncService;
}

namespace tessaly::storage {

// The centre dashboard's front to the outbox: its rows are sent waiting for the answer, and
// its drains are throttled to one started per 600 ms across every store of the run.
class SyncQueueStore {
public:
    static constexpr qint64 kThrottleMs = 600;
    static constexpr int kDrainLimit = 20;

    // The clock gives milliseconds since the epoch.
    SyncQueueStore(sync::NodeSyncService& outbox, std::function<qint64()> clockMs);

    QCoro::Task<bool> sendOrQueue(QString entityId, QString entityType, QString op, Json payload);
    // A drain of 20 rows, unless one was started less than 600 ms ago: then it does nothing.
    QCoro::Task<void> drainPending();

    // Forgets when the last drain started (a new run).
    static void forgetDrainTimes();

private:
    sync::NodeSyncService& outbox_;
    std::function<qint64()> clockMs_;
};

} // namespace tessaly::storage
