/*
 * Shows a child's rewards account from the cache first, then from the service once the answer has
 * been saved and read back. The state sits in a Core shared with the running refresh coroutines,
 * so a refresh can finish after the controller is gone. runAppearanceRefresh admits one refresh at
 * a time and absorbs its failures, while appearanceSteps does the reading. Awaits are followed by
 * a check of the generation and session revision, mostly of the scope key too, since any of them
 * may have moved meanwhile. Invalidation is permanent: it empties the account and turns later
 * refreshes into no-ops.
 */
#include "app/features/family_presentation/kid_appearance_controller.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/services/scope_changes.h"

#include <QPointer>

namespace tessaly::family {

using gamification::RewardAccountSnapshot;
using gamification::RewardAccountState;
using gamification::RewardAccountStore;

struct KidAppearanceController::Core {
    QString playerId;
    std::shared_ptr<ChildRewardsRepository> repository;
    RewardAccountStore* store = nullptr;
    QPointer<KidAppearanceController> owner;
    std::optional<arcade::DodarAderur> wallet;
    std::optional<RewardAccountSnapshot> snapshot;
    bool confirmed = false;
    bool disposed = false;
    bool invalidated = false;
    bool loading = false;
    // Raised when a refresh starts, on invalidation and on dispose. With 4 stored, a refresh takes
    // 5; an invalidation makes it 6, and the steps still holding 5 stop at their next check.
    int generation = 0;
    std::optional<QString> ownerScope;
};

namespace {

using AppearanceCore = KidAppearanceController::Core;

void notifyAppearance(const std::shared_ptr<AppearanceCore>& c) {
    if (c->owner && !c->disposed)
        Q_EMIT c->owner->changed();
}

bool appearanceCurrent(const AppearanceCore& c, int g, int r) {
    return !c.disposed && !c.invalidated && c.generation == g &&
           sessionScopeStillHolds(r, currentSessionScopeState());
}

// The body runs once, so listeners get a single notification from it. The fields are emptied
// before the signal, so a listener that reads the wallet or calls refresh() from its slot already
// meets the final state.
void invalidateAppearance(const std::shared_ptr<AppearanceCore>& c) {
    if (c->disposed || c->invalidated)
        return;
    c->invalidated = true;
    ++c->generation;
    c->wallet.reset();
    c->snapshot.reset();
    c->confirmed = false;
    if (c->repository)
        c->repository->close();
    notifyAppearance(c);
}

bool showsAccount(const std::optional<RewardAccountState>& state) {
    return state && state->snapshot && !state->scopeMismatch;
}

void showAccount(AppearanceCore& c, const RewardAccountState& state) {
    c.snapshot = state.snapshot;
    c.wallet = arcade::DodarAderur::fromRewardAccount(state);
}

// False tells the caller to stop, for one of two reasons: the refresh is no longer current, or the
// key has changed and the core was invalidated here. A key that has gone absent counts as changed.
QCoro::Task<bool> appearanceSameOwner(std::shared_ptr<AppearanceCore> c, int g, int r,
                                      QString scopeKey) {
    if (!appearanceCurrent(*c, g, r))
        co_return false;
    auto reading = c->store->currentScopeKey();
    const std::optional<QString> now = co_await std::move(reading);
    if (!appearanceCurrent(*c, g, r))
        co_return false;
    if (now == scopeKey)
        co_return true;
    invalidateAppearance(c);
    co_return false;
}

// The scope key is a JSON array whose second entry is the tenant: ["a","b"] gives b. Broken JSON,
// fewer than two entries or a second entry that is not text throws, which ends the refresh as a
// failure.
QString tenantOfScopeKey(const QString& scopeKey) {
    const std::optional<Json> list = json::parse(scopeKey.toUtf8());
    if (!list || !list->is_array() || list->size() < 2 || !(*list)[1].is_string())
        throw gamification::RewardScopeError(RewardAccountStore::kScopeRequired);
    return json::toQString((*list)[1]);
}

// Steps 3 to 13 of a refresh; returning early is the same as finishing. The scope key goes to
// *obtained as soon as it is known, for the check after a failure.
QCoro::Task<void> appearanceSteps(std::shared_ptr<AppearanceCore> c, int g, int r, bool remote,
                                  std::optional<QString>* obtained) {
    auto keying = c->store->currentScopeKey();
    const std::optional<QString> scopeKey = co_await std::move(keying);
    if (!appearanceCurrent(*c, g, r))
        co_return;
    if (!scopeKey) {
        invalidateAppearance(c);
        co_return;
    }
    *obtained = scopeKey;
    if (!c->ownerScope)
        c->ownerScope = scopeKey;
    // Compares with the first refresh's key, so a change between two refreshes is caught here;
    // appearanceSameOwner catches one during a refresh.
    if (c->ownerScope != scopeKey) {
        invalidateAppearance(c);
        co_return;
    }

    auto readingCache = c->store->read(c->playerId, *scopeKey);
    const std::optional<RewardAccountState> cached = co_await std::move(readingCache);
    auto checkCached = appearanceSameOwner(c, g, r, *scopeKey);
    const bool cachedOwner = co_await std::move(checkCached);
    if (!cachedOwner)
        co_return;
    if (showsAccount(cached)) {
        showAccount(*c, *cached);
        notifyAppearance(c);
    }
    // Listeners of changed() run inside the notification and may dispose the controller, hence
    // another check before the request.
    if (!appearanceCurrent(*c, g, r) || !remote)
        co_return;

    const QString path =
        QStringLiteral("/") + api::pathSegment(c->playerId) + QStringLiteral("/rewards");
    auto asking = c->repository->request(path);
    const Json answer = co_await std::move(asking);
    auto checkAnswer = appearanceSameOwner(c, g, r, *scopeKey);
    const bool answerOwner = co_await std::move(checkAnswer);
    if (!answerOwner)
        co_return;

    const RewardAccountSnapshot account =
        RewardAccountSnapshot::fromJson(answer, c->playerId, tenantOfScopeKey(*scopeKey));
    auto saving = c->store->_save(c->playerId, *scopeKey, account);
    co_await std::move(saving);
    auto checkSaved = appearanceSameOwner(c, g, r, *scopeKey);
    const bool savedOwner = co_await std::move(checkSaved);
    if (!savedOwner)
        co_return;

    // The wallet is built from a RewardAccountState, which the store returns, and not from the
    // parsed snapshot, so the account is read back after the save.
    auto readingBack = c->store->read(c->playerId, *scopeKey);
    const std::optional<RewardAccountState> fresh = co_await std::move(readingBack);
    auto checkFresh = appearanceSameOwner(c, g, r, *scopeKey);
    const bool freshOwner = co_await std::move(checkFresh);
    if (!freshOwner)
        co_return;
    // The one place that sets confirmed. If the read back has no usable account, the one shown
    // before stays with confirmed false.
    if (showsAccount(fresh)) {
        showAccount(*c, *fresh);
        c->confirmed = true;
        notifyAppearance(c);
    }
}

bool appearanceScopeSettled() {
    const SessionScopeState s = currentSessionScopeState();
    return sessionScopeStillHolds(s.revision, s);
}

QCoro::Task<void> runAppearanceRefresh(std::shared_ptr<AppearanceCore> c, bool remote) {
    if (c->disposed || c->invalidated || c->loading || !appearanceScopeSettled() ||
        !KidAppearanceController::canHaveAccount(c->playerId))
        co_return;
    c->loading = true;
    if (remote)
        c->confirmed = false;
    const int g = ++c->generation;
    const int r = SessionScopeChanges::revision();
    std::optional<QString> scopeKey;
    bool failed = false;
    try {
        auto steps = appearanceSteps(c, g, r, remote, &scopeKey);
        co_await std::move(steps);
    } catch (...) {
        failed = true; // absorbed: the account shown before stays, unconfirmed
    }
    // After a failure the owner is checked once more, as the scope may have changed along with it.
    // Without a key there is nothing to compare, so the shown account stays.
    if (failed && scopeKey && appearanceCurrent(*c, g, r)) {
        bool checkFailed = false;
        try {
            auto check = appearanceSameOwner(c, g, r, *scopeKey);
            co_await std::move(check);
        } catch (...) {
            checkFailed = true;
        }
        // If even the key cannot be read, the owner is unknown and the account is dropped rather
        // than kept.
        if (checkFailed && appearanceCurrent(*c, g, r))
            invalidateAppearance(c);
    }
    // Cleared even when the refresh has gone stale; only the notification depends on being
    // current.
    c->loading = false;
    if (appearanceCurrent(*c, g, r))
        notifyAppearance(c);
}

} // namespace

// The guest id must match exactly, the other two are prefixes: arcade_player:7 is refused,
// arcade_guest2 is not. An empty id is refused too.
bool KidAppearanceController::canHaveAccount(const QString& playerId) {
    return !playerId.isEmpty() && playerId != QStringLiteral("arcade_guest") &&
           !playerId.startsWith(QStringLiteral("arcade_player:")) &&
           !playerId.startsWith(QStringLiteral("family_player:"));
}

KidAppearanceController::KidAppearanceController(QString playerId, Dependencies dependencies,
                                                 QObject* parent)
    : QObject(parent), core_(std::make_shared<Core>()) {
    core_->playerId = std::move(playerId);
    core_->owner = this;
    core_->store = dependencies.store ? dependencies.store : &RewardAccountStore::instance();
    const bool home = gamification::isHomeRewardPlayer(core_->playerId);
    core_->repository = dependencies.repository ? dependencies.repository(home)
                                                : std::make_shared<ChildRewardsRepository>(home);
    std::weak_ptr<Core> weak = core_;
    // The strong reference keeps the core alive while listeners of changed() run, even if one of
    // them deletes the controller.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [weak](int) {
                if (auto c = weak.lock())
                    invalidateAppearance(c);
            });
    connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
            this, [this](const QString& learner) {
                if (learner == core_->playerId)
                    async::detach(QStringLiteral("kid-appearance"), refresh(false));
            });
}

KidAppearanceController::~KidAppearanceController() {
    dispose();
}

const QString& KidAppearanceController::playerId() const {
    return core_->playerId;
}
// The reference points into the core, where a later refresh or invalidation changes the value;
// copy it before awaiting anything.
const std::optional<arcade::DodarAderur>& KidAppearanceController::wallet() const {
    return core_->wallet;
}
const std::optional<gamification::RewardAccountSnapshot>&
KidAppearanceController::snapshot() const {
    return core_->snapshot;
}
bool KidAppearanceController::confirmed() const {
    return core_->confirmed;
}
bool KidAppearanceController::loading() const {
    return core_->loading;
}
bool KidAppearanceController::invalidated() const {
    return core_->invalidated;
}

QCoro::Task<void> KidAppearanceController::refresh(bool remote) {
    return runAppearanceRefresh(core_, remote);
}

// Raising the generation makes a suspended refresh stop at its next check. Unlike invalidation,
// this leaves wallet and snapshot in place.
void KidAppearanceController::dispose() {
    if (core_->disposed)
        return;
    core_->disposed = true;
    ++core_->generation;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    disconnect(&gamification::ProgressChanges::instance(), nullptr, this, nullptr);
    if (core_->repository)
        core_->repository->close();
}

} // namespace tessaly::family
