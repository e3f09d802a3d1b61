/*
 * Reads discovery rules and unlocks from JSON, merges and orders them, and builds the keys and
 * values kept for them in the preferences. Bad content is handled in two ways: parseUnlocks and
 * readCatalogue throw, while resolveRules returns its fallback. Merging goes through OrderedRules
 * in both resolveRules and journey(), where the copy set last wins, so the order of their loops
 * decides which version of a rule survives. LumarokProgress stores nothing itself; the
 * lumarok_state helpers work on the preferences they are handed.
 */
#include "app/features/gamification/lumarok/lumarok_progress.h"

#include "app/core/preferences.h"
#include "app/features/gamification/reward_errors.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>

namespace tessaly::gamification {

// This and the next two functions read their member without testing for it, so they depend on a
// LumarokRule holding it with the right type.
qint64 lumarokXp(const LumarokRule& rule) {
    return rule.json()["xp"].get<qint64>();
}

QString lumarokType(const LumarokRule& rule) {
    return json::toQString(rule.json()["rewardType"]);
}

bool lumarokCelebrate(const LumarokRule& rule) {
    return rule.json()["celebrate"].get<bool>();
}

namespace {

// Rules equal in both XP and order compare as false either way, as sorting requires; the stable
// sorts below then keep them in their incoming order.
bool byXpThenOrder(const LumarokRule& a, const LumarokRule& b) {
    const qint64 xa = lumarokXp(a);
    const qint64 xb = lumarokXp(b);
    return xa != xb ? xa < xb : a.order() < b.order();
}

// An ordered map from id to rule: a known id keeps its place, a new one goes last.
class OrderedRules {
public:
    // Positions in index_ stay valid because rules are never removed. Setting A, B and then a new
    // A gives the new A, B.
    void set(const LumarokRule& rule) {
        const QString id = rule.id();
        const auto it = index_.constFind(id);
        if (it != index_.constEnd()) {
            rules_[*it] = rule;
            return;
        }
        // Must come before the append, while the size still equals the new rule's position.
        index_.insert(id, int(rules_.size()));
        rules_.append(rule);
    }
    QList<LumarokRule> rules() const { return rules_; }

private:
    QList<LumarokRule> rules_;
    QHash<QString, int> index_;
};

} // namespace

QList<LumarokUnlock> LumarokProgress::parseUnlocks(const Json& value) {
    QList<LumarokUnlock> unlocks;
    // Null means no unlocks yet and is no error, unlike any other value that is not an object.
    if (value.is_null())
        return unlocks;
    // Each test guards the reads after it, so the order matters. The version is compared as a
    // double, which accepts 1 and 1.0 but not 1.5; read as an integer, 1.5 would be cut to 1. 500
    // unlocks pass, 501 fail.
    if (!value.is_object() || !value.contains("schemaVersion") ||
        !value["schemaVersion"].is_number() || value["schemaVersion"].get<double>() != 1 ||
        !value.contains("unlocks") || !value["unlocks"].is_array() || value["unlocks"].size() > 500)
        throw RewardFormatError(kInvalidState);
    QSet<QString> ids;
    for (const Json& entry : value["unlocks"]) {
        if (!entry.is_object() || !entry.contains("seen") || !entry["seen"].is_boolean() ||
            !entry.contains("rule") || !entry["rule"].is_object())
            throw RewardFormatError(kInvalidEntry);
        LumarokRule rule = LumarokRule::fromJson(entry["rule"]);
        if (ids.contains(rule.id()))
            throw RewardFormatError(kDuplicate);
        // The id has to be taken before the rule is moved into the list on the next line.
        ids.insert(rule.id());
        unlocks.append(LumarokUnlock{std::move(rule), entry["seen"].get<bool>()});
    }
    return unlocks;
}

QList<LumarokRule> LumarokProgress::readCatalogue(const QByteArray& text) {
    const std::optional<Json> decoded = json::parse(text);
    if (!decoded || !decoded->is_object() || !decoded->contains("rules") ||
        !(*decoded)["rules"].is_array())
        throw RewardFormatError(LumarokRule::kInvalid);
    QList<LumarokRule> rules;
    for (const Json& entry : (*decoded)["rules"])
        rules.append(LumarokRule::fromJson(entry));
    return rules;
}

// Nothing is awaited here, so the file is read on the calling thread before the caller gets its
// task back.
QCoro::Task<QList<LumarokRule>> LumarokProgress::bundledRules() {
    QFile file(QDir(utils::AssetManifestCache::bundleFolder()).filePath(kCatalogueAsset));
    if (!file.open(QIODevice::ReadOnly))
        throw RewardFormatError(QStringLiteral("The built-in discovery catalogue is missing."));
    QList<LumarokRule> rules = readCatalogue(file.readAll());
    co_return rules;
}

QList<LumarokRule> LumarokProgress::resolveRules(const Json& candidate,
                                                 const QList<LumarokRule>& fallback) {
    if (!candidate.is_array() || candidate.size() > std::size_t(kMaxRules))
        return fallback;
    // The candidate is gathered completely before merging, so a fault in its last entry cannot
    // leave half of it applied.
    QList<LumarokRule> offered;
    QSet<QString> ids;
    try {
        for (const Json& entry : candidate) {
            if (!entry.is_object())
                return fallback;
            LumarokRule rule = LumarokRule::fromJson(entry);
            if (ids.contains(rule.id()))
                return fallback;
            ids.insert(rule.id());
            offered.append(std::move(rule));
        }
    } catch (const RewardFormatError&) {
        return fallback;
    }
    // Fallback rules go in first to fix the places: A, B with a candidate of B2, C gives A, B2, C.
    // An empty candidate array is valid and adds nothing.
    OrderedRules merged;
    for (const LumarokRule& rule : fallback)
        merged.set(rule);
    for (const LumarokRule& rule : offered)
        merged.set(rule);
    return merged.rules();
}

// The array has the shape resolveRules takes as its candidate, though a list longer than kMaxRules
// would be turned down there.
Json LumarokProgress::encodeRules(const QList<LumarokRule>& rules) {
    Json out = Json::array();
    for (const LumarokRule& rule : rules)
        out.push_back(rule.json());
    return out;
}

QSet<QString> LumarokProgress::unlockedIds() const {
    QSet<QString> ids;
    for (const LumarokUnlock& unlock : unlocks_)
        ids.insert(unlock.rule.id());
    return ids;
}

QList<LumarokRule> LumarokProgress::journey() const {
    OrderedRules map;
    for (const LumarokRule& rule : rules_)
        if (rule.active())
            map.set(rule);
    // Runs second so that an unlock's own copy replaces the catalogue's. An unlocked rule
    // therefore stays in the journey even when the catalogue has made it inactive or dropped it.
    for (const LumarokUnlock& unlock : unlocks_)
        map.set(unlock.rule);
    QList<LumarokRule> rules = map.rules();
    std::stable_sort(rules.begin(), rules.end(), byXpThenOrder);
    return rules;
}

QList<QList<LumarokRule>> LumarokProgress::pending(const QSet<QString>& seen) const {
    QList<LumarokRule> waiting;
    // Either mark is enough to hold a rule back: the flag in the unlock document or the id in the
    // device's set.
    for (const LumarokUnlock& unlock : unlocks_)
        if (!unlock.seen && lumarokCelebrate(unlock.rule) && !seen.contains(unlock.rule.id()))
            waiting.append(unlock.rule);
    std::stable_sort(waiting.begin(), waiting.end(), byXpThenOrder);
    QList<QList<LumarokRule>> groups;
    for (const LumarokRule& rule : waiting) {
        // Compares with the last group only, which works because the list is already sorted by XP:
        // 50, 50, 120 gives two groups, of two rules and one. A new group gets its first rule at
        // once, so first() never meets an empty list.
        if (groups.isEmpty() || lumarokXp(groups.last().first()) != lumarokXp(rule))
            groups.append(QList<LumarokRule>{});
        groups.last().append(rule);
    }
    return groups;
}

namespace lumarok_state {

// Any change to a prefix or to the order of the parts leaves values stored under the earlier key
// unread.
QString rulesKey(const QString& scopeKey, const QString& playerId) {
    return QStringLiteral("lumarok_rules_v2:") + scopeKey + QLatin1Char(':') + playerId;
}

QString seenKey(const QString& scopeKey, const QString& accountId) {
    return QStringLiteral("lumarok_seen_v1:") + scopeKey + QLatin1Char(':') + accountId;
}

QString sourceKey(const QString& scopeKey, const QString& playerId, const QString& accountId,
                  const QString& migrationId) {
    return QStringLiteral("lumarok_source_v2:") + scopeKey + QLatin1Char(':') + playerId +
           QLatin1Char(':') + accountId + QLatin1Char(':') + migrationId;
}

// Takes a finished key from sourceKey(), not the separate ids.
QString sourceSeenKey(const QString& sourceKey) {
    return sourceKey + QStringLiteral(":seen");
}

// Missing text, broken text and a stored null look the same to the caller. parseUnlocks reads that
// null as no unlocks, and resolveRules answers it with the fallback.
Json readJson(const Preferences& preferences, const QString& key) {
    const std::optional<QString> text = preferences.getString(key);
    if (!text)
        return nullptr;
    const std::optional<Json> decoded = json::parse(text->toUtf8());
    return decoded ? *decoded : Json();
}

QSet<QString> readIds(const Preferences& preferences, const QString& key) {
    const std::optional<QStringList> list = preferences.getStringList(key);
    return list ? QSet<QString>(list->begin(), list->end()) : QSet<QString>{};
}

// Writes exactly the ids given and does not merge them with the stored list, so adding one means
// passing the earlier ids too. The preferences are held by reference and must outlive the task.
QCoro::Task<bool> writeIds(Preferences& preferences, QString key, QSet<QString> ids) {
    QStringList list(ids.begin(), ids.end());
    // A QSet has no fixed order and may differ between runs; sorting gives the same set the same
    // stored list.
    list.sort();
    auto write = preferences.setStringList(std::move(key), std::move(list));
    const bool stored = co_await std::move(write);
    co_return stored;
}

} // namespace lumarok_state

} // namespace tessaly::gamification
