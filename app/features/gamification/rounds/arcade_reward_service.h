/*
 * Declares the service that takes a mission through one rewarded round. prepare comes first and
 * decides whether there is a session; without one, finish does nothing while record and restore
 * throw.
 */
#pragma once

#include "app/features/gamification/rounds/arcade_reward_session.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"

namespace tessaly::gamification {

// The mission rounds of one learner and one mission screen: the issued mission, the journal of
// its eight responses, the finish and the recovery of missions left unsettled. Made shared.
class ArcadeRewardService : public std::enable_shared_from_this<ArcadeRewardService> {
public:
    using Links = WordRewardCoordinator::Links;
    using SessionIssued = std::function<QCoro::Task<void>(ArcadeRewardSession)>;
    static inline const QString kEightResponses =
        QStringLiteral("Answer all eight trials before finishing.");

    ArcadeRewardService(QString studentSlug, Links links,
                        std::optional<Json> arcadeStage = std::nullopt,
                        std::optional<Json> nativeContent = std::nullopt,
                        SessionIssued onRewardSessionIssued = {});

    // Clears the session, result and notice of any earlier round. previousOwnerScope counts only
    // when wasNewScheme is true. A normal return may still leave no session, which session()
    // shows.
    QCoro::Task<void> prepare(QString requestId, Json selection, bool alreadyStarted = false,
                              std::optional<QString> previousOwnerScope = std::nullopt,
                              bool wasNewScheme = false);
    QCoro::Task<void> record(int index, Json response);
    QCoro::Task<Json> restore();
    QCoro::Task<void> check();
    // A normal return does not prove an award: result() is filled only when the cloud confirms,
    // otherwise notice() may hold the reason.
    QCoro::Task<void> finish();
    QCoro::Task<void> recover();
    // Does not report the outcome. The recovery keeps this object alive through shared_from_this,
    // so the object must already be held by a shared_ptr.
    void recoverInBackground();

    bool active() const { return active_; }
    const std::optional<QString>& roundOwner() const { return roundOwner_; }
    const std::optional<ArcadeRewardSession>& session() const { return session_; }
    const std::optional<ArcadeRewardResult>& result() const { return result_; }
    const std::optional<QString>& notice() const { return notice_; }

private:
    QCoro::Task<void> recoverRows(QString owner, int revision);
    QCoro::Task<bool> settleAgain(JournalledRound round, RewardScopeReader scope);

    QString slug_;
    Links links_;
    std::optional<Json> arcadeStage_;
    std::optional<Json> nativeContent_;
    SessionIssued onIssued_;
    bool active_ = false;
    // The scope that later checks compare with; written by prepare alone.
    std::optional<QString> roundOwner_;
    std::optional<ArcadeRewardSession> session_;
    std::optional<ArcadeRewardResult> result_;
    std::optional<QString> notice_;
};

} // namespace tessaly::gamification
