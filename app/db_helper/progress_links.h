#pragma once

#include "app/core/json.h"

#include <QString>
#include <functional>

namespace tessaly::db {

class ReadTx;
class WriteTx;

// What the progress writes need of the rewards engine and the arcade cloud, which sit above the
// database. The composition root connects them; an operation that needs a link that is not
// connected fails rather than skip it.
struct ProgressLinks {
    // Queues one arcade cloud operation of the learner inside the caller's write; does nothing
    // for a learner without a cloud binding.
    std::function<void(const WriteTx&, const QString& slug, const Json& operation)>
        queueArcadeCloud;
    // Whether the outbox holds XP of the learner kept back for the rewards account.
    std::function<bool(const ReadTx&, const QString& slug)> hasHeldXpMarker;
    // Told after a progress write has committed.
    std::function<void(const QString& slug)> progressChanged;
    // Starts the cloud copy of a stored result row without waiting for it.
    std::function<void(const QVariantMap& row)> resultStored;
};

} // namespace tessaly::db
