/*
 * Adapts the arcade reward service to the interface a mission plays against: the mission deals in
 * Qt types, the service receives JSON. Preparing, recording and finishing run as coroutines that
 * complete when the service's own task does, and the readers look straight at the service's
 * current session, result and notice. The adapter keeps no round state itself, so what it reports
 * changes as soon as the service does.
 */
#include "app/features/gamification/arcade/missions/mission_rewards.h"

#include "app/features/gamification/rounds/arcade_reward_service.h"

namespace tessaly::arcade {

namespace {

class ServiceRewards : public MissionRewards {
public:
    explicit ServiceRewards(std::shared_ptr<gamification::ArcadeRewardService> service)
        : service_(std::move(service)) {}

    QCoro::Task<void> prepare(QString requestId, MissionSelection selection) override {
        // The copy of the shared pointer lives in the coroutine frame, so the service stays alive
        // across the suspension even if this adapter is destroyed meanwhile.
        const auto service = service_;
        const Json map{{"game", selection.game.toStdString()},
                       {"language", selection.language.toStdString()},
                       {"band", selection.band},
                       {"contentVersion", selection.contentVersion.toStdString()}};
        auto prepared = service->prepare(std::move(requestId), map);
        co_await std::move(prepared);
    }

    QCoro::Task<void> record(int index, QString trialId, std::optional<QString> choice) override {
        const auto service = service_;
        // A missing choice is sent as JSON null, which keeps it distinct from an answer that is an
        // empty string.
        const Json response{{"trialId", trialId.toStdString()},
                            {"choice", choice ? Json(choice->toStdString()) : Json(nullptr)}};
        auto recorded = service->record(index, response);
        co_await std::move(recorded);
    }

    QCoro::Task<void> finish() override {
        const auto service = service_;
        auto finished = service->finish();
        co_await std::move(finished);
    }

    void recoverInBackground() override { service_->recoverInBackground(); }

    bool issued() const override { return service_->session().has_value(); }
    QList<ArcadeMissionTrial> issuedTrials() const override {
        return service_->session() ? service_->session()->issuedTrials()
                                   : QList<ArcadeMissionTrial>();
    }
    QStringList issuedTrialIds() const override {
        // A trial without a trialId still adds an entry, so positions in this list stay those of
        // the session's trials.
        QStringList ids;
        if (service_->session())
            for (const Json& t : service_->session()->trials())
                ids << json::toQString(t.value("trialId", Json("")));
        return ids;
    }
    std::optional<MissionRewardResult> result() const override {
        const auto& r = service_->result();
        if (!r)
            return std::nullopt;
        return MissionRewardResult{r->xp(), r->razurUnits(), r->reason()};
    }
    std::optional<QString> notice() const override { return service_->notice(); }

private:
    std::shared_ptr<gamification::ArcadeRewardService> service_;
};

} // namespace

std::shared_ptr<MissionRewards>
missionRewardsOf(std::shared_ptr<gamification::ArcadeRewardService> service) {
    return std::make_shared<ServiceRewards>(std::move(service));
}

} // namespace tessaly::arcade
