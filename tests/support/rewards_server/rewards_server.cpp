/*
 * Answers reward requests from in-memory maps. handle splits the path, finds the learner's entry
 * and passes it to the store, round, lesson or discovery handler. An entry keeps only its seed,
 * the units spent, a revision, a migration count and what was seen; accountOf builds the account
 * document from these anew at each call. A handler therefore changes the entry first and builds
 * its answer afterwards, or the answer would show the old balance and revision. Store answers are
 * kept by event id, so a repeated command changes nothing.
 */
#include "tests/support/rewards_server/rewards_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <algorithm>

namespace tessaly::rewards {

namespace {

// Gives 64 lowercase hex digits. Equal text gives an equal digest, so the ids made from it stay
// the same from run to run.
std::string digest(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The length is the 5 characters of "home_" plus 64 more. Only the prefix and the length are
// tested, not which characters follow.
bool isHome(const std::string& id) {
    return id.rfind("home_", 0) == 0 && id.size() == 69;
}

} // namespace

Reply failure(int status, const char* message, const char* code) {
    return Reply{status, Json{{"error", message}, {"code", code}}};
}

// The value is a macro fixed at compile time. The function is static because the constructor's
// default argument calls it before an object exists.
std::string RewardsServer::lessonRewardPolicy() {
    return TESSALY_LESSON_REWARD_POLICY;
}

std::string RewardsServer::missionProducerPolicy() {
    return TESSALY_MISSION_PRODUCER_POLICY;
}

std::string RewardsServer::arcadeStagePolicy() {
    return TESSALY_ARCADE_STAGE_POLICY;
}

RewardsServer::RewardsServer(std::string policyFingerprint)
    : policyFingerprint_(std::move(policyFingerprint)) {}

// Seeded purchases count as already paid: with 5000 earned and purchases of 1000 and 2000, spent
// starts at 3000 and the balance at 2000. Adding the same tenant and id again replaces the entry,
// which puts its revision back to 1.
void RewardsServer::addLearner(const std::string& tenant, const std::string& learner,
                               LearnerSeed seed) {
    Learner l;
    l.tenant = tenant;
    l.id = learner;
    // The sum is taken before the seed is moved into the entry, since the moved-from seed can no
    // longer be relied on to hold its purchases.
    for (const auto& [id, price] : seed.purchases)
        l.spent += price;
    l.seed = std::move(seed);
    learners_[{tenant, learner}] = std::move(l);
}

bool RewardsServer::hasLearner(const std::string& tenant, const std::string& learner) const {
    return find(tenant, learner) != nullptr;
}

void RewardsServer::addStoreItem(Json item) {
    catalogue_.push_back(std::move(item));
}

// The new price counts from the next purchase: after a change from 2 to 3, a command still
// expecting 2000 units is refused with 409 and has to send 3000.
void RewardsServer::setPrice(const std::string& itemId, std::int64_t wholeRazur) {
    for (Json& item : catalogue_)
        if (item["id"] == itemId)
            item["price"] = wholeRazur;
}

// An empty result means the item is unknown or has no stock count, while 0 means a stocked item
// that has run out.
std::optional<std::int64_t> RewardsServer::remaining(const std::string& itemId) const {
    for (const Json& item : catalogue_)
        if (item.value("id", "") == itemId && item.contains("realStock"))
            return item["realStock"].value("remainingQuantity", std::int64_t(0));
    return std::nullopt;
}

// An item without "realStock" is left alone, so this never turns an unlimited item into a stocked
// one.
void RewardsServer::setRemaining(const std::string& itemId, std::int64_t remaining) {
    for (Json& item : catalogue_)
        if (item["id"] == itemId && item.contains("realStock"))
            item["realStock"]["remainingQuantity"] = remaining;
}

// The mark is kept by learner id alone, so it covers that id in every tenant.
void RewardsServer::requireUpgrade(const std::string& learner, bool required) {
    if (required)
        upgrade_.insert(learner);
    else
        upgrade_.erase(learner);
}

// The key is the pair of tenant and id, so a learner is not found under another tenant. The
// pointer leads into a std::map and stays valid while other learners are added.
RewardsServer::Learner* RewardsServer::find(const std::string& tenant, const std::string& learner) {
    const auto it = learners_.find({tenant, learner});
    return it == learners_.end() ? nullptr : &it->second;
}

const RewardsServer::Learner* RewardsServer::find(const std::string& tenant,
                                                  const std::string& learner) const {
    const auto it = learners_.find({tenant, learner});
    return it == learners_.end() ? nullptr : &it->second;
}

// An unknown learner gives a null document, not an empty account.
Json RewardsServer::account(const std::string& tenant, const std::string& learner) const {
    const Learner* l = find(tenant, learner);
    return l ? accountOf(*l) : Json();
}

// Each total is worked out here from the entry, so the sums cannot drift apart. A default seed
// gives 120 total XP (100 lesson, 20 arcade) and a balance of 5000.
Json RewardsServer::accountOf(const Learner& l) const {
    const bool home = isHome(l.id);
    // A home player keeps its id in the scope and has no centre. Any other learner gets "stu-" and
    // the first 12 digits of its id's digest, while "requestedStudentId" below carries the id as
    // asked.
    Json scope{{"tenantId", l.tenant},
               {"studentId", home ? l.id : "stu-" + digest(l.id).substr(0, 12)}};
    if (!home)
        scope["centreId"] = l.seed.centreId;
    Json purchases = Json::array();
    std::set<std::string> owned(l.seed.carried.begin(), l.seed.carried.end());
    for (const auto& [id, price] : l.seed.purchases) {
        purchases.push_back(Json{{"id", id}, {"priceUnits", price}});
        owned.insert(id);
    }
    // Source achievements grant their store items.
    std::vector<std::string> carried = l.seed.carried;
    // insert reports true only for an id not yet owned, so a granted item that was also bought or
    // carried is not listed a second time.
    for (const std::string& id : sourceRewards(l))
        if (owned.insert(id).second)
            carried.push_back(id);
    // Only owned items that the catalogue knows are described here. An owned id outside the
    // catalogue still appears among the carried ids or the purchases.
    Json items = Json::array();
    for (const Json& item : catalogue_)
        if (owned.count(item["id"].get<std::string>()))
            items.push_back(item);
    Json equipped = Json::object();
    for (const auto& [slot, id] : l.seed.equipped)
        equipped[slot] = id;
    // The account id is hashed from tenant and learner together, so the same learner id in two
    // tenants gives two accounts. It does not depend on the revision or the migration.
    Json account{{"status", "active"},
                 {"schemaVersion", 1},
                 {"requestedStudentId", l.id},
                 {"accountId", digest("account:" + l.tenant + ":" + l.id)},
                 {"revision", l.revision},
                 {"account",
                  {{"scope", scope},
                   {"schemeId", "razur-scheme-1"},
                   {"migrationId", migrationOf(l)},
                   {"xp",
                    {{"total", l.seed.lessonXp + l.seed.arcadeXp},
                     {"lesson", l.seed.lessonXp},
                     {"arcade", l.seed.arcadeXp}}},
                   {"earnedRazurUnits", l.seed.earnedUnits},
                   {"spentRazurUnits", l.spent},
                   {"balanceRazurUnits", l.seed.earnedUnits - l.spent},
                   {"carriedCosmeticIds", carried},
                   {"schemePurchases", purchases}}},
                 {"equipped", equipped},
                 {"storeItems", items},
                 {"capabilities",
                  {{"earn", l.seed.earn}, {"purchase", l.seed.purchase}, {"equip", l.seed.equip}}},
                 {"policy", {{"id", "reward-policy-1"}, {"fingerprint", policyFingerprint_}}},
                 {"progress", {{"dayStreak", 0}, {"achievements", l.seed.achievements}}}};
    if (!l.seed.policy)
        account.erase("policy");
    const Json discoveries = lumarokOf(l);
    if (!discoveries.is_null())
        account["lumarok"] = discoveries;
    return account;
}

// The order of the checks decides which refusal a client sees: route first, then the upgrade mark,
// then the account, then the method. "/students/l1/rewards/words/start" splits into five parts
// and, as a POST, reaches round with "words" and "start".
Reply RewardsServer::handle(const std::string& method, const std::string& path, const Json& body,
                            const std::string& tenant, const std::string& uid) {
    // "/students/<id>/..." or "/home-players-v1/<id>/..."
    std::vector<std::string> parts;
    // Starting at 1 skips the leading slash. A trailing slash adds an empty last part, so
    // "/students/l1/rewards/" has four parts and answers 404. An empty path gives no parts at all,
    // hence the emptiness test before parts[0] is read.
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        parts.push_back(
            path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (!parts.empty() && parts[0] == "players")
        return playerRequest(method, parts, body, tenant, uid);
    if (parts.size() < 3 || (parts[0] != "students" && parts[0] != "home-players-v1") ||
        (parts[2] != "rewards" && parts[2] != "lumarok" && parts[2] != "lumarok-v2"))
        return failure(404, "Not found.", "NOT_FOUND");
    const std::string& learner = parts[1];
    // This comes before the lookup, so a marked learner gets 426 even when it has no account here.
    if (upgrade_.count(learner))
        return failure(426, "This learner uses the new rewards account.",
                       "REWARDS_UPGRADE_REQUIRED");
    Learner* l = find(tenant, learner);
    if (!l)
        return failure(404, "No rewards account for this learner.", "REWARDS_ACCOUNT_MISSING");
    if (parts[2] != "rewards")
        return parts.size() == 3 && method == "POST" ? lumarokRequest(*l, parts[2], body)
                                                     : failure(404, "Not found.", "NOT_FOUND");
    if (parts.size() == 3 && method == "GET")
        return Reply{200, accountOf(*l)};
    if (parts.size() == 4 && parts[3] == "commands" && method == "POST")
        return command(*l, body);
    // Lessons must be matched before the five-part rule below, which would hand them to round,
    // where "lessons" is an unknown kind and answers 404.
    if (parts.size() >= 5 && parts[3] == "lessons" && method == "POST")
        return lessonRequest(*l, parts, body);
    if (parts.size() == 5 && method == "POST")
        return round(*l, parts[3], parts[4], body);
    return failure(404, "Not found.", "NOT_FOUND");
}

Reply RewardsServer::leaderboard(const std::string& scope, const std::string& tenant,
                                 const std::string& centre) const {
    if (scope != "centre" && scope != "tenant" && scope != "tessaly")
        return failure(400, "Unknown leaderboard scope.", "LEADERBOARD_SCOPE");
    std::vector<const Learner*> ranked;
    for (const auto& [key, l] : learners_) {
        // Home players are on no board. The centre board also compares the tenant, so an equal
        // centre id in another tenant stays out.
        if (l.id.rfind("home_", 0) == 0 || (scope != "tessaly" && l.tenant != tenant) ||
            (scope == "centre" && l.seed.centreId != centre))
            continue;
        ranked.push_back(&l);
    }
    // The stable sort keeps equal lesson XP in map order, by tenant and then id, so the board
    // comes out the same on each call.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Learner* a, const Learner* b) {
        return a->seed.lessonXp > b->seed.lessonXp;
    });
    // The cut ignores ties: a learner in 51st place is dropped even with the same XP as the 50th.
    if (ranked.size() > 50)
        ranked.resize(50);
    Json entries = Json::array();
    std::int64_t rank = 0;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const Learner& l = *ranked[i];
        // Lesson XP of 300, 200, 200, 100 gives ranks 1, 2, 2, 4.
        if (i == 0 || ranked[i - 1]->seed.lessonXp != l.seed.lessonXp)
            rank = std::int64_t(i) + 1;
        // A missing alias is filled from the position, not the rank, so tied learners still get
        // different names: the second of two learners sharing rank 2 is "Explorer 3".
        Json entry = {
            {"rank", rank},
            {"alias", l.seed.alias.empty() ? "Explorer " + std::to_string(i + 1) : l.seed.alias},
            {"totalXp", l.seed.lessonXp + l.seed.arcadeXp},
            {"earnedRazurUnits", l.seed.earnedUnits},
            {"lessonXp", l.seed.lessonXp}};
        if (scope == "centre" && !l.seed.displayName.empty())
            entry["displayName"] = l.seed.displayName;
        if (scope == "tenant" && !l.seed.branchName.empty())
            entry["branchName"] = l.seed.branchName;
        entries.push_back(std::move(entry));
    }
    Json board = {{"metric", "confirmed_lesson_xp"}, {"entries", std::move(entries)}};
    return Reply{200, std::move(board)};
}

// There are two kinds of refusal. A 4xx answer leaves nothing behind, so the same event id can be
// sent again. A reason such as "sold_out" is a settled answer with status 200: repeating that
// event id replays it even after stock returns, and a new try needs a new id.
Reply RewardsServer::command(Learner& l, const Json& body) {
    if (!body.is_object() || !body.contains("eventId") || !body["eventId"].is_string() ||
        !body.contains("itemId") || !body["itemId"].is_string())
        return failure(400, "Invalid store command.", "REWARDS_INVALID_COMMAND");
    const std::string eventId = body["eventId"];
    // Looked up before the policy and price checks, so a repeat gets its receipt even if the price
    // has changed since. The flag is set on a copy, and the account inside is the one from the
    // time of settling.
    if (const auto it = settled_.find(eventId); it != settled_.end()) {
        Json replay = it->second;
        replay["replayed"] = true;
        return Reply{200, replay};
    }
    if (body.value("policyFingerprint", "") != policyFingerprint_)
        return failure(409, "The reward policy changed.", "REWARDS_POLICY_CHANGED");
    const std::string kind = body.value("kind", "");
    const std::string itemId = body["itemId"];
    const Json* item = nullptr;
    for (const Json& i : catalogue_)
        if (i["id"] == itemId)
            item = &i;
    std::set<std::string> owned(l.seed.carried.begin(), l.seed.carried.end());
    for (const auto& [id, price] : l.seed.purchases)
        owned.insert(id);
    // What the account shows as owned: source achievements grant their items too.
    for (const std::string& id : sourceRewards(l))
        owned.insert(id);

    std::string reason;
    std::int64_t spent = 0;
    if (kind == "purchase") {
        // The catalogue holds whole Razur and the accounts hold units, 1000 to one: a price of 3
        // is 3000 units. A command without an expected price counts as -1.
        const std::int64_t price = item ? item->value("price", 0) * 1000 : 0;
        if (item && body.value("expectedPriceUnits", std::int64_t(-1)) != price)
            return failure(409, "The price changed.", "REWARDS_PRICE_CHANGED");
        // The first matching reason wins, so an owned item that is also sold out answers
        // "already_owned". A price equal to the balance is accepted and leaves 0.
        if (!item || !item->value("available", false))
            reason = "item_unavailable";
        else if (owned.count(itemId))
            reason = "already_owned";
        else if (item->contains("realStock") && (*item)["realStock"]["remainingQuantity"] == 0)
            reason = "sold_out";
        else if (l.seed.earnedUnits - l.spent < price)
            reason = "insufficient_razur";
        else {
            reason = "purchased";
            spent = price;
            // The purchase list, the spent sum and the revision change together; the balance is
            // computed from the sum and ownership from the list.
            l.seed.purchases.emplace_back(itemId, price);
            l.spent += price;
            ++l.revision;
            if (item->contains("realStock"))
                setRemaining(itemId,
                             (*item)["realStock"]["remainingQuantity"].get<std::int64_t>() - 1);
        }
    } else if (kind == "equip") {
        if (!owned.count(itemId)) {
            reason = "not_owned";
        } else {
            reason = "equipped";
            // An owned item may be absent from the catalogue. Its slot is then the id's text
            // before the first underscore, "avatar" for "avatar_x". A slot holds one item, so
            // equipping replaces the earlier one.
            const std::string slot =
                item ? item->value("kind", "avatar") : itemId.substr(0, itemId.find('_'));
            l.seed.equipped[slot] = itemId;
            ++l.revision;
        }
    } else {
        return failure(400, "Invalid store command.", "REWARDS_INVALID_COMMAND");
    }
    if (reason == "purchased" || reason == "equipped")
        ++applied_;
    // Built after the change, so the receipt's balance, XP and revision agree with the account
    // sent beside it.
    const Json account = accountOf(l);
    // The day is the machine's local date in ISO form, whose first seven characters are the year
    // and month used for "month".
    const QDate today = QDate::currentDate();
    const std::string day = today.toString(Qt::ISODate).toStdString();
    Json receipt{{"schemaVersion", 1},
                 {"eventId", eventId},
                 {"kind", kind},
                 {"source", "cosmetic"},
                 {"referenceId", itemId},
                 {"accountId", account["accountId"]},
                 {"schemeId", account["account"]["schemeId"]},
                 {"migrationId", account["account"]["migrationId"]},
                 {"policyId", account["policy"]["id"]},
                 {"policyFingerprint", policyFingerprint_},
                 {"xpAwarded", 0},
                 {"razurProposedUnits", 0},
                 {"rudovIzuzoveDaded", 0},
                 {"razurSpentUnits", spent},
                 {"balanceRazurUnits", account["account"]["balanceRazurUnits"]},
                 {"totalXp", account["account"]["xp"]["total"]},
                 {"lessonXp", account["account"]["xp"]["lesson"]},
                 {"arcadeXp", account["account"]["xp"]["arcade"]},
                 {"accountRevision", account["revision"]},
                 {"dayStreak", 0},
                 {"reason", reason},
                 {"day", day},
                 {"month", day.substr(0, 7)},
                 {"earnedAchievements", Json::array()}};
    Json answer{{"receipt", receipt}, {"replayed", false}, {"rewardAccount", account}};
    settled_[eventId] = answer;
    return Reply{200, answer};
}

} // namespace tessaly::rewards
