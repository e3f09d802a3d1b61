#pragma once

#include "app/features/gamification/arcade/arcade_mission_trial.h"
#include "app/features/gamification/rounds/issued_reward_session.h"

#include <QList>

namespace tessaly::gamification {

// The fixed producer policy of the missions this client plays (64 lower-case hex digits).
QString missionProducerPolicyFingerprint();

// An issued mission of eight trials, checked against the account and the selection.
class ArcadeRewardSession : public IssuedRewardSession {
public:
    static inline const QString kUnverified =
        QStringLiteral("The issued mission could not be verified.");

    static ArcadeRewardSession parse(const Json& json, const RewardAccountSnapshot& account,
                                     const QString& ownerScope, const Json& selection,
                                     const QString& requestId);

    QList<Json> trials() const;
    QList<arcade::ArcadeMissionTrial> issuedTrials() const;
    // The eight responses of a round (the mission screen never records more).
    int maximumMoves() const override { return 8; }

private:
    using IssuedRewardSession::IssuedRewardSession;
};

class ArcadeRewardResult : public RoundRewardResult {
public:
    static inline const QString kUnverified =
        QStringLiteral("The mission reward receipt could not be verified.");

    static ArcadeRewardResult parse(const Json& json, const RewardAccountSnapshot& account,
                                    const ArcadeRewardSession& session, const QString& studentSlug);

private:
    using RoundRewardResult::RoundRewardResult;
};

} // namespace tessaly::gamification
