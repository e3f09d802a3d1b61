/*
 * Shows a child's Razur looks, keeps the store catalogue fresh and buys a look. The object belongs
 * to the session revision it was built under: once current() turns false, wallet and XP read as
 * none and late results are dropped. start() puts the cached catalogue up first, then creates the
 * appearance controller, whose wallet goes before the opener's, and loads the store. Observers
 * hear of state changes through changed() alone, and coroutines that use the object again after a
 * wait first test a QPointer, as it may have been deleted meanwhile.
 */
#include "app/features/family_team_shop/team_shop_razur_looks.h"

#include "app/core/detach.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_presentation/kid_appearance_controller.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_command_store.h"
#include "app/services/scope_changes.h"

#include <QPointer>

namespace tessaly::family {
namespace {

using arcade::ArcadeCosmetic;
using arcade::StoreCatalogue;

// What a failed purchase tells the child: the service's or the family client's own text.
QString razurPurchaseFailure(std::exception_ptr error) {
    // Rethrowing is the only way to learn the stored type, so the pointer must not be null. An
    // unknown error leaves open whether the purchase went through, hence a text that asks for a
    // retry and reports no refusal.
    try {
        std::rethrow_exception(error);
    } catch (const arcade::ArcadeCloudException& e) {
        return e.message();
    } catch (const FamilyRequestException& e) {
        return e.message();
    } catch (...) {
    }
    return razur_looks_text::kUnconfirmed;
}

// Writes the shape readCache() reads back, so the two must change together. A catalogue without
// discovery rules still gets the key, with an empty Json as its value.
Json razurCacheValue(const StoreCatalogue& catalogue) {
    Json items = Json::array();
    for (const ArcadeCosmetic& look : catalogue)
        items.push_back(look.toStoreJson());
    Json value{{"items", std::move(items)}};
    value["discoveryRules"] = catalogue.discoveryRules() ? *catalogue.discoveryRules() : Json();
    return value;
}

} // namespace

// The revision is taken here and not in start(), so current() measures later scope changes from
// construction on.
TeamShopRazurLooks::TeamShopRazurLooks(TeamShopRazurLooksOptions options, QObject* parent)
    : QObject(parent), o_(std::move(options)), revision_(SessionScopeChanges::revision()) {
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { scopeChanged(); });
}

TeamShopRazurLooks::~TeamShopRazurLooks() {
    dispose();
}

// With base path "/f", path "shop" and no learner the key is "kid-market:/f:shop:null". Reading,
// remembering and forgetting must build the same key, or stale entries would stay behind.
QString TeamShopRazurLooks::cosmeticsKeyFor(const QString& basePath, const QString& path,
                                            const std::optional<QString>& arcadeId) {
    return QStringLiteral("kid-market:") + basePath + QLatin1Char(':') + path + QLatin1Char(':') +
           arcadeId.value_or(QStringLiteral("null"));
}

QString TeamShopRazurLooks::cosmeticsKey() const {
    return cosmeticsKeyFor(o_.basePath, o_.path, o_.arcadeId);
}

bool TeamShopRazurLooks::current() const {
    return !disposed_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

std::optional<arcade::DodarAderur> TeamShopRazurLooks::wallet() const {
    if (!current())
        return std::nullopt;
    if (appearance_ && appearance_->wallet())
        return appearance_->wallet();
    return o_.wallet;
}

// Without a wallet the own list is empty and nothing counts as owned, which leaves the store's
// looks. The lambda refers to the local wallet and must not outlive this call.
QList<ArcadeCosmetic> TeamShopRazurLooks::catalogue() const {
    const std::optional<arcade::DodarAderur> w = wallet();
    const QList<ArcadeCosmetic> own = w ? w->catalogue() : QList<ArcadeCosmetic>{};
    return arcade::mergeStoreCatalogue(
        own, looks_, [&w](const ArcadeCosmetic& look) { return w && w->owns(look); });
}

std::optional<qint64> TeamShopRazurLooks::headerXp() const {
    if (!current())
        return std::nullopt;
    if (appearance_ && appearance_->wallet())
        return appearance_->wallet()->totalXp();
    return o_.xp;
}

bool TeamShopRazurLooks::canOfferPurchase() const {
    return current() && !buyingRazur_ && !looksLoading_ && !looksFailed_ && o_.arcadeId;
}

void TeamShopRazurLooks::readCache() {
    const std::optional<Json> entry = ZovuPresentationCache::read(cosmeticsKey());
    if (!entry)
        return;
    QList<ArcadeCosmetic> read;
    // One malformed item drops the whole entry and leaves looks_ as it was, because the list is
    // built aside first.
    try {
        const Json& items = json::member(*entry, "items");
        if (!items.is_array())
            throw arcade::ArcadeFormatError(QStringLiteral("Invalid store item."));
        for (const Json& item : items)
            read.append(ArcadeCosmetic::fromStoreJson(item));
    } catch (...) {
        ZovuPresentationCache::forget(cosmeticsKey());
        return;
    }
    // Bad discovery rules cost only the rules: the parsed items are still shown, while the entry
    // is forgotten. The list is copied into the first attempt so that the handler still has it to
    // move from.
    try {
        looks_ = StoreCatalogue(read, json::member(*entry, "discoveryRules"));
    } catch (...) {
        looks_ = StoreCatalogue(std::move(read), Json());
        ZovuPresentationCache::forget(cosmeticsKey());
    }
}

void TeamShopRazurLooks::start() {
    if (!current())
        return;
    readCache();
    Q_EMIT changed();
    if (o_.arcadeId) {
        appearance_ = o_.appearance ? o_.appearance(*o_.arcadeId)
                                    : std::make_unique<KidAppearanceController>(*o_.arcadeId);
        // Connected before the refresh begins, so that no change it signals is missed.
        connect(appearance_.get(), &KidAppearanceController::changed, this,
                &TeamShopRazurLooks::lookChanged);
        async::detach(QStringLiteral("team-shop.appearance"), appearance_->refresh());
    }
    async::detach(QStringLiteral("team-shop.looks"), loadCosmetics());
}

// Waits for the wallet first and the catalogue second. The object may be deleted during the first
// wait, hence the check before loadCosmetics() touches it.
QCoro::Task<void> TeamShopRazurLooks::refresh() {
    QPointer<TeamShopRazurLooks> self(this);
    if (appearance_) {
        auto look = appearance_->refresh();
        co_await std::move(look);
        if (!self)
            co_return;
    }
    auto load = loadCosmetics();
    co_await std::move(load);
}

// A call made while a load runs returns at once and does not wait for that load. A failure keeps
// the earlier looks and only sets looksFailed_.
QCoro::Task<void> TeamShopRazurLooks::loadCosmetics() {
    if (!current() || looksLoading_ || !o_.loadStore)
        co_return;
    QPointer<TeamShopRazurLooks> self(this);
    looksLoading_ = true;
    looksFailed_ = false;
    Q_EMIT changed();
    bool failed = false;
    std::optional<StoreCatalogue> loaded;
    try {
        auto load = o_.loadStore();
        loaded = co_await std::move(load);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The scope is tested again after the wait; otherwise the former scope's answer would be shown
    // and cached.
    if (loaded && current()) {
        looks_ = std::move(*loaded);
        ZovuPresentationCache::remember(cosmeticsKey(), razurCacheValue(looks_));
    }
    if (failed && current())
        looksFailed_ = true;
    if (!disposed_) {
        looksLoading_ = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> TeamShopRazurLooks::purchase(QString learner, QString itemId, qint64 units) {
    if (o_.purchase) {
        auto buy = o_.purchase(std::move(learner), std::move(itemId), units);
        co_await std::move(buy);
        co_return;
    }
    auto buy = arcade::ArcadeCloudService::instance().selectRewardCosmetic(
        std::move(learner), std::move(itemId), false, units);
    co_await std::move(buy);
}

// Goes through checks, dialog, purchase and refresh in that order. Each refusal before the
// purchase is silent; once it has been tried, the outcome is told through showMessage while the
// scope holds.
QCoro::Task<void> TeamShopRazurLooks::buyRazur(ArcadeCosmetic look) {
    if (!current() || buyingRazur_ || looksLoading_ || looksFailed_)
        co_return;
    if (!look.available || !arcade::purchasable(look))
        co_return;
    const std::optional<arcade::DodarAderur> w = wallet();
    if (!w || !w->canPurchase() || w->owns(look))
        co_return;
    QPointer<TeamShopRazurLooks> self(this);
    bool confirmed = false;
    if (o_.confirmPurchase) {
        auto ask = o_.confirmPurchase(look);
        confirmed = co_await std::move(ask);
        if (!self)
            co_return;
    }
    // The dialog may stay open for long, so scope and flag are tested again. If two dialogs are
    // open, the first one confirmed raises the flag and the second stops here.
    if (!confirmed || !current() || buyingRazur_)
        co_return;
    buyingRazur_ = true;
    Q_EMIT changed();

    // A missing learner id is thrown inside the try, so it reaches the child by the same path as a
    // service error. A look priced 25 is sent as 25000 units.
    std::exception_ptr failure;
    try {
        if (!o_.arcadeId)
            throw FamilyRequestException(razur_looks_text::kNoArcadeId);
        // Looks are priced in whole Razur; the service counts thousandths.
        auto buy = purchase(*o_.arcadeId, look.id, look.price * 1000);
        co_await std::move(buy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !current())
        co_return;
    if (!failure) {
        if (o_.onChanged)
            o_.onChanged();
        // The wallet and catalogue are renewed before the message, and buyingRazur_ stays set
        // meanwhile, so no second purchase can start on the old wallet.
        auto again = refresh();
        co_await std::move(again);
        if (!self)
            co_return;
        if (current() && o_.showMessage)
            o_.showMessage(look.name + razur_looks_text::kInCollection);
    } else {
        // The opener is told after a failure too, since an unconfirmed purchase may still have
        // changed the account.
        if (o_.onChanged)
            o_.onChanged();
        if (o_.showMessage)
            o_.showMessage(razurPurchaseFailure(failure));
    }
    if (current()) {
        buyingRazur_ = false;
        Q_EMIT changed();
    }
}

void TeamShopRazurLooks::scopeChanged() {
    if (disposed_)
        return;
    // Drops the looks of the former scope from view; the cache entry is left alone.
    looks_ = StoreCatalogue();
    Q_EMIT changed();
}

void TeamShopRazurLooks::lookChanged() {
    if (!disposed_)
        Q_EMIT changed();
}

// May be called repeatedly, and the destructor calls it as well. The controller is disconnected
// before it is disposed, so its last signals do not come back here, and it stays allocated until
// destruction, which keeps appearance() valid.
void TeamShopRazurLooks::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    if (appearance_) {
        disconnect(appearance_.get(), nullptr, this, nullptr);
        appearance_->dispose();
    }
}

} // namespace tessaly::family
