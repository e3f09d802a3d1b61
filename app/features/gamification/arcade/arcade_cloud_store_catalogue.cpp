// The learner's store catalogue on the arcade cloud service.

#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue_answer.h"
#include "app/features/gamification/reward_account_store.h"

#include <QSet>

namespace tessaly::arcade {
namespace {

const QString kStoreChanged = QStringLiteral("Your account changed. Open the store again.");

} // namespace

QCoro::Task<StoreCatalogue> ArcadeCloudService::storeCatalogue(QString learner) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(QStringLiteral("Sign in to refresh the store."));
    auto fetch = _request(*session, gamification::rewardPlayerPath(learner) +
                                        QStringLiteral("/store?realRewardsVersion=1"));
    const Json answer = co_await std::move(fetch);
    auto fetched = unchanged(*session);
    if (!co_await std::move(fetched))
        throw ArcadeCloudException(kStoreChanged);
    StoreCatalogue catalogue = verifiedStoreCatalogue(answer);

    auto read = deps_.accounts().read(learner, session->rewardsScopeKey());
    const auto state = co_await std::move(read);
    auto afterRead = unchanged(*session);
    const bool same = co_await std::move(afterRead);
    if (same && state && state->snapshot && !state->scopeMismatch) {
        const QSet<QString> owned = state->snapshot->ownedCosmeticIds();
        const qint64 totalXp = state->snapshot->totalXp();
        const auto merged = mergeStoreCatalogue(
            builtInCosmetics(), catalogue,
            [&owned](const ArcadeCosmetic& item) { return owned.contains(item.id); });
        const bool reached = std::any_of(merged.begin(), merged.end(), [&](const auto& item) {
            return item.available && item.unlockXp && !owned.contains(item.id) &&
                   totalXp >= *item.unlockXp;
        });
        if (reached) {
            try {
                auto sync = syncLumarok(learner);
                co_await std::move(sync);
            } catch (...) {
                // The catalogue stands without the discoveries; the next sync reports them.
                debugLog(QStringLiteral("[arcade-cloud] discovery sync after the store failed"));
            }
        }
    }
    auto last = unchanged(*session);
    if (!co_await std::move(last))
        throw ArcadeCloudException(kStoreChanged);
    co_return catalogue;
}

} // namespace tessaly::arcade
