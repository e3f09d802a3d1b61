#pragma once

#include "app/features/gamification/rounds/memory_reward_session.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"

namespace tessaly::gamification {

// Journals a Daroru Vera board's turns, finishes a board whose pairs are all found and settles
// boards whose confirmation failed. Keeps no state beyond its links. Made shared.
class MemoryRewardCoordinator : public std::enable_shared_from_this<MemoryRewardCoordinator> {
public:
    struct Links {
        arcade::ArcadeCloudService* cloud = nullptr;
        WordRewardJournal* journal = nullptr; // a Memory journal
        RewardScopeReader scope;
    };
    static inline const QString kFinishEvery = QStringLiteral("Finish every pair.");
    static inline const QString kChanged = rounds::kAccountChanged;

    MemoryRewardCoordinator(QString studentSlug, Links links);

    // Journals the turns played so far (the game's checkpoint); complete once every pair is
    // found.
    QCoro::Task<void> record(MemoryRewardSession session, Json turns);
    QCoro::Task<MemoryRewardResult> finish(MemoryRewardSession session, Json turns);
    QCoro::Task<void> recover();

private:
    QCoro::Task<void> scopeCheck(QString owner, int revision);
    QCoro::Task<void> recordAt(MemoryRewardSession session, Json turns, int revision);
    QCoro::Task<void> recoverRows(QString owner, int revision);

    QString slug_;
    Links links_;
};

} // namespace tessaly::gamification
