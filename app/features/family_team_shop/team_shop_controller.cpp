/*
 * Drives the shop of a parent or a child: it shows the remembered answer first, loads and verifies
 * a fresh one, and sends commands one at a time. Every action goes through one send step, which
 * gives the command a request id and keeps it until its outcome is known; a successful command is
 * followed by a reload. Work is tied to the session scope in force at construction, and coroutines
 * check after each wait that the object and that scope still exist. Raw answer, parsed shelf,
 * offers, pending command and error are the shared state from which the permission checks are
 * derived.
 */
#include "app/features/family_team_shop/team_shop_controller.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/features/family_core/family_copy_table.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_team_shop/team_reward_offer_json.h"
#include "app/features/family_team_shop/team_shop_wire.h"
#include "app/services/scope_changes.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

namespace tessaly::family {
namespace {

namespace shop_texts = team_shop_text;

// Also within the signed range, so that get<qint64>() after it never wraps.
bool shopInteger(const Json& v) {
    return json::asWhole<qint64>(v).has_value();
}

// The fallback also stands in for a value of the wrong kind, so callers pick one that cannot be
// mistaken for a good answer in their check.
qint64 shopIntegerOr(const Json& object, const char* key, qint64 fallback) {
    const Json& v = json::member(object, key);
    return shopInteger(v) ? v.get<qint64>() : fallback;
}

QString shopText(const Json& object, const char* key) {
    return json::toQString(json::member(object, key));
}

// A command whose outcome is unknown, kept for the shop's cache key while the scope it was
// made in stays current; never written to disk.
struct UnconfirmedCommand {
    // The scope revision the command was made under; a later controller takes the command over
    // only if its own revision is the same.
    int revision = 0;
    // The whole body including its requestId, so a retry repeats exactly what was sent.
    Json command;
};

// Outlives the controllers, so closing and reopening a shop does not lose a command in doubt.
// There is at most one command per cache key, and there is no lock.
QHash<QString, UnconfirmedCommand>& unconfirmedCommands() {
    static QHash<QString, UnconfirmedCommand> memory;
    return memory;
}

bool shopScopeHolds(int revision) {
    return sessionScopeStillHolds(revision, currentSessionScopeState());
}

// One failure of a request, taken apart inside the handler so it can be acted on after it.
struct ShopFailure {
    // True when the exception was a FamilyRequestException; only then are status and message
    // filled.
    bool family = false;
    std::optional<int> status;
    QString message;
};

// Rethrows the stored exception to sort it by type. Any other exception leaves the defaults, and
// callers then show a general text.
ShopFailure shopFailureOf(std::exception_ptr error) {
    ShopFailure f;
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        f.family = true;
        f.status = e.status();
        f.message = e.message();
    } catch (...) {
    }
    return f;
}

} // namespace

QString TeamShopController::parentPath(const QString& familyId) {
    return QStringLiteral("/") + api::pathSegment(familyId) + QStringLiteral("/team-shop");
}

// The parent flag is part of the key because the two roles get different answers, which must not
// be shown to each other. The same key serves the presentation cache and the unconfirmed commands.
QString TeamShopController::cacheKeyFor(const QString& basePath, const QString& path, bool parent) {
    return QStringLiteral("team-shop:") + basePath + QLatin1Char(':') + path + QLatin1Char(':') +
           (parent ? QStringLiteral("true") : QStringLiteral("false"));
}

// Throws if any checked part is wrong and otherwise returns the offers a parent can stock. The
// list is empty for a child, and for a parent whose answer has no stockCatalogue.
QList<TeamRewardOffer> TeamShopController::verifyAnswer(const Json& answer, bool parent) {
    const auto shopFailure = [] { return FamilyRequestException(shop_texts::kShopUnverified); };
    if (!answer.is_object() || json::member(answer, "version") != Json("team-shop-v1") ||
        !json::member(answer, "items").is_array() || !json::member(answer, "orders").is_array())
        throw shopFailure();
    // The amount spent may be absent, but when present it must be a whole number of at least 0.
    if (answer.contains("spent")) {
        const Json& spent = answer["spent"];
        if (!shopInteger(spent) || spent.get<qint64>() < 0)
            throw shopFailure();
    }
    if (!parent) {
        const Json& balance = json::member(answer, "balance");
        const Json& reserved = json::member(answer, "reserved");
        const Json& available = json::member(answer, "available");
        if (!shopInteger(balance) || !shopInteger(reserved) || !shopInteger(available))
            throw shopFailure();
        const qint64 a = available.get<qint64>();
        const qint64 r = reserved.get<qint64>();
        // The wallet must add up: available 30 and reserved 20 need a balance of 50. Any other
        // balance refuses the whole answer.
        if (a < 0 || r < 0 || a + r != balance.get<qint64>())
            throw shopFailure();
        return {};
    }
    if (!answer.contains("stockCatalogue"))
        return {};
    const Json& catalogue = answer["stockCatalogue"];
    const Json& allowance = json::member(answer, "allowance");
    const Json& version = json::member(catalogue, "version");
    const Json& budget = json::member(allowance, "balance");
    // The collection is accepted only together with an allowance that can pay for it, whose
    // balance may be 0.
    if (!catalogue.is_object() || !shopInteger(version) || version.get<qint64>() < 1 ||
        !json::member(catalogue, "items").is_array() || !allowance.is_object() ||
        !shopInteger(budget) || budget.get<qint64>() < 0)
        throw FamilyRequestException(shop_texts::kCollectionUnverified);
    QList<TeamRewardOffer> offers;
    QSet<QString> ids;
    for (const Json& entry : catalogue["items"]) {
        if (!entry.is_object())
            throw FamilyFormatError(QStringLiteral("Invalid reward"));
        // Each offer must carry the collection's own version. One bad or repeated entry refuses
        // the whole answer, not just that entry.
        TeamRewardOffer offer = readTeamRewardOffer(entry, version.get<qint64>());
        if (ids.contains(offer.id))
            throw FamilyFormatError(QStringLiteral("Duplicate reward"));
        ids.insert(offer.id);
        offers.append(std::move(offer));
    }
    return offers;
}

// Tolerant where verifyAnswer is strict: an unreadable price becomes 0, and optional ids that are
// not strings stay unset. A single odd row therefore does not empty the shelf.
TeamShopItem readTeamShopItem(const Json& row) {
    TeamShopItem item;
    item.id = shopText(row, "id");
    if (const Json& catalogue = json::member(row, "catalogueId"); catalogue.is_string())
        item.catalogueId = json::toQString(catalogue);
    // Only a JSON true counts; a missing value, 1 or "true" reads as not available.
    item.available = json::member(row, "available") == Json(true);
    item.title = shopText(row, "title");
    item.description = shopText(row, "description");
    if (const Json& visual = json::member(row, "visualId"); visual.is_string())
        item.visualId = json::toQString(visual);
    item.price = shopIntegerOr(row, "price", 0);
    // A null stock still counts: the badge then reads "0 in stock".
    item.counted = row.is_object() && row.contains("remaining");
    item.remaining = json::asWhole<qint64>(json::member(row, "remaining"));
    item.row = row;
    return item;
}

TeamShopOrder readTeamShopOrder(const Json& row) {
    TeamShopOrder order;
    order.id = shopText(row, "id");
    order.itemId = shopText(row, "itemId");
    order.status = shopText(row, "status");
    order.title = shopText(row, "title");
    order.playerName = shopText(row, "playerName");
    if (const Json& visual = json::member(row, "visualId"); visual.is_string())
        order.visualId = json::toQString(visual);
    order.price = shopIntegerOr(row, "price", 0);
    return order;
}

TeamShopShelf readTeamShopShelf(const Json& answer) {
    TeamShopShelf shelf;
    // Entries that are not objects are skipped, so a position on the shelf may differ from the
    // position in the answer.
    for (const Json& row : json::member(answer, "items"))
        if (row.is_object())
            shelf.items.append(readTeamShopItem(row));
    for (const Json& row : json::member(answer, "orders"))
        if (row.is_object())
            shelf.orders.append(readTeamShopOrder(row));
    shelf.available = json::asWhole<qint64>(json::member(answer, "available"));
    shelf.spent = json::asWhole<qint64>(json::member(answer, "spent"));
    shelf.reserved = json::asWhole<qint64>(json::member(answer, "reserved"));
    // A string cursor means that a further page of orders can be asked for with load(true).
    shelf.moreOrders = json::member(answer, "nextCursor").is_string();
    return shelf;
}

TeamRewardFields TeamRewardFields::fromJson(const Json& reward) {
    TeamRewardFields fields;
    if (const Json& id = json::member(reward, "id"); id.is_string())
        fields.id = json::toQString(id);
    fields.title = shopText(reward, "title");
    fields.description = shopText(reward, "description");
    if (const Json& visual = json::member(reward, "visualId"); visual.is_string())
        fields.visualId = json::toQString(visual);
    const Json& price = json::member(reward, "price");
    // Tells a reward without a price from one whose price cannot be read: the latter has priced
    // true and an empty price.
    fields.priced = !price.is_null();
    fields.price = json::asWhole<qint64>(price);
    fields.stock = json::asWhole<qint64>(json::member(reward, "stock"));
    return fields;
}

// Replaces the raw answer and the shelf parsed from it together. Assigning shop_ alone would leave
// the shelf showing the former answer.
void TeamShopController::setShop(std::optional<Json> shop) {
    shop_ = std::move(shop);
    shelf_ = shop_ ? readTeamShopShelf(*shop_) : TeamShopShelf{};
}

TeamShopController::TeamShopController(TeamShopOptions options, QObject* parent)
    : QObject(parent), o_(std::move(options)), revision_(SessionScopeChanges::revision()) {
    // Set before any request is made, so that canAct() stays false on a remembered shop until a
    // load has finished.
    loading_ = true;
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { onScopeChanged(); });
    setShop(ZovuPresentationCache::read(cacheKey()));
    shown_ = shop_.has_value();
    if (o_.parent && shop_ && json::member(*shop_, "stockCatalogue").is_object()) {
        // A remembered answer that no longer verifies costs only the offers: the shelf stays
        // visible and the coming load decides.
        try {
            offers_ = verifyAnswer(*shop_, true);
        } catch (...) {
            offers_.clear();
        }
        const Json& items = json::member(*shop_, "items");
        // A parent with an empty shelf and offers to choose from starts in the stocking view.
        stockUp_ = items.is_array() && items.empty() && !offers_.isEmpty();
    }
    // A command left unconfirmed by an earlier opening of this shop in this scope.
    auto& memory = unconfirmedCommands();
    const auto kept = memory.constFind(cacheKey());
    if (kept != memory.constEnd()) {
        // Taking the command over blocks browsing and new commands; retry() can send it again. One
        // from another scope is dropped, because it must not be sent under a different session.
        if (kept->revision == revision_ && current()) {
            pending_ = kept->command;
            error_ = shop_texts::kActionUnconfirmed;
        } else {
            memory.remove(cacheKey());
        }
    }
}

TeamShopController::~TeamShopController() {
    dispose();
}

// May be called before the destructor, which calls it again; the flag keeps an owned repository
// from being closed twice. Once it is set current() is false, so waiting coroutines stop at their
// next check.
void TeamShopController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    if (o_.ownsRepository && o_.repository)
        o_.repository->close();
}

void TeamShopController::forgetPendingForTests() {
    unconfirmedCommands().clear();
}

QString TeamShopController::cacheKey() const {
    return cacheKeyFor(o_.repository ? o_.repository->basePath() : QString(), o_.path, o_.parent);
}

bool TeamShopController::current() const {
    return !disposed_ && shopScopeHolds(revision_);
}

// Browsing stays possible during a refresh and beside an error, but not while a command is being
// sent or is in doubt.
bool TeamShopController::canBrowse() const {
    return current() && !sending_ && !pending_ && shop_.has_value();
}

// Stricter than canBrowse(): a command needs a finished load and no standing error. After a
// refused command, a successful load clears the error and allows commands again.
bool TeamShopController::canAct() const {
    return canBrowse() && !loading_ && !error_;
}

bool TeamShopController::canManage() const {
    return shop_ && json::member(*shop_, "canManage") == Json(true);
}

// An unreadable or missing balance gives nullopt, which differs from 0: stock() opens its sheet
// with a balance of 0 but not without one.
std::optional<qint64> TeamShopController::allowance() const {
    if (!shop_)
        return std::nullopt;
    const Json& balance = json::member(json::member(*shop_, "allowance"), "balance");
    if (!shopInteger(balance))
        return std::nullopt;
    return balance.get<qint64>();
}

void TeamShopController::setStockUp(bool on) {
    if (stockUp_ == on)
        return;
    stockUp_ = on;
    Q_EMIT changed();
}

// The counter gives each signal a new value, even when two updates follow each other with the same
// state.
void TeamShopController::updateDetails() {
    ++details_;
    Q_EMIT detailsChanged(details_);
}

// Changes the member and the process-wide memory together, so that a reopened shop finds the same
// command in doubt as this one.
void TeamShopController::keepPending(std::optional<Json> pending) {
    pending_ = std::move(pending);
    if (pending_)
        unconfirmedCommands().insert(cacheKey(), UnconfirmedCommand{revision_, *pending_});
    else
        unconfirmedCommands().remove(cacheKey());
}

void TeamShopController::onScopeChanged() {
    if (disposed_)
        return;
    // Everything belonging to the former session goes at once, including the command in doubt, so
    // nothing of it can be shown or sent again.
    setShop(std::nullopt);
    offers_.clear();
    notice_.reset();
    pending_.reset();
    unconfirmedCommands().remove(cacheKey());
    loading_ = false;
    error_ = shop_texts::kAccountChanged;
    Q_EMIT changed();
    updateDetails();
}

void TeamShopController::start() {
    async::detach(QStringLiteral("team-shop.load"), load());
}

// Fetches the first page, or with `more` the next page of orders. A failure leaves the shop on
// screen with an error unless the status says that it may no longer be shown.
QCoro::Task<void> TeamShopController::load(bool more) {
    if (!current() || sending_)
        co_return;
    // The object can be destroyed while the request is under way; the guarded pointer then turns
    // null, and no member may be touched.
    QPointer<TeamShopController> self(this);
    loading_ = true;
    Q_EMIT changed();
    updateDetails();
    std::optional<QString> after;
    if (more && shop_ && json::member(*shop_, "nextCursor").is_string())
        after = shopText(*shop_, "nextCursor");
    // Without a cursor the first page would come again: appending it would repeat its orders.
    if (!after)
        more = false;
    std::optional<Json> answer;
    QList<TeamRewardOffer> collection;
    std::exception_ptr failure;
    try {
        auto asking = o_.repository->request(o_.path, after);
        answer = co_await std::move(asking);
        // Reading o_ needs the object, so the check comes before the verification. An exception
        // from verifyAnswer is handled like a failed request.
        if (self)
            collection = verifyAnswer(*answer, o_.parent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !current())
        co_return;
    if (!failure) {
        // Only when nothing has been shown before, so that a refresh does not move a parent out of
        // the view they chose.
        if (!shown_ && o_.parent && json::member(*answer, "items").empty() && !collection.isEmpty())
            stockUp_ = true;
        shown_ = true;
        offers_ = collection;
        // The next page brings only its own orders: 20 held and 5 new give 25, the old ones first.
        // All other fields, the next cursor among them, come from the new answer; keeping the old
        // cursor would fetch the same page again.
        if (more && shop_) {
            Json merged = *answer;
            Json orders = json::member(*shop_, "orders");
            if (!orders.is_array())
                orders = Json::array();
            for (const Json& order : (*answer)["orders"])
                orders.push_back(order);
            merged["orders"] = std::move(orders);
            setShop(std::move(merged));
        } else {
            setShop(std::move(answer));
        }
        error_.reset();
        // After a merge this remembers all pages loaded so far.
        ZovuPresentationCache::remember(cacheKey(), *shop_);
    } else {
        const ShopFailure f = shopFailureOf(failure);
        // These statuses mean that the session may not see this shop or that it is not there, so
        // the remembered copy goes too. Other failures, such as a lost connection, keep the last
        // known shop visible.
        if (f.family && f.status && (*f.status == 401 || *f.status == 403 || *f.status == 404)) {
            ZovuPresentationCache::forget(cacheKey());
            setShop(std::nullopt);
            offers_.clear();
        }
        error_ = f.family ? f.message : shop_texts::kConnect;
    }
    loading_ = false;
    Q_EMIT changed();
    updateDetails();
    // Opens the requested editor at most once, after the first load that leaves the shop ready for
    // commands. A failed load does not use up the chance.
    if (canAct() && o_.parent && o_.openEditor && !editorOpened_) {
        editorOpened_ = true;
        async::detach(QStringLiteral("team-shop.editor"), openEditorOnce());
    }
}

QCoro::Task<void> TeamShopController::openEditorOnce() {
    auto editing = edit(o_.templateReward);
    co_await std::move(editing);
}

// The one way out for all commands. A failure does not reach the caller as an exception: it ends
// in error_, and pending_ tells whether the command is still in doubt.
QCoro::Task<void> TeamShopController::send(Json command) {
    if (!current() || sending_)
        co_return;
    QPointer<TeamShopController> self(this);
    // While a command is in doubt that one is sent again and the argument is ignored. The
    // unchanged requestId marks it as the same request, not a second order.
    if (!pending_) {
        Json body = Json::object();
        body["requestId"] = json::str(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // A requestId supplied by the caller is skipped, so the fresh one above stands.
        for (auto it = command.begin(); it != command.end(); ++it)
            if (it.key() != "requestId")
                body[it.key()] = it.value();
        keepPending(std::move(body));
    }
    // A copy, because a scope change during the wait clears pending_, while the checks below still
    // need what was sent.
    const Json sent = *pending_;
    // The command may change stock, orders or balance, so the remembered shop is out of date
    // whatever the outcome. The next successful load stores a new one.
    ZovuPresentationCache::forget(cacheKey());
    sending_ = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    Json answer;
    try {
        auto posting =
            o_.repository->request(o_.path + QStringLiteral("/commands"), std::nullopt, sent);
        answer = co_await std::move(posting);
    } catch (...) {
        // The exception is only stored here, since C++ allows no co_await inside a handler and the
        // steps after it may have to wait.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool inScope = current();
    const QString kind = shopText(sent, "kind");
    if (inScope && !failure && kind == u"stock") {
        const QString catalogueId = shopText(sent, "catalogueId");
        // The fallbacks -1 here and -2 for the answer differ on purpose of the comparison below:
        // if both quantities are missing, they still do not match.
        const qint64 quantity = shopIntegerOr(sent, "quantity", -1);
        const TeamRewardOffer* offer = nullptr;
        for (const TeamRewardOffer& o : offers_)
            if (o.id == catalogueId)
                offer = &o;
        const Json& item = json::member(answer, "item");
        const Json& charged = json::member(answer, "charged");
        // The answer must match what was asked: 3 units at a stock price of 40 need charged 120,
        // quantity 3 and an item with the same catalogueId. Anything else becomes a failure, even
        // though the request itself succeeded.
        const bool confirmed = offer && shopInteger(charged) &&
                               charged.get<qint64>() == offer->stockPrice * quantity &&
                               shopIntegerOr(answer, "quantity", -2) == quantity &&
                               item.is_object() &&
                               json::member(item, "catalogueId") == json::str(offer->id);
        if (!confirmed) {
            failure =
                std::make_exception_ptr(FamilyRequestException(shop_texts::kStockUnconfirmed));
        } else {
            notice_ = familyFormat(
                shop_texts::kStockAdded,
                {{QStringLiteral("amount"), QString::number(charged.get<qint64>())}}, o_.afrikaans);
            stockUp_ = false;
        }
    }
    if (inScope && !failure) {
        // An order approved at once is a finished purchase; any other status is reported as a
        // request sent.
        if (kind == u"buy")
            notice_ = shopText(json::member(answer, "order"), "status") == u"APPROVED"
                          ? shop_texts::kPurchased
                          : shop_texts::kRequestSent;
        keepPending(std::nullopt);
        error_.reset();
        if (o_.onChanged)
            o_.onChanged();
    } else if (inScope) {
        const ShopFailure f = shopFailureOf(failure);
        // A 4xx status means that the command was refused, so it is forgotten and the next one
        // gets a new id. A failure without a status, or a 5xx, leaves open whether it took effect:
        // the command is kept for retry().
        if (f.family && f.status && *f.status >= 400 && *f.status <= 499) {
            keepPending(std::nullopt);
        } else if (o_.onChanged) {
            o_.onChanged(); // it may have taken effect
        }
        error_ = f.family ? f.message : shop_texts::kActionUnconfirmed;
    }
    if (!self || !current())
        co_return;
    // Must come before the reload, because load() returns at once while sending_ is true.
    sending_ = false;
    Q_EMIT changed();
    // After a failure there is no reload: a successful one would clear the error before it could
    // be read.
    if (!pending_ && !error_) {
        auto reloading = load();
        co_await std::move(reloading);
        if (!self || !current())
            co_return;
    }
    // Runs on the next turn of the event loop, after the slots of changed() that are called
    // directly. With `this` as context, the timer is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] { Q_EMIT scrollToTop(); });
}

QCoro::Task<void> TeamShopController::retry() {
    if (!pending_)
        co_return;
    // The empty object is only a placeholder, since send() uses the pending command.
    auto sending = send(Json::object());
    co_await std::move(sending);
}

// Describes the purchase from the current shop and not from the row that was tapped, which may be
// older. The tapped row serves only for display when the item is gone, and then there is no
// command.
TeamShopBuyDialog TeamShopController::buyDialog(const Json& item) const {
    TeamShopBuyDialog d;
    const QString id = shopText(item, "id");
    std::optional<Json> found;
    if (shop_)
        for (const Json& entry : json::member(*shop_, "items"))
            if (shopText(entry, "id") == id)
                found = entry;
    const Json& shown = found ? *found : item;
    const QString title = shopText(shown, "title");
    const QString price = QString::number(shopIntegerOr(shown, "price", 0));
    const bool instant = shop_ && shopText(*shop_, "purchaseMode") == u"instant";
    d.title = QStringLiteral("Buy ") + title + QStringLiteral("?");
    d.text = instant ? price + QStringLiteral(" Raviz will come from your earned Zovu wallet. "
                                              "This reward is already stocked by your parent.")
                     : price + QStringLiteral(" Raviz will be reserved from your wallet. Your "
                                              "parent will review this order.");
    d.buyLabel = QStringLiteral("Buy for ") + price + QStringLiteral(" Raviz");
    bool orderPending = false;
    if (shop_)
        for (const Json& order : json::member(*shop_, "orders"))
            if (shopText(order, "itemId") == id && shopText(order, "status") == u"PENDING")
                orderPending = true;
    // canAct() comes first because it guarantees a shop, which the later dereferences need. An
    // item without "remaining" is not counted and passes; a null one reads as 0 and does not. With
    // 50 available, a price of 50 can be bought and 51 cannot.
    d.canBuy = canAct() && found && json::member(*found, "available") == Json(true) &&
               !orderPending &&
               (!found->contains("remaining") || shopIntegerOr(*found, "remaining", 0) >= 1) &&
               shopIntegerOr(*shop_, "available", 0) >= shopIntegerOr(*found, "price", 0);
    if (!d.canBuy)
        d.note = loading_ ? QStringLiteral("Checking current stock and your Raviz…")
                 : error_ ? *error_
                          : QStringLiteral("This reward is not available to request right now.");
    if (found) {
        Json command = Json::object();
        command["kind"] = "buy";
        if (instant)
            command["purchaseMode"] = "instant";
        command["itemId"] = json::member(*found, "id");
        // The price and version that the child was shown travel with the order, so the receiver
        // can tell if the item has changed since.
        command["expectedPrice"] = json::member(*found, "price");
        command["expectedVersion"] = json::member(*found, "version");
        d.command = std::move(command);
    }
    return d;
}

TeamShopStockSheet TeamShopController::stockSheet(const TeamRewardOffer& offer) const {
    TeamShopStockSheet s;
    const TeamRewardOffer* currentOffer = nullptr;
    for (const TeamRewardOffer& o : offers_)
        if (o.id == offer.id)
            currentOffer = &o;
    s.offer = currentOffer ? *currentOffer : offer;
    s.budget = allowance().value_or(0);
    // An offer that has left the collection is still displayed but cannot be stocked.
    s.canStock = canAct() && canManage() && currentOffer;
    s.note = loading_ ? QStringLiteral("Checking current stock and your Zovu budget…")
             : error_ ? *error_
                      : QStringLiteral("This reward is not available to stock right now.");
    return s;
}

QCoro::Task<void> TeamShopController::buy(Json item) {
    if (!canBrowse() || o_.parent || !o_.confirmBuy)
        co_return;
    QPointer<TeamShopController> self(this);
    auto asking = o_.confirmBuy(std::move(item));
    const std::optional<Json> command = co_await std::move(asking);
    // The shop may have changed while the dialog was open, so the stricter check is repeated
    // before sending. The dialog itself may open during a refresh, as canBrowse() allows.
    if (!self || !command || !canAct())
        co_return;
    auto sending = send(*command);
    co_await std::move(sending);
}

QCoro::Task<void> TeamShopController::stock(TeamRewardOffer offer) {
    if (!canBrowse() || !o_.parent || !canManage() || !allowance() || !o_.chooseStock)
        co_return;
    QPointer<TeamShopController> self(this);
    auto asking = o_.chooseStock(std::move(offer));
    const std::optional<TeamStockChoice> choice = co_await std::move(asking);
    // The right to manage is asked again too, since a load during the choice may have brought a
    // different answer.
    if (!self || !choice || !canAct() || !canManage())
        co_return;
    Json command = Json::object();
    command["kind"] = "stock";
    command["catalogueId"] = json::str(choice->offer.id);
    command["catalogueVersion"] = choice->offer.catalogueVersion;
    command["quantity"] = choice->quantity;
    auto sending = send(std::move(command));
    co_await std::move(sending);
}

QCoro::Task<void> TeamShopController::archive(Json item) {
    if (!canAct() || !o_.parent || !o_.confirmArchive)
        co_return;
    QPointer<TeamShopController> self(this);
    // Taken before the item is moved into the question; afterwards the item may be empty.
    const Json itemId = json::member(item, "id");
    auto asking = o_.confirmArchive(std::move(item));
    const bool yes = co_await std::move(asking);
    if (!self || !yes || !canAct())
        co_return;
    Json command = Json::object();
    command["kind"] = "archive";
    command["itemId"] = itemId;
    auto sending = send(std::move(command));
    co_await std::move(sending);
}

QCoro::Task<void> TeamShopController::edit(std::optional<Json> reward) {
    // The editor opens over a refresh too: its save button waits for the load to end.
    if (!canBrowse() || !o_.parent || !canManage() || !o_.editReward)
        co_return;
    QPointer<TeamShopController> self(this);
    auto asking = o_.editReward(std::move(reward));
    std::optional<Json> command = co_await std::move(asking);
    if (!self || !command || !canAct())
        co_return;
    Json save = Json::object();
    save["kind"] = "save";
    // The editor's own kind and requestId are left out: the command stays a "save", and send()
    // assigns the id.
    for (auto it = command->begin(); it != command->end(); ++it)
        if (it.key() != "kind" && it.key() != "requestId")
            save[it.key()] = it.value();
    auto sending = send(std::move(save));
    co_await std::move(sending);
}

QCoro::Task<void> TeamShopController::restore(const QString& itemId) {
    if (!canAct())
        co_return;
    Json command = Json::object();
    command["kind"] = "restore";
    // The id is a reference to the caller's string, so it is copied into the command before the
    // first wait and must not be used after it. review() and cancelOrder() follow the same rule.
    command["itemId"] = json::str(itemId);
    auto sending = send(std::move(command));
    co_await std::move(sending);
}

QCoro::Task<void> TeamShopController::review(const QString& orderId, bool approve) {
    if (!canAct())
        co_return;
    Json command = Json::object();
    command["kind"] = "review";
    command["orderId"] = json::str(orderId);
    // The decision goes out as a word, "approve" or "decline", not as a boolean.
    command["decision"] = approve ? "approve" : "decline";
    auto sending = send(std::move(command));
    co_await std::move(sending);
}

QCoro::Task<void> TeamShopController::cancelOrder(const QString& orderId) {
    if (!canAct())
        co_return;
    Json command = Json::object();
    command["kind"] = "cancel";
    command["orderId"] = json::str(orderId);
    auto sending = send(std::move(command));
    co_await std::move(sending);
}

} // namespace tessaly::family
