/*
 * Checks the store's answer and merges its looks with the built-in ones into a single list. The
 * answer is accepted or refused as a whole: one bad item or rule throws. Rules are checked while a
 * StoreCatalogue is being built, which lets the merge read their fields without testing types
 * again. Both public merge functions end in the same helper and differ only in whether rules are
 * passed.
 */
#include "app/features/gamification/arcade/store_catalogue.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue_answer.h"

#include <QHash>
#include <QSet>

namespace tessaly::arcade {
namespace {

constexpr int kMaxRules = 100;
constexpr std::size_t kMaxStoreItems = 500;
constexpr std::int64_t kMaxRuleXp = 100'000'000;

// Both ends of the range pass; a value that is not a whole number fails.
bool ruleXp(const Json& v) {
    const std::optional<std::int64_t> x = json::asWhole<std::int64_t>(v);
    return x && *x >= 0 && *x <= kMaxRuleXp;
}

// Further members are ignored and empty texts pass. ruleFor and mergeWithRules depend on this
// check, as they read these fields directly.
bool validRule(const Json& r) {
    return r.is_object() && json::member(r, "rewardId").is_string() &&
           json::member(r, "active").is_boolean() && ruleXp(json::member(r, "xp")) &&
           json::member(r, "title").is_string() && json::member(r, "description").is_string();
}

// The active rule of the look with the lowest XP.
const Json* ruleFor(const Json& rules, const QString& id) {
    const Json* best = nullptr;
    const std::string key = json::toStd(id);
    for (const Json& r : rules) {
        if (!r["active"].get<bool>() || r["rewardId"].get_ref<const std::string&>() != key)
            continue;
        // The strict comparison keeps the first of equal rules: with XP 500, 300 and 300 the
        // second one wins. The result points into the rules array, which must outlive it, and is
        // null when no active rule names the look.
        if (!best || r["xp"].get<std::int64_t>() < (*best)["xp"].get<std::int64_t>())
            best = &r;
    }
    return best;
}

QList<ArcadeCosmetic> mergeWithRules(const QList<ArcadeCosmetic>& builtIn,
                                     const QList<ArcadeCosmetic>& store,
                                     const std::optional<Json>& rules,
                                     const CosmeticOwnership& owns) {
    QList<ArcadeCosmetic> indexed;
    QHash<QString, qsizetype> at;
    // Built-in looks come first and fix the order. Built-in A, B with store B, C gives A, the
    // store's B, then C.
    for (const auto* list : {&builtIn, &store})
        for (const ArcadeCosmetic& item : *list) {
            const auto found = at.constFind(item.id);
            if (found != at.constEnd()) {
                indexed[*found] = item;
            } else {
                at.insert(item.id, indexed.size());
                indexed.append(item);
            }
        }
    QList<ArcadeCosmetic> merged;
    merged.reserve(indexed.size());
    for (const ArcadeCosmetic& item : indexed) {
        // Looks without an XP threshold are outside the rules and pass unchanged.
        if (!item.unlockXp) {
            merged.append(item);
            continue;
        }
        const Json* rule = rules ? ruleFor(*rules, item.id) : nullptr;
        // Once rules exist, even as an empty array, every XP look without an active rule falls
        // back. Without rules only ids starting with "lumarok_" do; other looks keep their own
        // threshold.
        const bool fallsBack =
            !rule && (rules.has_value() || item.id.startsWith(QLatin1String("lumarok_")));
        // A look that falls back is dropped unless it is owned or can be bought. The ownership
        // function may be empty, which counts as not owned.
        if (fallsBack && !(owns && owns(item)) && !purchasable(item))
            continue;
        if (rule || (fallsBack && purchasable(item))) {
            ArcadeCosmetic copy = item;
            if (rule) {
                copy.name = json::toQString((*rule)["title"]);
                copy.description = json::toQString((*rule)["description"]);
                // The rule's threshold replaces the look's own: a look at 500 XP with a rule at
                // 300 unlocks at 300.
                copy.unlockXp = (*rule)["xp"].get<qint64>();
            } else {
                // With no rule left to unlock it, a purchasable look loses its threshold and can
                // only be bought.
                copy.unlockXp.reset();
                copy.acquisitionMode = QStringLiteral("PURCHASE_ONLY");
            }
            merged.append(std::move(copy));
            continue;
        }
        // Reached by looks that keep their own threshold and by owned ones that cannot be bought.
        merged.append(item);
    }
    return merged;
}

} // namespace

std::optional<Json> StoreCatalogue::checkRules(const Json& raw) {
    // Null and an empty array differ in effect: the first leaves most XP looks alone, the second
    // makes all of them fall back in mergeWithRules.
    if (raw.is_null())
        return std::nullopt;
    if (!raw.is_array() || raw.size() > kMaxRules)
        throw ArcadeFormatError(QStringLiteral("Invalid discovery catalogue"));
    for (const Json& r : raw)
        if (!validRule(r))
            throw ArcadeFormatError(QStringLiteral("Invalid discovery rule"));
    return raw;
}

StoreCatalogue::StoreCatalogue(QList<ArcadeCosmetic> items, const Json& rawRules)
    : items_(std::move(items)), rules_(checkRules(rawRules)) {}

QList<ArcadeCosmetic> mergeStoreCatalogue(const QList<ArcadeCosmetic>& builtIn,
                                          const StoreCatalogue& store,
                                          const CosmeticOwnership& owns) {
    return mergeWithRules(builtIn, store.items(), store.discoveryRules(), owns);
}

QList<ArcadeCosmetic> mergeStoreCatalogue(const QList<ArcadeCosmetic>& builtIn,
                                          const QList<ArcadeCosmetic>& store,
                                          const CosmeticOwnership& owns) {
    return mergeWithRules(builtIn, store, std::nullopt, owns);
}

StoreCatalogue verifiedStoreCatalogue(const Json& answer) {
    const Json& version = json::member(answer, "schemaVersion");
    const Json& items = json::member(answer, "items");
    // An absent or non-whole version yields no value, which never equals 1, so it is refused as
    // well. Exactly 500 items still pass.
    if (json::asWhole<std::int64_t>(version) != 1 || !items.is_array() ||
        items.size() > kMaxStoreItems)
        throw ArcadeFormatError(QStringLiteral("The store catalogue could not be verified."));
    QList<ArcadeCosmetic> looks;
    looks.reserve(qsizetype(items.size()));
    QSet<QString> ids;
    for (const Json& entry : items) {
        if (!entry.is_object())
            throw ArcadeFormatError(QStringLiteral("Invalid store item."));
        ArcadeCosmetic look = ArcadeCosmetic::fromStoreJson(entry);
        // Repeated ids are refused here because the merge would silently let the later item
        // replace the earlier one.
        if (ids.contains(look.id))
            throw ArcadeFormatError(QStringLiteral("Duplicate store item."));
        ids.insert(look.id);
        looks.append(std::move(look));
    }
    // The constructor checks the rules, so its format errors also leave through this function.
    return StoreCatalogue(std::move(looks), json::member(answer, "discoveryRules"));
}

} // namespace tessaly::arcade
