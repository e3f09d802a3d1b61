// The rewards engine and arcade cloud steps of the database's progress writes.

#include "app/app_database/app_database.h"
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_queue.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"

namespace tessaly::app {

// Returns the callbacks only; nothing runs until the database calls them.
db::ProgressLinks applicationProgressLinks(ResultCloudCopy resultCopy) {
    db::ProgressLinks links;
    links.queueArcadeCloud = &arcade::queueArcadeCloud;
    links.hasHeldXpMarker = [](const db::ReadTx& tx, const QString& slug) {
        return gamification::RewardAccountStore::hasHeldXpMarker(tx, slug);
    };
    links.progressChanged = [](const QString& slug) {
        gamification::ProgressChanges::instance().notify(slug);
    };
    // The lambda keeps the shared pointer, not the function inside it, so a function filled in
    // after this call is still found. Both tests run for each stored row: the pointer may be null,
    // and calling an empty std::function would throw.
    links.resultStored = [resultCopy](const QVariantMap& row) {
        if (resultCopy && *resultCopy)
            (*resultCopy)(row);
        else
            debugLog(QStringLiteral("[student.cloud.results] no cloud copy is connected; the row "
                                    "stays local"));
    };
    return links;
}

} // namespace tessaly::app
