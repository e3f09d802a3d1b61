/*
 * Starts games and skill packs and carries out purchases as coroutines on the hub. Each one checks
 * the hub's state first and ends silently when that state rules the action out. A purchase also
 * holds busy_ while it runs, so a launch, a pack or a second purchase asked for meanwhile returns
 * at once.
 */
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"

namespace tessaly::arcade {

const QString ArcadeHubState::kPurchaseFailed =
    QStringLiteral("Your purchase was not completed. Your saved collection is safe.");

async::OwnedTask ArcadeHubState::launch(ArcadeGameDefinition game, int level) {
    if (loading_ || !snapshot_ || scopeLost_ || busy_)
        co_return;
    ArcadeHubLaunch request{std::move(game), level, std::nullopt};
    auto run = launchGame(QPointer<ArcadeHubState>(this), std::move(request), false);
    co_await std::move(run);
}

async::OwnedTask ArcadeHubState::openPack(SkillPackDefinition pack) {
    if (loading_ || !snapshot_ || scopeLost_ || busy_)
        co_return;
    // Without a launcher (a test's hub) nothing starts, as for games.
    if (!links_.openPack)
        co_return;
    auto open = links_.openPack(std::move(pack));
    co_await std::move(open);
}

QCoro::Task<void> ArcadeHubState::purchase(QPointer<ArcadeHubState> self, ArcadeCosmetic item) {
    if (!self || self->restricted() || self->busy_ || !self->snapshot_ || self->scopeLost_ ||
        !self->links_.buyOrEquip)
        co_return;
    // An owned item is equipped rather than bought again, so only the permission for that one
    // action is asked.
    const bool owned = self->wallet_.owns(item);
    if (owned ? !self->wallet_.canEquip() : !self->wallet_.canPurchase())
        co_return;
    // Noted before the first suspension, because the hub can be destroyed or move to another
    // generation while the store works. The outcome of an outdated run then leaves the wallet and
    // busy_ alone and shows no notice; only the log still hears of a failure.
    const int generation = self->generation_;
    self->busy_ = true;
    Q_EMIT self->changed();
    auto current = [&self, generation] { return self && self->generation_ == generation; };
    try {
        auto run = self->links_.buyOrEquip(self->inputs_.studentSlug, item, owned);
        DodarAderur wallet = co_await std::move(run);
        if (current()) {
            self->wallet_ = std::move(wallet);
            if (item.itemType == u"physical_reward")
                Q_EMIT self->notice(item.name + QStringLiteral(" redeemed! Collect it at your "
                                                               "centre."));
        }
    } catch (...) {
        // The store's own words are for the log; the player gets one calm line.
        qCWarning(lcApp) << "Arcade purchase failed:" << userErrorText(std::current_exception());
        if (current())
            Q_EMIT self->notice(kPurchaseFailed);
    }
    if (current()) {
        self->busy_ = false;
        Q_EMIT self->changed();
    }
}

} // namespace tessaly::arcade
