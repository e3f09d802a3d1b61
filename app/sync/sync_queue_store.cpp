/*
 * Passes sends and drains on to the outbox. The start time of the last drain sits in a static
 * table shared by the stores, so a drain started by one throttles the others.
 */
#include "app/sync/sync_queue_store.h"

#include "app/core/errors.h"
#include "app/sync/node_sync_service.h"

#include <QHash>

namespace tessaly::storage {

namespace {

// Shared by every store of the run; only one key is used.
QHash<QString, qint64>& lastDrainAtMsByScope() {
    static QHash<QString, qint64> times;
    return times;
}

const QString kGlobal = QStringLiteral("global");

} // namespace

SyncQueueStore::SyncQueueStore(sync::NodeSyncService& outbox, std::function<qint64()> clockMs)
    : outbox_(outbox),
      clockMs_(clockMs ? std::move(clockMs)
                       : throw TessalyException(QStringLiteral("The sync queue needs a clock."))) {}

QCoro::Task<bool> SyncQueueStore::sendOrQueue(QString entityId, QString entityType, QString op,
                                              Json payload) {
    auto send = outbox_.sendOrQueue(entityId, entityType, op, std::move(payload), true);
    const bool done = co_await std::move(send);
    co_return done;
}

QCoro::Task<void> SyncQueueStore::drainPending() {
    const qint64 now = clockMs_();
    // 0 stands for no drain yet and lets the first one through.
    const qint64 last = lastDrainAtMsByScope().value(kGlobal, 0);
    if (last != 0 && now - last < kThrottleMs)
        co_return;
    // Recorded before the wait, so calls arriving while the drain runs are throttled and a failed
    // drain counts too. After a start at 10000 ms, a call at 10599 returns at once and one at
    // 10600 drains.
    lastDrainAtMsByScope().insert(kGlobal, now);
    auto drain = outbox_.drainPending(kDrainLimit);
    co_await std::move(drain);
}

void SyncQueueStore::forgetDrainTimes() {
    lastDrainAtMsByScope().clear();
}

} // namespace tessaly::storage
