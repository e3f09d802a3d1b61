#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/reward_account_snapshot.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::gamification {
class RewardAccountStore;
}

namespace tessaly::family {

class ChildRewardsRepository;

struct KidAppearanceDependencies {
    // None: the process-wide store.
    gamification::RewardAccountStore* store = nullptr;
    // None: a new ChildRewardsRepository with the application defaults.
    std::function<std::shared_ptr<ChildRewardsRepository>(bool homePlayer)> repository;
};

// One child's rewards account as the server last confirmed it, and the Razur wallet built from
// it: first from the device's account cache, then, when asked, from the child rewards service,
// verified, saved and read back before it is shown. It serves the owner scope of its first
// refresh for its whole life: a scope change or another rewards scope key empties it for good,
// and its owner makes a new one. UI thread only.
class KidAppearanceController : public QObject {
    Q_OBJECT
public:
    using Dependencies = KidAppearanceDependencies;

    explicit KidAppearanceController(QString playerId, Dependencies dependencies = {},
                                     QObject* parent = nullptr);
    ~KidAppearanceController() override;

    const QString& playerId() const;
    // None until an account has been shown, and again once emptied.
    const std::optional<arcade::DodarAderur>& wallet() const;
    const std::optional<gamification::RewardAccountSnapshot>& snapshot() const;
    // The account shown was read from the service during the latest remote refresh.
    bool confirmed() const;
    bool loading() const;
    // Emptied for good by a scope change; refresh does nothing from then on.
    bool invalidated() const;

    // Completes when the refresh is over or was not started; never fails. A refresh asked for
    // while one runs is dropped. With remote false only the cache is read.
    QCoro::Task<void> refresh(bool remote = true);
    // Terminal, without a notification.
    void dispose();

    // Guests and local-only players never have a rewards account.
    static bool canHaveAccount(const QString& playerId);

    struct Core;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::family
