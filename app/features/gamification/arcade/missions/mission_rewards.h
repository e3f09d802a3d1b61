#pragma once

#include "app/features/gamification/arcade/arcade_mission_trial.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::gamification {
class ArcadeRewardService;
}

namespace tessaly::arcade {

// What a mission asks the rewards engine to issue.
struct MissionSelection {
    QString game;
    QString language;
    int band = 1;
    QString contentVersion;
};

// The confirmed reward of a settled round.
struct MissionRewardResult {
    qint64 xp = 0;
    qint64 razurUnits = 0; // thousandths of a Razur
    QString reason;
};

// The reward round of one mission as the mission screen uses it: the round is issued, each
// answer journalled before it is judged, and the round settled at the finish.
class MissionRewards {
public:
    virtual ~MissionRewards() = default;
    // Clears the issued round, result and notice, then issues a round when the learner may earn.
    virtual QCoro::Task<void> prepare(QString requestId, MissionSelection selection) = 0;
    // Journals the answer to issued trial `index` (none: no choice).
    virtual QCoro::Task<void> record(int index, QString trialId, std::optional<QString> choice) = 0;
    virtual QCoro::Task<void> finish() = 0;
    virtual void recoverInBackground() = 0;

    virtual bool issued() const = 0;
    virtual QList<ArcadeMissionTrial> issuedTrials() const = 0;
    virtual QStringList issuedTrialIds() const = 0;
    virtual std::optional<MissionRewardResult> result() const = 0;
    // Why the round is practice, or its reward pending.
    virtual std::optional<QString> notice() const = 0;
};

std::shared_ptr<MissionRewards>
missionRewardsOf(std::shared_ptr<gamification::ArcadeRewardService> service);

} // namespace tessaly::arcade
