#pragma once

#include "app/core/json.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::arcade {
class ArcadeCloudService;
}

namespace tessaly::gamification {

class WordRewardJournal;

// What a journalled session holds to rebuild its round: the id, the selection it was asked for,
// the scope it was issued under and the stage and content it belongs to.
struct JournalledRound {
    QString sessionId;
    Json selection;
    std::optional<QString> ownerScope;
    std::optional<Json> arcadeStage;
    std::optional<Json> nativeContent;

    static JournalledRound fromRow(const QVariantMap& row);
};

// Rebuilds one round reading its scope through `scope` and finishes it; answers false while the
// round stays pending.
using RoundSettler =
    std::function<QCoro::Task<bool>(JournalledRound round, RewardScopeReader scope)>;

// Settles a learner's pending rows one at a time while the scope stays `owner` at `revision`;
// the pass ends at the first round that fails or stays pending.
QCoro::Task<void> settlePendingRounds(WordRewardJournal& journal, QString owner, QString slug,
                                      int revision, RewardScopeReader scope, RoundSettler settle);

// Runs a recovery pass of one kind of round through the cloud service's queue, so that the same
// pass never runs twice at once.
QCoro::Task<void> queueRecoveryPass(arcade::ArcadeCloudService& cloud, QString kind, QString owner,
                                    int revision, QString slug,
                                    std::function<QCoro::Task<void>()> pass);

// Queues a recovery pass of one kind over the learner's pending rows while the scope reads an
// owner and stays where it stood when asked.
QCoro::Task<void>
recoverPendingRounds(arcade::ArcadeCloudService& cloud, RewardScopeReader scope, QString kind,
                     QString slug,
                     std::function<QCoro::Task<void>(QString owner, int revision)> rows);

} // namespace tessaly::gamification
