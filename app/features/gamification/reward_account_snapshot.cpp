#include "app/features/gamification/reward_account_snapshot.h"

#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/reward_errors.h"

#include <algorithm>
#include <unordered_set>

namespace tessaly::gamification {

namespace rules {

bool isIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 128)
        return false;
    const auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (!alnum(s[0]))
        return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [&](char c) { return alnum(c) || c == '_' || c == '-'; });
}

bool isDigest(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace rules

namespace {

using rules::kMaxCounter;

[[noreturn]] void refuse() {
    throw RewardFormatError(RewardAccountSnapshot::kUnverified);
}

const Json& member(const Json& object, const char* key) {
    static const Json none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

bool isCounter(const Json& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= kMaxCounter;
    if (v.is_number_integer())
        return v.get<std::int64_t>() >= 0 && std::uint64_t(v.get<std::int64_t>()) <= kMaxCounter;
    return false;
}

std::uint64_t counter(const Json& v) {
    if (!isCounter(v))
        refuse();
    return v.is_number_unsigned() ? v.get<std::uint64_t>() : std::uint64_t(v.get<std::int64_t>());
}

bool identifier(const Json& v) {
    return v.is_string() && rules::isIdentifier(v.get_ref<const std::string&>());
}

bool digest(const Json& v) {
    return v.is_string() && rules::isDigest(v.get_ref<const std::string&>());
}

bool homePlayer(const std::string& id) {
    return id.size() == 69 && id.compare(0, 5, "home_") == 0 && rules::isDigest(id.substr(5));
}

// Sorted, distinct identifiers of an array of at most `limit`; refuses anything else.
std::vector<std::string> sortedIds(const Json& array, std::size_t limit) {
    if (!array.is_array())
        refuse();
    std::vector<std::string> ids;
    ids.reserve(array.size());
    for (const Json& v : array) {
        if (!identifier(v))
            refuse();
        ids.push_back(v.get<std::string>());
    }
    // Identifiers are ASCII: byte order is UTF-16 order.
    std::sort(ids.begin(), ids.end());
    if (ids.size() > limit || std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        refuse();
    return ids;
}

Json storeItemReduced(const Json& item) {
    Json out = Json::object();
    for (const char* key : {"collection", "acquisitionMode", "unlockXp", "itemType", "category",
                            "sortOrder", "artwork"}) {
        const Json& v = member(item, key);
        if (!v.is_null())
            out[key] = v;
    }
    for (const char* key :
         {"id", "name", "description", "kind", "price", "assetPath", "accentColor", "available"})
        out[key] = member(item, key);
    return out;
}

} // namespace

bool isHomeRewardPlayer(const QString& id) {
    return homePlayer(id.toStdString());
}

RewardAccountSnapshot RewardAccountSnapshot::fromJson(const Json& doc, const QString& learnerId,
                                                      const QString& tenantId) {
    if (!doc.is_object())
        refuse();
    const std::string learner = learnerId.toStdString();
    const std::string tenant = tenantId.toStdString();
    // 1. The kind of document and the learner it answers, before anything else.
    if (member(doc, "status") != "active" || !member(doc, "schemaVersion").is_number() ||
        member(doc, "schemaVersion") != 1 || !member(doc, "requestedStudentId").is_string() ||
        member(doc, "requestedStudentId").get_ref<const std::string&>() != learner)
        refuse();
    // 2. The discovery state keeps its own messages.
    const Json& lumarok = member(doc, "lumarok");
    if (!lumarok.is_null())
        LumarokProgress::parseUnlocks(lumarok);
    // 3. Scope.
    const Json& account = member(doc, "account");
    if (!account.is_object())
        refuse();
    const Json& scope = member(account, "scope");
    const Json& xp = member(account, "xp");
    if (!scope.is_object() || !xp.is_object() || !member(scope, "tenantId").is_string() ||
        member(scope, "tenantId").get_ref<const std::string&>() != tenant)
        refuse();
    // 4. Home players and centre learners.
    const bool home = homePlayer(learner);
    const Json& studentId = member(scope, "studentId");
    const Json& centreId = member(scope, "centreId");
    if (home) {
        if (!studentId.is_string() || studentId.get_ref<const std::string&>() != learner ||
            !centreId.is_null())
            refuse();
    } else if (studentId.is_string() && homePlayer(studentId.get_ref<const std::string&>())) {
        refuse();
    }
    // 5. Sums.
    const std::uint64_t total = counter(member(xp, "total"));
    const std::uint64_t lesson = counter(member(xp, "lesson"));
    const std::uint64_t arcadeXp = counter(member(xp, "arcade"));
    const std::uint64_t earned = counter(member(account, "earnedRazurUnits"));
    const std::uint64_t spent = counter(member(account, "spentRazurUnits"));
    const std::uint64_t balance = counter(member(account, "balanceRazurUnits"));
    if (total != lesson + arcadeXp || earned < spent || earned - spent != balance)
        refuse();
    // 6. Carried ids start the owned set.
    const Json& purchasesIn = member(account, "schemePurchases");
    const std::vector<std::string> carried =
        sortedIds(member(account, "carriedCosmeticIds"), 10000);
    if (!purchasesIn.is_array())
        refuse();
    std::unordered_set<std::string> owned(carried.begin(), carried.end());
    // 7. Purchases.
    if (purchasesIn.size() > 10000)
        refuse();
    std::vector<std::pair<std::string, std::uint64_t>> purchases;
    purchases.reserve(purchasesIn.size());
    std::uint64_t priceSum = 0;
    for (const Json& p : purchasesIn) {
        if (!p.is_object() || !identifier(member(p, "id")))
            refuse();
        const std::uint64_t price = counter(member(p, "priceUnits"));
        const std::string id = member(p, "id").get<std::string>();
        if (!owned.insert(id).second)
            refuse();
        priceSum += price;
        if (priceSum > kMaxCounter)
            refuse();
        purchases.emplace_back(id, price);
    }
    // 8. Family redemptions complete the spent sum.
    const bool hasFamily = account.contains("familyRedeemedRazurUnits");
    const std::uint64_t family = hasFamily ? counter(account["familyRedeemedRazurUnits"]) : 0;
    if (spent != priceSum + family)
        refuse();
    std::sort(purchases.begin(), purchases.end());
    // 9. Store items: each passes its own reading and is owned.
    const Json& equippedIn = member(doc, "equipped");
    if (!equippedIn.is_object())
        refuse();
    const Json& storeIn = member(doc, "storeItems");
    if (!storeIn.is_null() && (!storeIn.is_array() || storeIn.size() > 500))
        refuse();
    std::unordered_set<std::string> storeIds;
    if (storeIn.is_array()) {
        for (const Json& item : storeIn) {
            if (!item.is_object())
                refuse();
            arcade::ArcadeCosmetic::checkStoreJson(item);
            const std::string id = item["id"].get<std::string>();
            if (!storeIds.insert(id).second || !owned.count(id))
                refuse();
        }
    }
    // 10. Equipped looks.
    if (equippedIn.size() > 20)
        refuse();
    std::vector<std::pair<std::string, const Json*>> equipped;
    for (auto it = equippedIn.begin(); it != equippedIn.end(); ++it) {
        if (!rules::isIdentifier(it.key()) || !identifier(it.value()))
            refuse();
        equipped.emplace_back(it.key(), &it.value());
    }
    std::sort(equipped.begin(), equipped.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // 11. Capabilities.
    const Json& caps = member(doc, "capabilities");
    if (!caps.is_object())
        refuse();
    for (const char* key : {"earn", "purchase", "equip"})
        if (!member(caps, key).is_boolean())
            refuse();
    // 12. Policy, when the key is there.
    const bool hasPolicy = doc.contains("policy");
    if (hasPolicy) {
        const Json& policy = doc["policy"];
        if (!policy.is_object() || !identifier(member(policy, "id")) ||
            !digest(member(policy, "fingerprint")))
            refuse();
    }
    // 13. Progress, when the key is there.
    const bool hasProgress = doc.contains("progress");
    std::vector<std::string> achievements;
    std::uint64_t dayStreak = 0;
    if (hasProgress) {
        const Json& progress = doc["progress"];
        if (!progress.is_object())
            refuse();
        achievements = sortedIds(member(progress, "achievements"), 10000);
        dayStreak = counter(member(progress, "dayStreak"));
    }
    // 14. Identities.
    if (!digest(member(doc, "accountId")) || !isCounter(member(doc, "revision")) ||
        !identifier(member(scope, "tenantId")) || (!home && !identifier(centreId)) ||
        !identifier(studentId) || !identifier(member(account, "schemeId")) ||
        !digest(member(account, "migrationId")))
        refuse();

    // 15. The normalised document.
    Json out = Json::object();
    out["status"] = "active";
    out["schemaVersion"] = 1;
    out["requestedStudentId"] = learner;
    out["accountId"] = doc["accountId"];
    out["revision"] = doc["revision"];
    Json acc = Json::object();
    acc["scope"] = Json::object();
    acc["scope"]["tenantId"] = scope["tenantId"];
    acc["scope"]["centreId"] = home ? Json() : centreId;
    acc["scope"]["studentId"] = studentId;
    acc["schemeId"] = account["schemeId"];
    acc["migrationId"] = account["migrationId"];
    acc["xp"] = Json::object();
    acc["xp"]["total"] = total;
    acc["xp"]["lesson"] = lesson;
    acc["xp"]["arcade"] = arcadeXp;
    acc["earnedRazurUnits"] = earned;
    acc["spentRazurUnits"] = spent;
    if (hasFamily)
        acc["familyRedeemedRazurUnits"] = family;
    acc["balanceRazurUnits"] = balance;
    Json carriedOut = Json::array();
    for (const std::string& id : carried)
        carriedOut.push_back(id);
    acc["carriedCosmeticIds"] = std::move(carriedOut);
    Json purchasesOut = Json::array();
    for (const auto& [id, price] : purchases) {
        Json p = Json::object();
        p["id"] = id;
        p["priceUnits"] = price;
        purchasesOut.push_back(std::move(p));
    }
    acc["schemePurchases"] = std::move(purchasesOut);
    out["account"] = std::move(acc);
    Json equippedOut = Json::object();
    for (const auto& [slot, value] : equipped)
        equippedOut[slot] = *value;
    out["equipped"] = std::move(equippedOut);
    if (!lumarok.is_null())
        out["lumarok"] = lumarok;
    if (storeIn.is_array() && !storeIn.empty()) {
        Json items = Json::array();
        for (const Json& item : storeIn)
            items.push_back(storeItemReduced(item));
        out["storeItems"] = std::move(items);
    }
    out["capabilities"] = Json::object();
    for (const char* key : {"earn", "purchase", "equip"})
        out["capabilities"][key] = caps[key];
    if (hasPolicy) {
        out["policy"] = Json::object();
        out["policy"]["id"] = doc["policy"]["id"];
        out["policy"]["fingerprint"] = doc["policy"]["fingerprint"];
    }
    if (hasProgress) {
        out["progress"] = Json::object();
        out["progress"]["dayStreak"] = dayStreak;
        Json list = Json::array();
        for (const std::string& code : achievements)
            list.push_back(code);
        out["progress"]["achievements"] = std::move(list);
    }
    return RewardAccountSnapshot(std::make_shared<const Json>(std::move(out)));
}

namespace {
qint64 integerAt(const Json& v) {
    return v.is_number_unsigned() ? qint64(v.get<std::uint64_t>()) : v.get<qint64>();
}
} // namespace

QString RewardAccountSnapshot::accountId() const {
    return json::toQString((*document_)["accountId"]);
}
qint64 RewardAccountSnapshot::revision() const {
    return integerAt((*document_)["revision"]);
}
QString RewardAccountSnapshot::requestedStudentId() const {
    return json::toQString((*document_)["requestedStudentId"]);
}
QString RewardAccountSnapshot::tenantId() const {
    return json::toQString((*document_)["account"]["scope"]["tenantId"]);
}
QString RewardAccountSnapshot::canonicalStudentId() const {
    return json::toQString((*document_)["account"]["scope"]["studentId"]);
}
QString RewardAccountSnapshot::schemeId() const {
    return json::toQString((*document_)["account"]["schemeId"]);
}
QString RewardAccountSnapshot::migrationId() const {
    return json::toQString((*document_)["account"]["migrationId"]);
}
qint64 RewardAccountSnapshot::totalXp() const {
    return integerAt((*document_)["account"]["xp"]["total"]);
}
qint64 RewardAccountSnapshot::lessonXp() const {
    return integerAt((*document_)["account"]["xp"]["lesson"]);
}
qint64 RewardAccountSnapshot::arcadeXp() const {
    return integerAt((*document_)["account"]["xp"]["arcade"]);
}
qint64 RewardAccountSnapshot::earnedRazurUnits() const {
    return integerAt((*document_)["account"]["earnedRazurUnits"]);
}
qint64 RewardAccountSnapshot::spentRazurUnits() const {
    return integerAt((*document_)["account"]["spentRazurUnits"]);
}
qint64 RewardAccountSnapshot::balanceRazurUnits() const {
    return integerAt((*document_)["account"]["balanceRazurUnits"]);
}
bool RewardAccountSnapshot::canEarn() const {
    return (*document_)["capabilities"]["earn"].get<bool>();
}
bool RewardAccountSnapshot::canPurchase() const {
    return (*document_)["capabilities"]["purchase"].get<bool>();
}
bool RewardAccountSnapshot::canEquip() const {
    return (*document_)["capabilities"]["equip"].get<bool>();
}
std::optional<QString> RewardAccountSnapshot::policyId() const {
    if (!document_->contains("policy"))
        return std::nullopt;
    return json::toQString((*document_)["policy"]["id"]);
}
std::optional<QString> RewardAccountSnapshot::policyFingerprint() const {
    if (!document_->contains("policy"))
        return std::nullopt;
    return json::toQString((*document_)["policy"]["fingerprint"]);
}
bool RewardAccountSnapshot::hasPolicy() const {
    return policyId() && policyFingerprint();
}
qint64 RewardAccountSnapshot::dayStreak() const {
    if (!document_->contains("progress"))
        return 0;
    return integerAt((*document_)["progress"]["dayStreak"]);
}
QSet<QString> RewardAccountSnapshot::achievements() const {
    QSet<QString> codes;
    if (document_->contains("progress"))
        for (const Json& code : (*document_)["progress"]["achievements"])
            codes.insert(json::toQString(code));
    return codes;
}
QList<LumarokUnlock> RewardAccountSnapshot::lumarokUnlocks() const {
    if (!document_->contains("lumarok"))
        return {};
    return LumarokProgress::parseUnlocks((*document_)["lumarok"]);
}
QMap<QString, QString> RewardAccountSnapshot::equipped() const {
    QMap<QString, QString> out;
    const Json& e = (*document_)["equipped"];
    for (auto it = e.begin(); it != e.end(); ++it)
        out.insert(json::toQString(it.key()), json::toQString(it.value()));
    return out;
}
QSet<QString> RewardAccountSnapshot::ownedCosmeticIds() const {
    QSet<QString> ids;
    const Json& acc = (*document_)["account"];
    for (const Json& id : acc["carriedCosmeticIds"])
        ids.insert(json::toQString(id));
    for (const Json& p : acc["schemePurchases"])
        ids.insert(json::toQString(p["id"]));
    return ids;
}
QList<arcade::ArcadeCosmetic> RewardAccountSnapshot::storeItems() const {
    QList<arcade::ArcadeCosmetic> items;
    if (document_->contains("storeItems"))
        for (const Json& item : (*document_)["storeItems"])
            items.append(arcade::ArcadeCosmetic::fromStoreJson(item));
    return items;
}

} // namespace tessaly::gamification
