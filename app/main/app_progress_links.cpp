// The rewards engine and arcade cloud steps of the database's progress writes.

#include "app/arcade/arcade_cloud_queue.h"
#include "app/core/log.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/main/app_database.h"
#include "app/main/app_services.h"

namespace tessaly::app {

namespace {
// Connected by the composition root once the cloud copies exist, which is after the database's
// options were made.
std::function<void(const QVariantMap&)>& resultCloudCopy() {
    static std::function<void(const QVariantMap&)> copy;
    return copy;
}
} // namespace

void connectResultCloudCopy(std::function<void(const QVariantMap& row)> copy) {
    resultCloudCopy() = std::move(copy);
}

db::ProgressLinks applicationProgressLinks() {
    db::ProgressLinks links;
    links.queueArcadeCloud = &arcade::queueArcadeCloud;
    links.hasHeldXpMarker = [](const db::ReadTx& tx, const QString& slug) {
        return gamification::RewardAccountStore::hasHeldXpMarker(tx, slug);
    };
    links.progressChanged = [](const QString& slug) {
        gamification::ProgressChanges::instance().notify(slug);
    };
    links.resultStored = [](const QVariantMap& row) {
        if (const auto& copy = resultCloudCopy())
            copy(row);
        else
            debugLog(QStringLiteral("[student.cloud.results] no cloud copy is connected; the row "
                                    "stays local"));
    };
    return links;
}

} // namespace tessaly::app
