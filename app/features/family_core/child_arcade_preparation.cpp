#include "app/features/family_core/child_arcade_preparation.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/services/scope_changes.h"

#include <memory>

namespace tessaly::family {

namespace {

// The refresh against the wait: whichever settles first opens `done`.
struct ArcadeRefreshRace {
    async::Gate done;
    bool timedOut = false;
    bool failed = false;
    std::optional<QString> account;
};

QCoro::Task<void> arcadeRefreshInto(std::shared_ptr<ArcadeRefreshRace> race,
                                    QCoro::Task<std::optional<QString>> refresh) {
    std::optional<QString> account;
    bool failed = false;
    try {
        account = co_await std::move(refresh);
    } catch (...) {
        debugLog(QStringLiteral("[arcade_preparation] reward refresh failed: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    if (race->done.isOpen())
        co_return;
    race->account = account;
    race->failed = failed;
    race->done.open();
}

QCoro::Task<void> arcadeWaitInto(std::shared_ptr<ArcadeRefreshRace> race, QCoro::Task<void> wait) {
    try {
        co_await std::move(wait);
    } catch (...) {
    }
    if (race->done.isOpen())
        co_return;
    race->timedOut = true;
    race->done.open();
}

ChildArcadePreparationDeps withArcadeDefaults(ChildArcadePreparationDeps d) {
    if (!d.currentScopeKey)
        d.currentScopeKey = [] {
            return gamification::RewardAccountStore::instance().currentScopeKey();
        };
    if (!d.read)
        d.read = [](QString player, QString owner) {
            return gamification::RewardAccountStore::instance().read(std::move(player),
                                                                     std::move(owner));
        };
    if (!d.markUpgradeRequired)
        d.markUpgradeRequired = [](QString player, QString owner) {
            return gamification::RewardAccountStore::instance().markUpgradeRequired(
                std::move(player), std::move(owner));
        };
    if (!d.refresh)
        d.refresh = [](QString player) {
            return arcade::ArcadeCloudService::instance().refreshRewardAccount(std::move(player));
        };
    if (!d.delay)
        d.delay = [](std::chrono::milliseconds ms) { return async::delay(ms); };
    if (!d.revision)
        d.revision = [] { return SessionScopeChanges::revision(); };
    if (!d.sessionStable)
        d.sessionStable = [] {
            return !SessionScopeChanges::credentialChangeInProgress() &&
                   !SessionScopeChanges::signedOut() &&
                   !SessionScopeChanges::protectedReturnPending();
        };
    return d;
}

enum class ArcadeRunEnd { quiet, ready };

} // namespace

ChildArcadePreparationRun::ChildArcadePreparationRun(QString playerId, int revision,
                                                     ChildArcadePreparationDeps deps,
                                                     QObject* parent)
    : QObject(parent), playerId_(std::move(playerId)), revision_(revision),
      deps_(withArcadeDefaults(std::move(deps))) {}

ChildArcadePreparationRun::~ChildArcadePreparationRun() {
    ++generation_;
}

void ChildArcadePreparationRun::start() {
    if (started_)
        return;
    started_ = true;
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ChildArcadePreparationRun::scopeChanged);
    prepare();
}

bool ChildArcadePreparationRun::current() const {
    return !stale_ && deps_.sessionStable() && deps_.revision() == revision_;
}

bool ChildArcadePreparationRun::valid(int generation) const {
    return current() && generation_ == generation;
}

QString ChildArcadePreparationRun::statusText() const {
    if (!current())
        return arcade_text::kSessionChanged;
    if (error_)
        return *error_;
    return arcade_text::kGettingReady;
}

void ChildArcadePreparationRun::setInputs(const QString& playerId, int revision) {
    if (playerId == playerId_ && revision == revision_)
        return;
    playerId_ = playerId;
    revision_ = revision;
    scopeChanged();
}

void ChildArcadePreparationRun::scopeChanged() {
    ++generation_;
    stale_ = true;
    ready_ = false;
    loading_ = false;
    error_.reset();
    Q_EMIT changed();
}

void ChildArcadePreparationRun::prepare() {
    if (!current() || ready_ || preparing_)
        return;
    preparing_ = true;
    const int g = ++generation_;
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    async::detach(QStringLiteral("arcade_preparation"), run(QPointer(this), g));
}

QCoro::Task<void> ChildArcadePreparationRun::run(QPointer<ChildArcadePreparationRun> self, int g) {
    const ChildArcadePreparationDeps deps = self->deps_;
    const QString player = self->playerId_;
    ArcadeRunEnd end = ArcadeRunEnd::quiet;
    bool failed = false;
    try {
        auto readOwner = deps.currentScopeKey();
        const std::optional<QString> owner = co_await std::move(readOwner);
        if (self && self->valid(g)) {
            if (!owner)
                throw TessalyException(arcade_text::kOwnerRequired);
            auto readState = deps.read(player, *owner);
            const std::optional<gamification::RewardAccountState> state =
                co_await std::move(readState);
            bool goOn = self && self->valid(g);
            if (goOn && !state) {
                // A child not yet on server rewards here: its legacy reward work is held first.
                auto mark = deps.markUpgradeRequired(player, *owner);
                co_await std::move(mark);
                goOn = self && self->valid(g);
            }
            if (goOn) {
                const bool usable = state && state->snapshot && !state->scopeMismatch;
                auto race = std::make_shared<ArcadeRefreshRace>();
                async::detach(QStringLiteral("arcade_preparation.refresh"),
                              arcadeRefreshInto(race, deps.refresh(player)));
                if (!usable) {
                    async::detach(QStringLiteral("arcade_preparation.wait"),
                                  arcadeWaitInto(race, deps.delay(kWait)));
                    auto settled = race->done.wait();
                    co_await std::move(settled);
                    if (race->timedOut || race->failed || !race->account)
                        throw TessalyException(arcade_text::kCouldNotConnect);
                }
                goOn = self && self->valid(g);
            }
            if (goOn) {
                auto readAgain = deps.currentScopeKey();
                const std::optional<QString> now = co_await std::move(readAgain);
                if (self && self->valid(g)) {
                    if (now != owner)
                        throw TessalyException(arcade_text::kOwnerChanged);
                    end = ArcadeRunEnd::ready;
                }
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("[arcade_preparation] not ready: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    if (!self)
        co_return;
    self->preparing_ = false;
    if (!self->valid(g)) {
        Q_EMIT self->changed();
        co_return;
    }
    if (end == ArcadeRunEnd::ready)
        self->ready_ = true;
    else if (failed)
        self->error_ = arcade_text::kCouldNotConnect;
    self->loading_ = false;
    Q_EMIT self->changed();
}

} // namespace tessaly::family
