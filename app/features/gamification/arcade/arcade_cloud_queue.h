#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>

namespace tessaly::db {
class WriteTx;
}

namespace tessaly::arcade {

// Queues one arcade operation of a learner bound to the arcade cloud, inside the caller's
// write: {"id": new UUID, ...operation} goes to the arcade cloud outbox, or to the rewards
// engine's hold when the binding's tenant is blocked for the reward account. A learner without
// a binding queues nothing.
void queueArcadeCloud(const db::WriteTx& tx, const QString& studentSlug, const Json& operation);

// A queued arcade operation: its id and its payload text.
struct QueuedArcadeOperation {
    QString id;
    QString payload;
};
// Takes the learner's queued operations of one owner out of the arcade cloud outbox, inside the
// caller's write, and answers them (nothing when the outbox table does not exist yet).
QList<QueuedArcadeOperation> takeArcadeCloudOperations(const db::WriteTx& tx,
                                                       const QString& studentSlug,
                                                       const QString& ownerKey);

} // namespace tessaly::arcade
