/*
 * Checks a reward account document and rebuilds it in a normal form that the accessors read.
 * fromJson runs a fixed series of check functions that pass their findings along in one
 * CheckedAccount, and each throws at the first fault. Only when all have passed is a new document
 * written from those findings, with lists sorted and unlisted members of the account dropped. The
 * accessors trust that form and test only for the parts that may be absent.
 */
#include "app/features/gamification/reward_account_snapshot.h"

#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/reward_errors.h"

#include <algorithm>
#include <unordered_set>

namespace tessaly::gamification {

namespace rules {

// Takes 1 to 128 ASCII characters, the first a letter or digit: "a-1" passes and "-a" does not.
// The empty test must come before s[0] is read.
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

// Uppercase hex is refused, so a digest has a single spelling and can be compared as plain text.
bool isDigest(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace rules

namespace {

using rules::kMaxCounter;

// Marked noreturn, so code after a failed test may rely on the tested condition.
[[noreturn]] void refuseAccount() {
    throw RewardFormatError(RewardAccountSnapshot::kUnverified);
}

bool isCounter(const Json& v) {
    const std::optional<std::uint64_t> n = json::asWhole<std::uint64_t>(v);
    return n && *n <= kMaxCounter;
}

// The range test comes first, so either conversion yields a value from 0 to kMaxCounter. The two
// branches cover JSON numbers held as unsigned and as signed.
std::uint64_t counter(const Json& v) {
    if (!isCounter(v))
        refuseAccount();
    return v.is_number_unsigned() ? v.get<std::uint64_t>() : std::uint64_t(v.get<std::int64_t>());
}

bool identifier(const Json& v) {
    return v.is_string() && rules::isIdentifier(v.get_ref<const std::string&>());
}

bool digest(const Json& v) {
    return v.is_string() && rules::isDigest(v.get_ref<const std::string&>());
}

// The prefix "home_" is 5 characters and the digest 64, hence 69. Testing the size first keeps
// substr(5) within the string.
bool homePlayer(const std::string& id) {
    return id.size() == 69 && id.compare(0, 5, "home_") == 0 && rules::isDigest(id.substr(5));
}

// Sorted, distinct identifiers of an array of at most `limit`; refuses anything else.
std::vector<std::string> sortedIds(const Json& array, std::size_t limit) {
    if (!array.is_array())
        refuseAccount();
    std::vector<std::string> ids;
    ids.reserve(array.size());
    for (const Json& v : array) {
        if (!identifier(v))
            refuseAccount();
        ids.push_back(v.get<std::string>());
    }
    // Identifiers are ASCII: byte order is UTF-16 order.
    std::sort(ids.begin(), ids.end());
    // Equal ids stand side by side only after sorting, which is why the duplicate search needs the
    // sort before it.
    if (ids.size() > limit || std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        refuseAccount();
    return ids;
}

// Keys of the first group are left out when null, while those of the second are written in any
// case. Other members of the item are dropped.
Json storeItemReduced(const Json& item) {
    Json out = Json::object();
    for (const char* key : {"collection", "acquisitionMode", "unlockXp", "itemType", "category",
                            "sortOrder", "artwork"}) {
        const Json& v = json::member(item, key);
        if (!v.is_null())
            out[key] = v;
    }
    for (const char* key :
         {"id", "name", "description", "kind", "price", "assetPath", "accentColor", "available"})
        out[key] = json::member(item, key);
    return out;
}

// What the checks read, kept for the normalised document.
struct CheckedAccount {
    const Json* lumarok = nullptr;
    const Json* account = nullptr;
    const Json* scope = nullptr;
    const Json* studentId = nullptr;
    const Json* centreId = nullptr;
    bool home = false;
    std::uint64_t total = 0;
    std::uint64_t lesson = 0;
    std::uint64_t arcadeXp = 0;
    std::uint64_t earned = 0;
    std::uint64_t spent = 0;
    std::uint64_t balance = 0;
    std::vector<std::string> carried;
    // Carried and purchased ids together; the store items are tested against it.
    std::unordered_set<std::string> owned;
    std::vector<std::pair<std::string, std::uint64_t>> purchases;
    bool hasFamily = false;
    std::uint64_t family = 0;
    const Json* equippedIn = nullptr;
    const Json* storeIn = nullptr;
    std::vector<std::pair<std::string, const Json*>> equipped;
    const Json* caps = nullptr;
    bool hasPolicy = false;
    bool hasProgress = false;
    std::vector<std::string> achievements;
    std::uint64_t dayStreak = 0;
};

// The kind of document and the learner it answers, before anything else.
void checkDocumentKind(const Json& doc, const std::string& learner) {
    // Each is_string test stands before its get_ref, which throws its own error on another type. A
    // schemaVersion of 1.0 passes like 1, and the normal form writes the integer.
    if (json::member(doc, "status") != "active" ||
        !json::member(doc, "schemaVersion").is_number() ||
        json::member(doc, "schemaVersion") != 1 ||
        !json::member(doc, "requestedStudentId").is_string() ||
        json::member(doc, "requestedStudentId").get_ref<const std::string&>() != learner)
        refuseAccount();
}

// The discovery state keeps its own messages.
void checkDiscovery(const Json& doc, CheckedAccount& c) {
    c.lumarok = &json::member(doc, "lumarok");
    // The parsed list is dropped here; lumarokUnlocks() parses the stored copy again when asked.
    if (!c.lumarok->is_null())
        LumarokProgress::parseUnlocks(*c.lumarok);
}

void checkScope(const Json& doc, const std::string& tenant, CheckedAccount& c) {
    c.account = &json::member(doc, "account");
    if (!c.account->is_object())
        refuseAccount();
    // Only the shape of the scope and its tenant are settled here. Its other ids wait for
    // checkHomeOrCentre and checkIdentities.
    c.scope = &json::member(*c.account, "scope");
    const Json& xp = json::member(*c.account, "xp");
    if (!c.scope->is_object() || !xp.is_object() ||
        !json::member(*c.scope, "tenantId").is_string() ||
        json::member(*c.scope, "tenantId").get_ref<const std::string&>() != tenant)
        refuseAccount();
}

// A home learner must be the account's own student and have no centre. For any other learner the
// account may name a different student id, as long as that is not a home id.
void checkHomeOrCentre(const std::string& learner, CheckedAccount& c) {
    c.home = homePlayer(learner);
    c.studentId = &json::member(*c.scope, "studentId");
    c.centreId = &json::member(*c.scope, "centreId");
    if (c.home) {
        if (!c.studentId->is_string() || c.studentId->get_ref<const std::string&>() != learner ||
            !c.centreId->is_null())
            refuseAccount();
    } else if (c.studentId->is_string() && homePlayer(c.studentId->get_ref<const std::string&>())) {
        // Without this, a learner with an ordinary id could be answered with a home player's
        // account.
        refuseAccount();
    }
}

void checkSums(CheckedAccount& c) {
    const Json& account = *c.account;
    const Json& xp = json::member(account, "xp");
    c.total = counter(json::member(xp, "total"));
    c.lesson = counter(json::member(xp, "lesson"));
    c.arcadeXp = counter(json::member(xp, "arcade"));
    c.earned = counter(json::member(account, "earnedRazurUnits"));
    c.spent = counter(json::member(account, "spentRazurUnits"));
    c.balance = counter(json::member(account, "balanceRazurUnits"));
    // Earned is compared with spent before the subtraction, because these are unsigned and would
    // wrap. Earned 500 and spent 200 need a balance of exactly 300.
    if (c.total != c.lesson + c.arcadeXp || c.earned < c.spent || c.earned - c.spent != c.balance)
        refuseAccount();
}

// Carried ids start the owned set; each purchase adds one more.
void checkCarriedAndPurchases(CheckedAccount& c) {
    const Json& purchasesIn = json::member(*c.account, "schemePurchases");
    // sortedIds has already refused duplicates among the carried ids, so the set built from them
    // loses nothing.
    c.carried = sortedIds(json::member(*c.account, "carriedCosmeticIds"), 10000);
    if (!purchasesIn.is_array())
        refuseAccount();
    c.owned = std::unordered_set<std::string>(c.carried.begin(), c.carried.end());
    if (purchasesIn.size() > 10000)
        refuseAccount();
    c.purchases.reserve(purchasesIn.size());
    std::uint64_t priceSum = 0;
    for (const Json& p : purchasesIn) {
        if (!p.is_object() || !identifier(json::member(p, "id")))
            refuseAccount();
        const std::uint64_t price = counter(json::member(p, "priceUnits"));
        const std::string id = json::member(p, "id").get<std::string>();
        // The insert fails both for an id bought twice and for a purchase of something already
        // carried.
        if (!c.owned.insert(id).second)
            refuseAccount();
        priceSum += price;
        // Tested after each addition, so the sum stays far from wrapping however many purchases
        // there are.
        if (priceSum > kMaxCounter)
            refuseAccount();
        c.purchases.emplace_back(id, price);
    }
    // Family redemptions complete the spent sum.
    c.hasFamily = c.account->contains("familyRedeemedRazurUnits");
    // A missing key counts as 0 in the sum, but hasFamily remembers the difference so that the
    // normal form does not gain a key.
    c.family = c.hasFamily ? counter((*c.account)["familyRedeemedRazurUnits"]) : 0;
    // With purchases of 100 and 50 and a family part of 50, spent must be 200.
    if (c.spent != priceSum + c.family)
        refuseAccount();
    // The ids are distinct, so the order depends on them alone and the price never decides it.
    std::sort(c.purchases.begin(), c.purchases.end());
}

// Store items: each passes its own reading and is owned.
void checkStoreItems(const Json& doc, CheckedAccount& c) {
    c.equippedIn = &json::member(doc, "equipped");
    if (!c.equippedIn->is_object())
        refuseAccount();
    c.storeIn = &json::member(doc, "storeItems");
    // Null is accepted and means no store items; any other value must be an array of at most 500.
    if (!c.storeIn->is_null() && (!c.storeIn->is_array() || c.storeIn->size() > 500))
        refuseAccount();
    if (!c.storeIn->is_array())
        return;
    std::unordered_set<std::string> storeIds;
    for (const Json& item : *c.storeIn) {
        if (!item.is_object())
            refuseAccount();
        // Must run before the id is read, since the next line takes it as a string without a test
        // of its own.
        arcade::ArcadeCosmetic::checkStoreJson(item);
        const std::string id = item["id"].get<std::string>();
        // Refuses an item listed twice or one not owned, so checkCarriedAndPurchases has to have
        // filled the set already.
        if (!storeIds.insert(id).second || !c.owned.count(id))
            refuseAccount();
    }
}

void checkEquipped(CheckedAccount& c) {
    if (c.equippedIn->size() > 20)
        refuseAccount();
    for (auto it = c.equippedIn->begin(); it != c.equippedIn->end(); ++it) {
        if (!rules::isIdentifier(it.key()) || !identifier(it.value()))
            refuseAccount();
        // Keeps a pointer to the value instead of a copy; the text is read again when the normal
        // document is built.
        c.equipped.emplace_back(it.key(), &it.value());
    }
    std::sort(c.equipped.begin(), c.equipped.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

void checkCapabilities(const Json& doc, CheckedAccount& c) {
    c.caps = &json::member(doc, "capabilities");
    if (!c.caps->is_object())
        refuseAccount();
    // All three must be present as booleans, because canEarn, canPurchase and canEquip read them
    // without a fallback.
    for (const char* key : {"earn", "purchase", "equip"})
        if (!json::member(*c.caps, key).is_boolean())
            refuseAccount();
}

// Policy and progress are checked only when their keys are there.
void checkPolicy(const Json& doc, CheckedAccount& c) {
    // Unlike lumarok and storeItems, a policy key holding null counts as present and is refused by
    // the object test.
    c.hasPolicy = doc.contains("policy");
    if (!c.hasPolicy)
        return;
    const Json& policy = doc["policy"];
    if (!policy.is_object() || !identifier(json::member(policy, "id")) ||
        !digest(json::member(policy, "fingerprint")))
        refuseAccount();
}

void checkProgress(const Json& doc, CheckedAccount& c) {
    // As with the policy, null is refused. Once the key is there, both the achievements and the
    // streak are required.
    c.hasProgress = doc.contains("progress");
    if (!c.hasProgress)
        return;
    const Json& progress = doc["progress"];
    if (!progress.is_object())
        refuseAccount();
    c.achievements = sortedIds(json::member(progress, "achievements"), 10000);
    c.dayStreak = counter(json::member(progress, "dayStreak"));
}

// Settles the identifiers that earlier checks only compared or passed over. The centre is tested
// just for learners who are not home players, as a home player's was required to be null. The
// normal form copies these members by key and depends on this having run.
void checkIdentities(const Json& doc, const CheckedAccount& c) {
    if (!digest(json::member(doc, "accountId")) || !isCounter(json::member(doc, "revision")) ||
        !identifier(json::member(*c.scope, "tenantId")) || (!c.home && !identifier(*c.centreId)) ||
        !identifier(*c.studentId) || !identifier(json::member(*c.account, "schemeId")) ||
        !digest(json::member(*c.account, "migrationId")))
        refuseAccount();
}

// Writes members one by one instead of copying the account, so only what was checked gets through.
// Ids and purchases come out sorted: carried ids "b", "a" and "a", "b" give the same result.
Json normalisedAccount(const CheckedAccount& c) {
    const Json& scope = *c.scope;
    const Json& account = *c.account;
    Json acc = Json::object();
    acc["scope"] = Json::object();
    acc["scope"]["tenantId"] = scope["tenantId"];
    // Json() is null, so a home player's centre stays an explicit null.
    acc["scope"]["centreId"] = c.home ? Json() : *c.centreId;
    acc["scope"]["studentId"] = *c.studentId;
    acc["schemeId"] = account["schemeId"];
    acc["migrationId"] = account["migrationId"];
    acc["xp"] = Json::object();
    acc["xp"]["total"] = c.total;
    acc["xp"]["lesson"] = c.lesson;
    acc["xp"]["arcade"] = c.arcadeXp;
    acc["earnedRazurUnits"] = c.earned;
    acc["spentRazurUnits"] = c.spent;
    if (c.hasFamily)
        acc["familyRedeemedRazurUnits"] = c.family;
    acc["balanceRazurUnits"] = c.balance;
    Json carriedOut = Json::array();
    for (const std::string& id : c.carried)
        carriedOut.push_back(id);
    acc["carriedCosmeticIds"] = std::move(carriedOut);
    Json purchasesOut = Json::array();
    for (const auto& [id, price] : c.purchases) {
        Json p = Json::object();
        p["id"] = id;
        p["priceUnits"] = price;
        purchasesOut.push_back(std::move(p));
    }
    acc["schemePurchases"] = std::move(purchasesOut);
    return acc;
}

Json normalisedDocument(const Json& doc, const std::string& learner, const CheckedAccount& c) {
    Json out = Json::object();
    out["status"] = "active";
    out["schemaVersion"] = 1;
    out["requestedStudentId"] = learner;
    out["accountId"] = doc["accountId"];
    out["revision"] = doc["revision"];
    out["account"] = normalisedAccount(c);
    Json equippedOut = Json::object();
    for (const auto& [slot, value] : c.equipped)
        equippedOut[slot] = *value;
    out["equipped"] = std::move(equippedOut);
    // The discovery state is kept whole, not reduced like the other parts.
    if (!c.lumarok->is_null())
        out["lumarok"] = *c.lumarok;
    // A null or empty list leaves the key out, so storeItems(), which tests for the key, returns
    // an empty list in both cases. Items keep the order they came in.
    if (c.storeIn->is_array() && !c.storeIn->empty()) {
        Json items = Json::array();
        for (const Json& item : *c.storeIn)
            items.push_back(storeItemReduced(item));
        out["storeItems"] = std::move(items);
    }
    out["capabilities"] = Json::object();
    for (const char* key : {"earn", "purchase", "equip"})
        out["capabilities"][key] = (*c.caps)[key];
    if (c.hasPolicy) {
        out["policy"] = Json::object();
        // Only these two members of the policy are kept.
        out["policy"]["id"] = doc["policy"]["id"];
        out["policy"]["fingerprint"] = doc["policy"]["fingerprint"];
    }
    if (c.hasProgress) {
        out["progress"] = Json::object();
        out["progress"]["dayStreak"] = c.dayStreak;
        Json list = Json::array();
        for (const std::string& code : c.achievements)
            list.push_back(code);
        out["progress"]["achievements"] = std::move(list);
    }
    return out;
}

} // namespace

bool isHomeRewardPlayer(const QString& id) {
    return homePlayer(id.toStdString());
}

// The checks run in this order so that a document wrong in several places is
// always refused for the same reason.
RewardAccountSnapshot RewardAccountSnapshot::fromJson(const Json& doc, const QString& learnerId,
                                                      const QString& tenantId) {
    // Tested before the checks, which look members up by key.
    if (!doc.is_object())
        refuseAccount();
    const std::string learner = learnerId.toStdString();
    // The order also carries data. checkScope sets the account and scope used from there on,
    // checkSums the spent total that the purchases must match, and checkHomeOrCentre the home flag
    // that checkIdentities reads. Moving a check ahead of its source would follow a null pointer
    // or compare with a zero.
    CheckedAccount c;
    checkDocumentKind(doc, learner);
    checkDiscovery(doc, c);
    checkScope(doc, tenantId.toStdString(), c);
    checkHomeOrCentre(learner, c);
    checkSums(c);
    checkCarriedAndPurchases(c);
    checkStoreItems(doc, c);
    checkEquipped(c);
    checkCapabilities(doc, c);
    checkPolicy(doc, c);
    checkProgress(doc, c);
    checkIdentities(doc, c);
    return RewardAccountSnapshot(std::make_shared<const Json>(normalisedDocument(doc, learner, c)));
}

namespace {
// The counters written by normalisedAccount are unsigned, while the revision is copied as it came
// and may be held as signed. Both fit a qint64 because they were capped at kMaxCounter.
qint64 snapshotInteger(const Json& v) {
    return v.is_number_unsigned() ? qint64(v.get<std::uint64_t>()) : v.get<qint64>();
}
} // namespace

QString RewardAccountSnapshot::accountId() const {
    return json::toQString((*document_)["accountId"]);
}
qint64 RewardAccountSnapshot::revision() const {
    return snapshotInteger((*document_)["revision"]);
}
// The id that was asked for; canonicalStudentId() gives the one in the account's scope, which can
// differ for a learner who is not a home player.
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
    return snapshotInteger((*document_)["account"]["xp"]["total"]);
}
qint64 RewardAccountSnapshot::lessonXp() const {
    return snapshotInteger((*document_)["account"]["xp"]["lesson"]);
}
qint64 RewardAccountSnapshot::arcadeXp() const {
    return snapshotInteger((*document_)["account"]["xp"]["arcade"]);
}
qint64 RewardAccountSnapshot::earnedRazurUnits() const {
    return snapshotInteger((*document_)["account"]["earnedRazurUnits"]);
}
qint64 RewardAccountSnapshot::spentRazurUnits() const {
    return snapshotInteger((*document_)["account"]["spentRazurUnits"]);
}
qint64 RewardAccountSnapshot::balanceRazurUnits() const {
    return snapshotInteger((*document_)["account"]["balanceRazurUnits"]);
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
// No policy is a normal state and gives nullopt. When the key exists, checkPolicy has made sure of
// both its id and its fingerprint.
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
// A document without progress gives 0, the same as a streak of 0.
qint64 RewardAccountSnapshot::dayStreak() const {
    if (!document_->contains("progress"))
        return 0;
    return snapshotInteger((*document_)["progress"]["dayStreak"]);
}
QSet<QString> RewardAccountSnapshot::achievements() const {
    QSet<QString> codes;
    if (document_->contains("progress"))
        for (const Json& code : (*document_)["progress"]["achievements"])
            codes.insert(json::toQString(code));
    return codes;
}
// Parses the stored state on each call, so a caller that needs the list repeatedly should keep it.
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
// Joins the carried ids with the purchased ones. The two never overlap, so 3 carried and 2
// purchased give 5. The set is built anew on each call.
QSet<QString> RewardAccountSnapshot::ownedCosmeticIds() const {
    QSet<QString> ids;
    const Json& acc = (*document_)["account"];
    for (const Json& id : acc["carriedCosmeticIds"])
        ids.insert(json::toQString(id));
    for (const Json& p : acc["schemePurchases"])
        ids.insert(json::toQString(p["id"]));
    return ids;
}
// Builds the cosmetics anew on each call from the reduced items, so fromStoreJson sees only the
// keys that storeItemReduced keeps.
QList<arcade::ArcadeCosmetic> RewardAccountSnapshot::storeItems() const {
    QList<arcade::ArcadeCosmetic> items;
    if (document_->contains("storeItems"))
        for (const Json& item : (*document_)["storeItems"])
            items.append(arcade::ArcadeCosmetic::fromStoreJson(item));
    return items;
}

} // namespace tessaly::gamification
