/*
 * Asks the word reward journal, switched to its missions kind, for the pending rows of one scope
 * and player, and answers true when that list is not empty.
 */
#include "app/features/gamification/arcade/platform/services/arcade_hub_rewards.h"

#include "app/features/gamification/rounds/word_reward_journal.h"

namespace tessaly::arcade {

QCoro::Task<bool> missionRewardsPending(db::DBHelper& database, QString scopeKey, QString slug) {
    gamification::WordRewardJournal::Kind kind;
    kind.missions = true;
    gamification::WordRewardJournal missions(database, kind);
    auto pending = missions.pending(std::move(scopeKey), std::move(slug));
    const QList<QVariantMap> rows = co_await std::move(pending);
    co_return !rows.isEmpty();
}

} // namespace tessaly::arcade
