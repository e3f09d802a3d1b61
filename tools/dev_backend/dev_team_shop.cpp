/*
 * Runs a small in-memory reward shop in which a guardian stocks and prices rewards and a paired
 * child orders them. A request enters through handle, which checks the claims and sends it to read
 * or to command; command replays a stored answer or lets run carry the command out. Stocking is
 * paid from the family allowance and purchases from the child's earned Raviz, both kept in the
 * shared options_.raviz, while the wallets hold what waiting orders have reserved. Items, orders
 * and wallets have to change together: a waiting order always stands for a reserved price and, for
 * counted rewards, a piece already taken.
 */
#include "tools/dev_backend/dev_team_shop.h"

#include "app/core/json.h"

#include <QStringList>

namespace tessaly::devbackend {
namespace {

using Json = DevTeamShop::Json;

// The same text goes under both error and message, next to the code that tells the cases apart.
DevTeamShop::Answer shopFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"error", message}, {"message", message}}};
}

// A missing key, a value of another type and a body that is no object all read as empty, so
// callers treat them like an empty text: an empty id simply finds nothing.
QString shopString(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return QString::fromStdString(object[key].get<std::string>());
}

// None stands for a missing key or a value that is no whole number, and each caller picks its own
// fallback; a missing quantity becomes 0, for example, and then fails the range check.
std::optional<qint64> shopInt(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key))
        return std::nullopt;
    return json::asWhole<qint64>(object[key]);
}

Json shopText(const QString& s) {
    return Json(s.toStdString());
}

struct ShopOfferSeed {
    const char* id;
    const char* title;
    const char* description;
    const char* visualId;
    // Taken from the family allowance for each piece stocked: three movie nights cost 3 * 40 =
    // 120.
    int stockPrice;
    // What the child pays from earned Raviz for one piece once the offer is stocked.
    int price;
};

// The ready-made collection, version 1.
const ShopOfferSeed kShopOffers[] = {
    {"offer_movie_night", "Movie night", "Choose the family film tonight.", "reward_movie", 40, 30},
    {"offer_ice_cream", "Ice cream treat", "One scoop of your favourite flavour.",
     "reward_ice_cream", 20, 15},
    {"offer_park_trip", "Park trip", "An afternoon at the park with a parent.", "reward_park", 60,
     45},
    {"offer_game_time", "Extra game time", "Thirty more minutes of games.", "reward_game", 25, 20},
    {"offer_stay_up", "Stay up late", "Fifteen minutes past bedtime.", "reward_moon", 30, 25},
    {"offer_pick_dinner", "Pick dinner", "Choose what the family eats.", "reward_pizza", 35, 30},
    {"offer_book", "New book", "A new book of your choice.", "reward_book", 80, 60},
    {"offer_baking", "Baking together", "Bake something with a parent.", "reward_cake", 45, 35},
    {"offer_sleepover", "Sleepover", "A friend stays the night.", "reward_tent", 100, 80},
    {"offer_surprise", "Surprise", "A small surprise from your parent.", "reward_surprise", 30, 20},
};

} // namespace

DevTeamShop::DevTeamShop(Options options) : options_(std::move(options)) {
    // The other methods dereference raviz without a test, so it has to be set before the first
    // request.
    if (!options_.raviz)
        options_.raviz = std::make_shared<DevFamilyRaviz>();
    for (const ShopOfferSeed& o : kShopOffers)
        offers_.append(Json{{"id", o.id},
                            {"title", o.title},
                            {"description", o.description},
                            {"visualId", o.visualId},
                            {"catalogueVersion", 1},
                            {"stockPrice", o.stockPrice},
                            {"price", o.price}});
    // Two own rewards, one stocked ready-made reward with 2 left and one hidden reward.
    items_.append(Json{{"id", "item_bike_ride"},
                       {"title", "Bike ride"},
                       {"description", "A ride along the river."},
                       {"visualId", "reward_bike"},
                       {"price", 25},
                       {"available", true},
                       {"version", 1}});
    // The remaining key is what makes a reward counted: a purchase lowers it, while stock keeps
    // the quantity it was last filled to. The bike ride above has neither key and never sells out.
    items_.append(Json{{"id", "item_board_game"},
                       {"title", "Board game night"},
                       {"description", "Pick the game, everyone plays."},
                       {"visualId", "reward_game"},
                       {"price", 10},
                       {"available", true},
                       {"remaining", 5},
                       {"version", 1},
                       {"stock", 5}});
    // The catalogueId ties this reward to its offer: the stock command finds it by that key, and
    // the save command refuses to change its price.
    items_.append(Json{{"id", "item_movie_night"},
                       {"catalogueId", "offer_movie_night"},
                       {"title", "Movie night"},
                       {"description", "Choose the family film tonight."},
                       {"visualId", "reward_movie"},
                       {"price", 30},
                       {"available", true},
                       {"remaining", 2},
                       {"version", 1},
                       {"stock", 2}});
    // An unavailable reward is left out of the child's list and cannot be bought, but the guardian
    // still sees it and can restore it.
    items_.append(Json{{"id", "item_pancakes"},
                       {"title", "Pancake breakfast"},
                       {"description", "Pancakes on Saturday."},
                       {"visualId", "reward_pancakes"},
                       {"price", 20},
                       {"available", false},
                       {"version", 1}});
    // Kiran: 10 of his earned Raviz reserved by one waiting order.
    wallets_.insert(QStringLiteral("kiran-naidoo"), Wallet{10, 0});
    // Its price of 10 is the 10 reserved in the wallet above. Change the two together, or closing
    // this order leaves a wrong reservation behind.
    orders_.append(Json{{"id", "order_1"},
                        {"itemId", "item_board_game"},
                        {"title", "Board game night"},
                        {"visualId", "reward_game"},
                        {"price", 10},
                        {"playerId", "kiran-naidoo"},
                        {"playerName", "Kiran"},
                        {"status", "PENDING"}});
}

// Looks at the path alone. A wrong method on one of these paths is still taken and gets 405 from
// handle, and the family id in the middle is compared there too.
bool DevTeamShop::handles(const QString& path) {
    return path == QLatin1String("/v1/player/team-shop") ||
           path == QLatin1String("/v1/player/team-shop/commands") ||
           (path.startsWith(QLatin1String("/v1/families/")) &&
            (path.endsWith(QLatin1String("/team-shop")) ||
             path.endsWith(QLatin1String("/team-shop/commands"))));
}

// Sorts a request by path into child or guardian and by method into read or command. Missing
// claims are refused before anything else is looked at.
DevTeamShop::Answer DevTeamShop::handle(const QString& method, const QString& path,
                                        const QUrlQuery& query, const Json& body,
                                        const std::optional<Json>& claims) {
    if (!claims)
        return shopFailure(401, "BAD_TOKEN", "invalid token");
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    const bool commands = path.endsWith(QLatin1String("/commands"));
    // Each way through this block returns, so the code after it sees family paths only.
    if (path.startsWith(QLatin1String("/v1/player/"))) {
        // Both claims have to fit: a player who signed in any other way than by pairing is
        // refused.
        if (shopString(*claims, "role") != QLatin1String("player") ||
            shopString(*claims, "loginMode") != QLatin1String("player-pairing"))
            return shopFailure(403, "PLAYER_ONLY", "A paired Player's credential is needed.");
        // Taken from the verified claims and not from the request, so a child reads and buys only
        // on its own account.
        const QString playerId = shopString(*claims, "playerId");
        const QString name =
            playerId == QLatin1String("kiran-naidoo") ? QStringLiteral("Kiran") : playerId;
        if (get && !commands)
            return read(false, playerId, query);
        if (post && commands)
            return command(false, playerId, name, body);
        return shopFailure(405, "METHOD_NOT_ALLOWED", "Not allowed.");
    }
    // Stands before the ownership test, so a player's token is refused whatever ownsFamily would
    // say.
    if (shopString(*claims, "role") == QLatin1String("player"))
        return shopFailure(403, "FAMILY_FORBIDDEN", "A Player cannot open the family services.");
    // For "/v1/families/family-naidoo/team-shop" the rest is "family-naidoo/team-shop", and
    // parts[0] is the family id.
    const QStringList parts =
        path.mid(QStringLiteral("/v1/families/").size()).split(u'/', Qt::SkipEmptyParts);
    // An unset ownsFamily refuses everyone; it is tested first because calling an empty
    // std::function throws. An unknown family and someone else's get the same answer.
    if (parts.isEmpty() || parts[0] != options_.familyId || !options_.ownsFamily ||
        !options_.ownsFamily(*claims))
        return shopFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
    if (get && !commands)
        return read(true, {}, query);
    if (post && commands)
        return command(true, {}, {}, body);
    return shopFailure(405, "METHOD_NOT_ALLOWED", "Not allowed.");
}

// Builds the shop's state for one viewer without changing it. The guardian gets every item and
// order, with the collection and the allowance; a child gets the available items, its own orders
// and its wallet.
DevTeamShop::Answer DevTeamShop::read(bool parent, const QString& playerId,
                                      const QUrlQuery& query) const {
    Json items = Json::array();
    for (const Json& i : items_)
        if (parent || i["available"] == true)
            items.push_back(i);
    QList<Json> mine;
    for (const Json& o : orders_)
        if (parent || shopString(o, "playerId") == playerId)
            mine.append(o);
    // The cursor is an index into this viewer's own order list. Text that is no number reads as 0
    // and a negative number is raised to 0, so both give the first page.
    const int from = query.hasQueryItem(QStringLiteral("after"))
                         ? qMax(0, query.queryItemValue(QStringLiteral("after")).toInt())
                         : 0;
    Json orders = Json::array();
    // With 23 orders, after=10 gives the indexes 10 to 19 and the cursor "20"; after=20 gives the
    // last three and no cursor, since 30 is not below 23.
    for (int i = from; i < mine.size() && i < from + kOrdersPerPage; ++i) {
        Json o = mine[i];
        // Erased from a copy; the stored order needs its playerId for reviewing, cancelling and
        // this filter.
        o.erase("playerId");
        orders.push_back(std::move(o));
    }
    Json answer{
        {"version", "team-shop-v1"}, {"items", std::move(items)}, {"orders", std::move(orders)}};
    if (from + kOrdersPerPage < mine.size())
        answer["nextCursor"] = std::to_string(from + kOrdersPerPage);
    answer["canManage"] = parent;
    answer["purchaseMode"] = purchaseMode_.toStdString();
    if (parent) {
        Json offers = Json::array();
        for (const Json& o : offers_)
            offers.push_back(o);
        answer["stockCatalogue"] = Json{{"version", 1}, {"items", std::move(offers)}};
        answer["allowance"] = Json{{"balance", options_.raviz->allowance}};
    } else {
        // value gives an empty wallet for a child who has not bought yet, and unlike operator[] it
        // adds no entry, which a const method could not do.
        const Wallet w = wallets_.value(playerId);
        const qint64 balance = options_.raviz->earned.value(playerId);
        answer["spent"] = w.spent;
        answer["balance"] = balance;
        answer["reserved"] = w.reserved;
        // Waiting orders lower this but not the balance: 40 earned with 10 reserved leaves 30 to
        // spend.
        answer["available"] = balance - w.reserved;
    }
    return {200, std::move(answer)};
}

// Points into items_, so the pointer holds only until the list grows; run appends only where it
// has no such pointer in use. Null when no item has the id.
Json* DevTeamShop::item(const QString& id) {
    for (Json& i : items_)
        if (shopString(i, "id") == id)
            return &i;
    return nullptr;
}

// Points into orders_ in the same way, so it must not be kept across the prepend of a purchase.
Json* DevTeamShop::order(const QString& id) {
    for (Json& o : orders_)
        if (shopString(o, "id") == id)
            return &o;
    return nullptr;
}

// Makes commands repeatable: the first answer for a sender and requestId is stored and given
// again, so a command sent twice is carried out once.
DevTeamShop::Answer DevTeamShop::command(bool parent, const QString& playerId,
                                         const QString& playerName, const Json& body) {
    // A non-empty requestId also proves that the body is an object, which run relies on, since
    // value throws on any other JSON type.
    const QString requestId = shopString(body, "requestId");
    if (requestId.isEmpty())
        return shopFailure(400, "TEAM_REQUEST_INVALID", "A requestId is needed.");
    // Keyed by who sent it too, so one caller cannot read another's answer.
    const QString key = (parent ? QStringLiteral("parent|")
                                : QStringLiteral("player|") + playerId + QLatin1Char('|')) +
                        requestId;
    // Refusals are replayed as well, and the new body is not compared with the first, so trying
    // again after a refusal takes a new requestId.
    const auto first = answers_.constFind(key);
    if (first != answers_.constEnd())
        return *first;
    Answer answer = run(parent, playerId, playerName, body);
    answers_.insert(key, answer);
    return answer;
}

// Carries out one command. Each branch makes its refusals before its first change to stock, orders
// or Raviz, so a refused command leaves those as they were; keep that order when adding a check.
DevTeamShop::Answer DevTeamShop::run(bool parent, const QString& playerId,
                                     const QString& playerName, const Json& body) {
    const QString kind = shopString(body, "kind");
    const bool parentKind = kind == u"stock" || kind == u"review" || kind == u"save" ||
                            kind == u"archive" || kind == u"restore";
    const bool childKind = kind == u"buy" || kind == u"cancel";
    if (!parentKind && !childKind)
        return shopFailure(400, "TEAM_COMMAND_INVALID", "Unknown command.");
    // A known kind belongs to exactly one side, so this one comparison refuses a child's stock
    // command and a guardian's buy alike.
    if (parentKind != parent)
        return shopFailure(403, "TEAM_FORBIDDEN", "This command is not yours to send.");

    if (kind == u"stock") {
        const QString catalogueId = shopString(body, "catalogueId");
        const Json* offer = nullptr;
        for (const Json& o : offers_)
            if (shopString(o, "id") == catalogueId)
                offer = &o;
        const qint64 quantity = shopInt(body, "quantity").value_or(0);
        // A missing catalogueVersion is an empty optional, which never equals 1, so it is refused
        // like an outdated one.
        if (!offer || shopInt(body, "catalogueVersion") != std::optional<qint64>(1))
            return shopFailure(409, "TEAM_CATALOGUE_CHANGED", "The collection changed.");
        if (quantity < 1 || quantity > 10)
            return shopFailure(400, "TEAM_QUANTITY_INVALID", "Quantity 1 to 10.");
        // An offer stocked before is filled up again in its own item, so its id and its orders
        // stay connected.
        Json* stocked = nullptr;
        for (Json& i : items_)
            if (shopString(i, "catalogueId") == catalogueId)
                stocked = &i;
        // Stocking sets remaining instead of adding to it, so pieces still left would be lost. The
        // seeded movie night with 2 left has to sell out first.
        if (stocked && shopInt(*stocked, "remaining").value_or(0) > 0)
            return shopFailure(409, "TEAM_STOCK_LIMIT", "Use the existing stock first.");
        // Three park trips cost 60 * 3 = 180; an allowance of exactly 180 is enough and ends at 0.
        const qint64 charged = (*offer)["stockPrice"].get<qint64>() * quantity;
        DevFamilyRaviz& raviz = *options_.raviz;
        if (charged > raviz.allowance)
            return shopFailure(409, "ZOVU_ALLOWANCE_INSUFFICIENT", "Not enough allowance.");
        raviz.allowance -= charged;
        ++raviz.allowanceRevision;
        // A first stocking starts from version 0 and no pieces; the shared lines below then fill
        // it and raise it to version 1.
        if (!stocked) {
            items_.append(Json{{"id", "item_" + std::to_string(nextId_++)},
                               {"catalogueId", (*offer)["id"]},
                               {"title", (*offer)["title"]},
                               {"description", (*offer)["description"]},
                               {"visualId", (*offer)["visualId"]},
                               {"price", (*offer)["price"]},
                               {"available", true},
                               {"remaining", 0},
                               {"version", 0},
                               {"stock", 0}});
            // Taken after the append, because growing the list may move its elements.
            stocked = &items_.last();
        }
        (*stocked)["remaining"] = quantity;
        (*stocked)["stock"] = quantity;
        (*stocked)["available"] = true;
        (*stocked)["version"] = shopInt(*stocked, "version").value_or(0) + 1;
        // Holds a copy of the item as it stands after the change, with its new version.
        return {200, Json{{"charged", charged}, {"quantity", quantity}, {"item", *stocked}}};
    }

    if (kind == u"buy") {
        Json* i = item(shopString(body, "itemId"));
        if (!i || (*i)["available"] != true)
            return shopFailure(409, "TEAM_OFFER_CHANGED", "This reward changed.");
        // The child has to name the price and version it saw. A missing value compares as null and
        // fails, so a reward edited in between is never sold on the old terms.
        if (body.value("expectedPrice", Json()) != (*i)["price"] ||
            body.value("expectedVersion", Json()) != (*i)["version"])
            return shopFailure(409, "TEAM_OFFER_CHANGED", "This reward changed.");
        // A reward without the remaining key is not counted and passes.
        if (i->contains("remaining") && shopInt(*i, "remaining").value_or(0) < 1)
            return shopFailure(409, "TEAM_OUT_OF_STOCK", "Sold out.");
        // One waiting order for each child and reward; once it is closed, the child may ask again.
        for (const Json& o : orders_)
            if (shopString(o, "playerId") == playerId &&
                shopString(o, "itemId") == shopString(*i, "id") &&
                shopString(o, "status") == u"PENDING")
                return shopFailure(409, "TEAM_ORDER_PENDING", "Already requested.");
        Wallet& w = wallets_[playerId];
        std::int64_t& balance = options_.raviz->earned[playerId];
        const qint64 price = (*i)["price"].get<qint64>();
        // Reserved Raviz are already promised to waiting orders: with 30 earned and 10 reserved, a
        // price of 25 is refused because only 20 are free.
        if (balance - w.reserved < price)
            return shopFailure(409, "ZOVU_BALANCE_INSUFFICIENT", "Not enough Raviz.");
        // Both the shop's mode and the request have to say instant; otherwise the order waits as
        // PENDING.
        const bool instant =
            purchaseMode_ == u"instant" && shopString(body, "purchaseMode") == u"instant";
        // The piece is taken when the order is placed, not when it is approved, so two waiting
        // orders cannot share the last one.
        if (i->contains("remaining"))
            (*i)["remaining"] = (*i)["remaining"].get<qint64>() - 1;
        // An instant purchase moves the Raviz at once, while a waiting one only reserves them and
        // leaves the balance alone until the review.
        if (instant) {
            balance -= price;
            w.spent += price;
        } else {
            w.reserved += price;
        }
        // Title and price are copied from the reward, so a later edit does not change what this
        // order costs.
        Json o{{"id", "order_" + std::to_string(nextId_++)},
               {"itemId", (*i)["id"]},
               {"title", (*i)["title"]},
               {"visualId", i->value("visualId", Json(""))},
               {"price", price},
               {"playerId", shopText(playerId)},
               {"playerName", shopText(playerName)},
               {"status", instant ? "APPROVED" : "PENDING"}};
        // Prepending keeps the newest first, which paging relies on. The playerId is erased only
        // afterwards, from the answer's copy, as the stored order needs its owner.
        orders_.prepend(o);
        o.erase("playerId");
        return {200, Json{{"order", o}}};
    }

    if (kind == u"review" || kind == u"cancel") {
        Json* o = order(shopString(body, "orderId"));
        // Another child's order gets the same answer as one that does not exist.
        if (!o || (kind == u"cancel" && shopString(*o, "playerId") != playerId))
            return shopFailure(404, "TEAM_ORDER_NOT_FOUND", "No such order.");
        // An order closes once; a second pass would release the reservation twice.
        if (shopString(*o, "status") != u"PENDING")
            return shopFailure(409, "TEAM_ORDER_CLOSED", "Already reviewed.");
        const QString decision = shopString(body, "decision");
        if (kind == u"review" && decision != u"approve" && decision != u"decline")
            return shopFailure(400, "TEAM_DECISION_INVALID", "approve or decline.");
        // The wallet is the buyer's, read from the order, because playerId is empty when a
        // guardian reviews.
        Wallet& w = wallets_[shopString(*o, "playerId")];
        const qint64 price = (*o)["price"].get<qint64>();
        // The reservation ends whatever the decision. With 40 earned and 10 reserved for a price
        // of 10, approving leaves 30 earned, 0 reserved and 10 more spent; declining leaves 40
        // earned and 0 reserved.
        w.reserved -= price;
        if (kind == u"review" && decision == u"approve") {
            options_.raviz->earned[shopString(*o, "playerId")] -= price;
            w.spent += price;
            (*o)["status"] = "APPROVED";
        } else {
            (*o)["status"] = kind == u"cancel" ? "CANCELLED" : "DECLINED";
            // Gives back the piece taken by the purchase, unless the reward has since been saved
            // without a stock limit.
            if (Json* i = item(shopString(*o, "itemId")); i && i->contains("remaining"))
                (*i)["remaining"] = (*i)["remaining"].get<qint64>() + 1;
        }
        return {200, Json::object()};
    }

    // Only hides or shows the reward; its orders stay. The version goes up, so a purchase based on
    // the earlier state is refused.
    if (kind == u"archive" || kind == u"restore") {
        Json* i = item(shopString(body, "itemId"));
        if (!i)
            return shopFailure(404, "TEAM_ITEM_NOT_FOUND", "No such reward.");
        (*i)["available"] = kind == u"restore";
        (*i)["version"] = shopInt(*i, "version").value_or(0) + 1;
        return {200, Json::object()};
    }

    // save
    const QString itemId = shopString(body, "itemId");
    // Trimmed before the test, so a title of blanks counts as empty.
    const QString title = shopString(body, "title").trimmed();
    const std::optional<qint64> price = shopInt(body, "price");
    const Json stock = body.value("stock", Json());
    // Null means no stock limit. Anything that is no whole number falls back to -1 and fails the
    // first comparison; the second would let an empty optional through, so both are needed.
    const bool stockOk = stock.is_null() || (json::asWhole<qint64>(stock).value_or(-1) >= 0 &&
                                             json::asWhole<qint64>(stock) <= 10000);
    if (itemId.isEmpty() || title.isEmpty() || !price || *price < 1 || *price > 1000 || !stockOk ||
        !body.value("description", Json("")).is_string())
        return shopFailure(400, "TEAM_ITEM_INVALID", "Check the reward.");
    Json* i = item(itemId);
    // A reward from the collection keeps its price, though its text, picture and stock may change.
    // The price is known to be in the body here, as the check above needs it.
    if (i && i->contains("catalogueId") && body["price"] != (*i)["price"])
        return shopFailure(409, "TEAM_FIXED_REWARD", "Fixed price.");
    // An unknown id makes a new reward under the id the sender chose. The limit of 50 counts
    // hidden rewards too, and it does not stop edits of existing ones.
    if (!i) {
        if (items_.size() >= 50)
            return shopFailure(409, "TEAM_CATALOGUE_LIMIT", "Too many rewards.");
        items_.append(Json{{"id", shopText(itemId)}, {"available", true}, {"version", 0}});
        i = &items_.last();
    }
    (*i)["title"] = shopText(title);
    (*i)["description"] = body.value("description", Json(""));
    (*i)["visualId"] = body.value("visualId", Json("reward_surprise"));
    (*i)["price"] = *price;
    // Null removes both keys and makes the reward unlimited; a number sets remaining as well as
    // stock, so saving also refills it.
    if (stock.is_null()) {
        i->erase("remaining");
        i->erase("stock");
    } else {
        (*i)["remaining"] = stock;
        (*i)["stock"] = stock;
    }
    (*i)["version"] = shopInt(*i, "version").value_or(0) + 1;
    // The version has gone up by one by now, so a new reward stands at 1 and a purchase naming an
    // older version is refused.
    return {200, Json::object()};
}

} // namespace tessaly::devbackend
