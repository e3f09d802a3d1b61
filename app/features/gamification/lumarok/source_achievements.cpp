/*
 * Verifies a source-achievement document against a learner's reward account and keeps it only if
 * the two agree. parse works from the outside in: identity, revision and XP totals first, then the
 * XP of each game, then the unlock records, and last the rules, which are tested against the
 * figures gathered before them. The first mismatch throws, so no partly verified object exists.
 * The result holds a copy of the document for the totals and a list of achievements for display,
 * and the accessors read both without further checks.
 */
#include "app/features/gamification/lumarok/source_achievements.h"

#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_errors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace tessaly::gamification {

namespace {

constexpr std::uint64_t kMax = rules::kMaxCounter;

// Gives null for a non-object as well as for a missing key, so callers can test shape and presence
// together. A key holding JSON null gives a pointer to that null instead. The pointer borrows from
// the object and must not outlive it.
const Json* memberOf(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A JSON integer 0 to 2^53 - 1; a number with a fraction is none.
std::optional<std::uint64_t> achievementCounter(const Json* value) {
    if (!value)
        return std::nullopt;
    const std::optional<std::uint64_t> v = json::asWhole<std::uint64_t>(*value);
    return v && *v <= kMax ? v : std::nullopt;
}

// Compares as a double, so 2 and 2.0 both pass while the string "2" does not.
bool isTwo(const Json* value) {
    return value && value->is_number() && value->get<double>() == 2;
}

bool textEquals(const Json* value, const QString& expected) {
    return value && value->is_string() && json::toQString(*value) == expected;
}

bool absentOrNull(const Json& object, const char* key) {
    const Json* v = memberOf(object, key);
    return !v || v->is_null();
}

} // namespace

// Besides giving names, the table is the list of games parse accepts: an id that is not here makes
// the whole document fail, whether it stands among the games or in a rule's source.
const std::vector<std::pair<QString, QString>>& sourceGameTable() {
    static const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("bee"), QStringLiteral("Spelling Bee")},
        {QStringLiteral("quandra"), QStringLiteral("Quan-dra Words")},
        {QStringLiteral("memory"), QStringLiteral("Memory Match")},
        {QStringLiteral("word_rocket"), QStringLiteral("Word Rocket")},
        {QStringLiteral("story_detective"), QStringLiteral("Story Detective")},
        {QStringLiteral("space_radar"), QStringLiteral("Space Radar")},
        {QStringLiteral("meteor_maths"), QStringLiteral("Meteor Maths")},
        {QStringLiteral("mission_supplies"), QStringLiteral("Mission Supplies")},
        {QStringLiteral("alien_riddles"), QStringLiteral("Alien Riddles")},
        {QStringLiteral("colour_clash"), QStringLiteral("Colour Clash")},
        {QStringLiteral("cargo_recall"), QStringLiteral("Cargo Recall")},
        {QStringLiteral("space_scan"), QStringLiteral("Space Scan")},
    };
    return table;
}

// parse takes an empty result to mean an unknown game, so the names in the table must not be
// empty.
QString sourceGameName(const QString& gameId) {
    for (const auto& [id, name] : sourceGameTable())
        if (id == gameId)
            return name;
    return {};
}

// id, title, requiredXp and sourceLabel read the rule with no checks, so an achievement must be
// built from a rule that has passed the tests in parse.
QString SourceAchievement::id() const {
    return json::toQString(rule_["id"]);
}

QString SourceAchievement::title() const {
    return json::toQString(rule_["title"]);
}

qint64 SourceAchievement::requiredXp() const {
    return rule_["requiredXp"].get<qint64>();
}

// A missing or null artwork is normal and gives nullopt.
std::optional<QString> SourceAchievement::artwork() const {
    const Json* art = memberOf(rule_, "artwork");
    if (!art || !art->is_string())
        return std::nullopt;
    return json::toQString(*art);
}

// Any type other than "game" or "lesson" falls through to the global label; parse lets only
// "global" reach that point.
QString SourceAchievement::sourceLabel() const {
    const Json& source = rule_["xpSource"];
    const QString type = json::toQString(source["type"]);
    if (type == QLatin1String("game"))
        return sourceGameName(json::toQString(source["id"]));
    if (type == QLatin1String("lesson"))
        return QStringLiteral("Lesson XP");
    return QStringLiteral("Global XP");
}

// Each numbered step relies on the ones before it: the game sums need the arcade total, and the
// rules need both the game XP and the unlock records. Every failure carries the same message, so a
// caller cannot tell from it which step refused.
SourceAchievements SourceAchievements::parse(const Json& doc,
                                             const RewardAccountSnapshot& account) {
    const auto fail = [] { return RewardFormatError(kUnverified); };
    if (!doc.is_object())
        throw fail();
    const QString accountId = account.accountId();
    const QString migrationId = account.migrationId();
    // 1-2: the contract and the account it belongs to, in the document and its source.
    if (!isTwo(memberOf(doc, "contractVersion")) ||
        !textEquals(memberOf(doc, "accountId"), accountId) ||
        !textEquals(memberOf(doc, "migrationId"), migrationId))
        throw fail();
    const Json* source = memberOf(doc, "source");
    if (!source || !source->is_object() || !isTwo(memberOf(*source, "contractVersion")) ||
        !textEquals(memberOf(*source, "accountId"), accountId) ||
        !textEquals(memberOf(*source, "migrationId"), migrationId))
        throw fail();
    // 3-4: the revision and the XP split.
    const auto revision = achievementCounter(memberOf(doc, "revision"));
    // The document may be older than the account but not newer. The casts to qint64 keep the value
    // because achievementCounter has capped it at kMax.
    if (!revision || qint64(*revision) > account.revision())
        throw fail();
    const auto globalXp = achievementCounter(memberOf(doc, "globalXp"));
    const auto lessonXp = achievementCounter(memberOf(doc, "lessonXp"));
    const auto arcadeXp = achievementCounter(memberOf(doc, "arcadeXp"));
    // With lesson 200 and arcade 300, global must be exactly 500. Two capped counters cannot
    // overflow the 64-bit sum.
    if (!globalXp || !lessonXp || !arcadeXp || *globalXp != *lessonXp + *arcadeXp)
        throw fail();
    // 5-6: never above the account; equal to it at the account's own revision.
    const Json* games = memberOf(*source, "games");
    if (!games || !games->is_object())
        throw fail();
    // An older document may show less XP than the account, but more in any one of the three
    // figures refuses it.
    if (qint64(*globalXp) > account.totalXp() || qint64(*lessonXp) > account.lessonXp() ||
        qint64(*arcadeXp) > account.arcadeXp())
        throw fail();
    // At equal revisions both describe the same state, so being lower is no longer enough: a
    // global of 480 against an account total of 500 is refused here though it passed the test
    // above.
    if (qint64(*revision) == account.revision() &&
        (qint64(*globalXp) != account.totalXp() || qint64(*lessonXp) != account.lessonXp() ||
         qint64(*arcadeXp) != account.arcadeXp()))
        throw fail();
    // 7-9: the games add up with what is not attributed to one.
    for (auto it = games->begin(); it != games->end(); ++it)
        if (sourceGameName(QString::fromStdString(it.key())).isEmpty())
            throw fail();
    // The source repeats the arcade total under its own key, and the two must match.
    const auto observed = achievementCounter(memberOf(*source, "observedArcadeXp"));
    if (!observed || *observed != *arcadeXp)
        throw fail();
    std::uint64_t sum = 0;
    QHash<QString, qint64> gameXp;
    for (auto it = games->begin(); it != games->end(); ++it) {
        const auto xp = achievementCounter(&it.value());
        if (!xp)
            throw fail();
        // Testing after each addition keeps the sum from wrapping: it is at most kMax before the
        // next capped value is added.
        sum += *xp;
        if (sum > kMax)
            throw fail();
        gameXp.insert(QString::fromStdString(it.key()), qint64(*xp));
    }
    const auto unattributed = achievementCounter(memberOf(*source, "unattributedArcadeXp"));
    // With an arcade total of 300, bee at 120 and memory at 80, the unattributed part must be 100.
    // An empty games object is fine if unattributed equals the whole total.
    if (!unattributed || *unattributed + sum != *arcadeXp)
        throw fail();
    // 10-11: the lists, and the service's record of what was seen.
    const Json* ruleList = memberOf(doc, "rules");
    const Json* unlockList = memberOf(doc, "unlocks");
    if (!ruleList || !ruleList->is_array() || ruleList->size() > kMaxEntries || !unlockList ||
        !unlockList->is_array() || unlockList->size() > kMaxEntries)
        throw fail();
    // Maps the rule id of each unlock to its seen flag. Having an entry is what marks a rule as
    // unlocked in the checks below; the flag itself does not matter for that.
    QHash<QString, bool> unlockSeen;
    for (const Json& entry : *unlockList) {
        const Json* rule = memberOf(entry, "rule");
        const Json* seen = memberOf(entry, "seen");
        const Json* id = rule ? memberOf(*rule, "id") : nullptr;
        if (!rule || !rule->is_object() || !id || !id->is_string() || !seen || !seen->is_boolean())
            throw fail();
        const QString ruleId = json::toQString(*id);
        // A repeated id is refused, since a second insert would silently replace the first flag.
        if (unlockSeen.contains(ruleId))
            throw fail();
        unlockSeen.insert(ruleId, seen->get<bool>());
    }
    // 12: every achievement rule, against its source's XP and the owned store items.
    static const QRegularExpression storeId(QStringLiteral("^store_[a-f0-9]{32}$"));
    static const QRegularExpression storeArtwork(
        QStringLiteral(R"(^/store/assets/[a-f0-9]{64}\.(png|jpeg|webp)$)"));
    // Fetched once before the loop, because the account builds a new set on each call.
    const QSet<QString> owned = account.ownedCosmeticIds();
    QSet<QString> ruleIds;
    QList<SourceAchievement> list;
    for (const Json& entry : *ruleList) {
        const Json* rule = memberOf(entry, "rule");
        const Json* unlocked = memberOf(entry, "unlocked");
        if (!rule || !rule->is_object() || !unlocked || !unlocked->is_boolean())
            throw fail();
        const Json* id = memberOf(*rule, "id");
        if (!id || !id->is_string() || !storeId.match(json::toQString(*id)).hasMatch())
            throw fail();
        const QString ruleId = json::toQString(*id);
        if (ruleIds.contains(ruleId))
            throw fail();
        ruleIds.insert(ruleId);
        const Json* title = memberOf(*rule, "title");
        const Json* xpSource = memberOf(*rule, "xpSource");
        if (!title || !title->is_string() || !xpSource || !xpSource->is_object())
            throw fail();
        const Json* type = memberOf(*xpSource, "type");
        // A missing or non-string type becomes an empty string, which matches none of the branches
        // below and is refused in the last one.
        const QString sourceType = type && type->is_string() ? json::toQString(*type) : QString();
        const auto required = achievementCounter(memberOf(*rule, "requiredXp"));
        // A requirement of 0 is refused, so a rule needs at least 1 XP.
        if (!required || *required < 1)
            throw fail();
        std::uint64_t sourceXp = 0;
        if (sourceType == QLatin1String("game")) {
            const Json* game = memberOf(*xpSource, "id");
            const QString gameId = game && game->is_string() ? json::toQString(*game) : QString();
            if (sourceGameName(gameId).isEmpty())
                throw fail();
            // A known game with no entry in the document counts as 0 XP, so a rule for it passes
            // only with an eligibleXp of 0.
            sourceXp = std::uint64_t(gameXp.value(gameId, 0));
        } else if (sourceType == QLatin1String("global") || sourceType == QLatin1String("lesson")) {
            // Global and lesson XP have no game to name, so an id here would contradict the type.
            if (!absentOrNull(*xpSource, "id"))
                throw fail();
            sourceXp = sourceType == QLatin1String("global") ? *globalXp : *lessonXp;
        } else {
            throw fail();
        }
        if (!absentOrNull(*rule, "artwork")) {
            const Json* art = memberOf(*rule, "artwork");
            if (!art->is_string() || !storeArtwork.match(json::toQString(*art)).hasMatch())
                throw fail();
        }
        const auto eligible = achievementCounter(memberOf(entry, "eligibleXp"));
        // The eligible XP must equal the figure worked out above: for a bee rule with bee at 120,
        // a value of 119 or 121 is refused.
        if (!eligible || *eligible != sourceXp)
            throw fail();
        const bool isUnlocked = unlocked->get<bool>();
        // The rule's own flag and the unlock list must agree in both directions. A rule marked
        // unlocked without a record fails, and so does a locked rule that has one.
        if (isUnlocked != unlockSeen.contains(ruleId))
            throw fail();
        // An unlocked reward must already be among the account's owned items. A locked rule's
        // rewardId is not looked at.
        if (isUnlocked) {
            const Json* reward = memberOf(*rule, "rewardId");
            if (!reward || !reward->is_string() || !owned.contains(json::toQString(*reward)))
                throw fail();
        }
        list.append(SourceAchievement(*rule, qint64(sourceXp), isUnlocked,
                                      isUnlocked ? unlockSeen.value(ruleId) : true));
    }
    // 13: nothing unlocked that has no rule.
    for (auto it = unlockSeen.constBegin(); it != unlockSeen.constEnd(); ++it)
        if (!ruleIds.contains(it.key()))
            throw fail();
    // The document is copied, so the result does not depend on the caller's JSON staying alive.
    return SourceAchievements(std::make_shared<const Json>(doc), std::move(list));
}

QString SourceAchievements::accountId() const {
    return json::toQString((*document_)["accountId"]);
}

QString SourceAchievements::migrationId() const {
    return json::toQString((*document_)["migrationId"]);
}

qint64 SourceAchievements::globalXp() const {
    return (*document_)["globalXp"].get<qint64>();
}

qint64 SourceAchievements::lessonXp() const {
    return (*document_)["lessonXp"].get<qint64>();
}

qint64 SourceAchievements::unattributed() const {
    return (*document_)["source"]["unattributedArcadeXp"].get<qint64>();
}

// parse has checked the entries present, so a missing key is the only case to handle.
qint64 SourceAchievements::gameXp(const QString& gameId) const {
    const Json& games = (*document_)["source"]["games"];
    const auto it = games.find(json::toStd(gameId));
    return it == games.end() ? 0 : it->get<qint64>();
}

} // namespace tessaly::gamification
