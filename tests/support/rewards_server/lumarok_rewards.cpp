// The Lumarok endpoints of the rewards service: "/lumarok" answers the discovery rules and
// records the discoveries a device reports as seen; "/lumarok-v2" answers the learner's source
// achievements with the XP split by source and records the achievements reported as seen.
#include "tests/support/rewards_server/rewards_server.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace tessaly::rewards {

namespace {

// sourceDocument reports XP by game for these keys only. XP seeded under another key counts as
// unattributed there, though a rule naming that key still sees it.
const char* const kGames[] = {"bee",          "quandra",          "memory",
                              "word_rocket",  "story_detective",  "space_radar",
                              "meteor_maths", "mission_supplies", "alien_riddles",
                              "colour_clash", "cargo_recall",     "space_scan"};

// A malformed body gives an empty list rather than an error, and entries that are not strings are
// left out.
std::vector<std::string> idsOf(const Json& body) {
    std::vector<std::string> ids;
    if (body.is_object() && body.contains("seen") && body["seen"].is_array())
        for (const Json& id : body["seen"])
            if (id.is_string())
                ids.push_back(id);
    return ids;
}

std::int64_t total(const LearnerSeed& seed) {
    return seed.lessonXp + seed.arcadeXp;
}

} // namespace

// Unlocks are worked out from the rules on each request, so new rules can change what any learner
// has; hence every revision rises. Discoveries already marked as seen are kept.
void RewardsServer::setLumarokRules(Json rules) {
    lumarokRules_ = std::move(rules);
    for (auto& [key, learner] : learners_)
        ++learner.revision;
}

void RewardsServer::setSourceRules(Json rules) {
    sourceRules_ = std::move(rules);
    for (auto& [key, learner] : learners_)
        ++learner.revision;
}

// Raising the count gives the learner a new id from migrationOf. An unknown learner is ignored.
void RewardsServer::changeMigration(const std::string& tenant, const std::string& learner) {
    if (Learner* l = find(tenant, learner)) {
        ++l->migration;
        ++l->revision;
    }
}

// The count is left out while it is 0: learner ana of t1 hashes "migration:t1:ana" at first and
// "migration:t1:ana:1" after one change.
std::string RewardsServer::migrationOf(const Learner& l) const {
    const std::string text = "migration:" + l.tenant + ":" + l.id +
                             (l.migration ? ":" + std::to_string(l.migration) : std::string());
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Lists the active rules whose XP the learner's lesson and arcade total has reached, each with its
// seen mark. With none reached the answer is null, not an empty list, so callers must test for it
// before reading "unlocks".
Json RewardsServer::lumarokOf(const Learner& l) const {
    Json unlocks = Json::array();
    for (const Json& rule : lumarokRules_)
        if (rule.value("active", false) && rule.value("xp", std::int64_t(0)) <= total(l.seed))
            unlocks.push_back(
                Json{{"rule", rule}, {"seen", l.discoveriesSeen.count(rule["id"]) > 0}});
    if (unlocks.empty())
        return nullptr;
    return Json{{"schemaVersion", 1}, {"unlocks", unlocks}};
}

// Picks the XP a rule is measured by: the overall total, the lesson part, or else the game named
// by the source's id, with 0 for a game not played.
std::int64_t RewardsServer::sourceXp(const Learner& l, const Json& rule) const {
    const Json& source = rule["xpSource"];
    const std::string type = source.value("type", "");
    if (type == "global")
        return total(l.seed);
    if (type == "lesson")
        return l.seed.lessonXp;
    const auto it = l.seed.gameXp.find(source.value("id", ""));
    return it == l.seed.gameXp.end() ? 0 : it->second;
}

std::set<std::string> RewardsServer::sourceRewards(const Learner& l) const {
    std::set<std::string> rewards;
    // A rule without requiredXp needs 1, so a learner with no XP in its source does not meet it.
    // Rules sharing a reward add it once.
    for (const Json& rule : sourceRules_)
        if (sourceXp(l, rule) >= rule.value("requiredXp", std::int64_t(1)))
            rewards.insert(rule.value("rewardId", ""));
    return rewards;
}

Json RewardsServer::sourceDocument(const Learner& l) const {
    const Json account = accountOf(l);
    Json games = Json::object();
    // Sums the XP of the listed games, to be taken from the arcade total: 200 arcade with 150
    // attributed leaves 50. The result stops at 0 should the games add up to more.
    std::int64_t attributed = 0;
    for (const char* game : kGames)
        if (const auto it = l.seed.gameXp.find(game); it != l.seed.gameXp.end()) {
            games[game] = it->second;
            attributed += it->second;
        }
    Json rules = Json::array();
    Json unlocks = Json::array();
    for (const Json& rule : sourceRules_) {
        const std::int64_t eligible = sourceXp(l, rule);
        const bool unlocked = eligible >= rule.value("requiredXp", std::int64_t(1));
        // Each rule is listed with the learner's progress, reached or not, while "unlocks" holds
        // the reached ones by id with their seen mark.
        rules.push_back(Json{{"rule", rule}, {"unlocked", unlocked}, {"eligibleXp", eligible}});
        if (unlocked)
            unlocks.push_back(Json{{"rule", Json{{"id", rule["id"]}}},
                                   {"seen", l.sourceSeen.count(rule["id"]) > 0}});
    }
    const Json& ids = account["account"];
    return Json{
        {"contractVersion", 2},
        {"accountId", account["accountId"]},
        {"migrationId", ids["migrationId"]},
        {"revision", account["revision"]},
        {"globalXp", total(l.seed)},
        {"lessonXp", l.seed.lessonXp},
        {"arcadeXp", l.seed.arcadeXp},
        {"source",
         {{"contractVersion", 2},
          {"accountId", account["accountId"]},
          {"migrationId", ids["migrationId"]},
          {"games", games},
          {"observedArcadeXp", l.seed.arcadeXp},
          {"unattributedArcadeXp", std::max<std::int64_t>(0, l.seed.arcadeXp - attributed)}}},
        {"rules", rules},
        {"unlocks", unlocks}};
}

// Both routes keep the reported ids for the tests, then mark only those the learner has really
// unlocked. The answer is built last, so it already includes the new marks.
Reply RewardsServer::lumarokRequest(Learner& l, const std::string& route, const Json& body) {
    const std::vector<std::string> seen = idsOf(body);
    if (route == "lumarok") {
        // Kept as sent, with repeated and locked ids.
        lumarokReports_.push_back(seen);
        const Json unlocked = lumarokOf(l);
        bool changed = false;
        for (const std::string& id : seen)
            if (!unlocked.is_null())
                for (const Json& entry : unlocked["unlocks"])
                    if (entry["rule"]["id"] == id && l.discoveriesSeen.insert(id).second)
                        changed = true;
        if (changed)
            ++l.revision;
        return Reply{200, Json{{"rewardAccount", accountOf(l)}, {"rules", lumarokRules_}}};
    }
    if (route == "lumarok-v2") {
        // Checked before the report is kept, so a request with another contract version leaves no
        // trace in sourceReports_.
        if (!body.is_object() || body.value("contractVersion", 0) != 2)
            return Reply{400, Json{{"error", "Unsupported contract."}, {"code", "BAD_CONTRACT"}}};
        sourceReports_.push_back(seen);
        // Uses the same threshold as sourceDocument, so an id can be marked as seen just when that
        // document lists it as unlocked.
        const std::set<std::string> earned = [&] {
            std::set<std::string> ids;
            for (const Json& rule : sourceRules_)
                if (sourceXp(l, rule) >= rule.value("requiredXp", std::int64_t(1)))
                    ids.insert(rule["id"].get<std::string>());
            return ids;
        }();
        bool changed = false;
        for (const std::string& id : seen)
            if (earned.count(id) && l.sourceSeen.insert(id).second)
                changed = true;
        if (changed)
            ++l.revision;
        // Built after the revision may have risen, so the document and the reward account beside
        // it describe the same state.
        Json answer = sourceDocument(l);
        answer["rewardAccount"] = accountOf(l);
        return Reply{200, answer};
    }
    return Reply{404, Json{{"error", "Not found."}, {"code", "NOT_FOUND"}}};
}

} // namespace tessaly::rewards
