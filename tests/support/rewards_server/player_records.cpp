// The cloud players of the rewards service: resolve, the record, the sync of queued operations,
// the cosmetic choice and a family's list. A centre learner's player belongs to its tenant, a
// personal player to the account that made it; an operation id is stored once, and every sync
// that stores something moves the record to a new revision.

#include "tests/support/rewards_server/rewards_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

namespace tessaly::rewards {

namespace {

// Gives the same 64 hexadecimal characters for the same text, so a player's id can be worked out
// again from its slug, or from its account and local id, without a stored lookup. The "player:"
// and "personal:" prefixes keep the two kinds apart.
std::string playerDigest(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The built-in looks a legacy cloud player can buy, at their price in whole Razur.
const std::map<std::string, std::int64_t> kLegacyPrices{
    {"avatar_profile", 0},  {"frame_classic", 0},    {"theme_starlight", 0}, {"title_cadet", 0},
    {"badge_none", 0},      {"avatar_captain", 350}, {"avatar_fox", 450},    {"avatar_dragon", 600},
    {"frame_orbit", 80},    {"title_moon", 100},     {"frame_nebula", 160},  {"theme_mint", 220},
    {"title_captain", 260}, {"theme_sunset", 300}};

// The summary consists of these counters. fullSummary drops other members, and an import merges
// exactly this list.
const char* const kSummaryKeys[] = {"gameXp", "lessonXp", "games", "words", "streak", "bestScore"};

// Fills a missing or non-numeric counter with 0, so later code can read and add without checking.
// {"games": 3, "words": "x"} becomes games 3 and 0 for the other five.
Json fullSummary(const Json& summary) {
    Json out = Json::object();
    for (const char* key : kSummaryKeys)
        out[key] = summary.is_object() && summary.contains(key) && summary[key].is_number()
                       ? summary[key]
                       : Json(0);
    return out;
}

// Reads a counter leniently: a wrong type or a missing member is 0, and a fractional value loses
// its fraction.
std::int64_t number(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_number()
               ? object[key].get<std::int64_t>()
               : 0;
}

// One change of a game document: its path of member names, then a value or a removal.
void applyChange(Json& document, const Json& change) {
    // A change without a usable path is dropped without an error, and the operation's other
    // changes still run.
    if (!change.is_object() || !change.contains("path") || !change["path"].is_array() ||
        change["path"].empty())
        return;
    // The pointer steps down one level per name and creates what is missing. The path ["levels",
    // "3", "stars"] with value 2 turns an empty document into {"levels": {"3": {"stars": 2}}}.
    Json* at = &document;
    const Json& path = change["path"];
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (!path[i].is_string())
            return;
        // A plain value in the way is replaced by an object, because indexing it by name would
        // throw.
        if (!at->is_object())
            *at = Json::object();
        at = &(*at)[path[i].get<std::string>()];
    }
    if (!path.back().is_string())
        return;
    if (!at->is_object())
        *at = Json::object();
    const std::string last = path.back();
    // A removal wins when a value is given as well, and erasing an absent member does nothing.
    if (change.value("remove", false))
        at->erase(last);
    else if (change.contains("value"))
        (*at)[last] = change["value"];
}

// Unknown players and players of another tenant or account get this same reply.
Reply notFound() {
    return failure(404, "Player not found.", "PLAYER_NOT_FOUND");
}

// A learner with a rewards account keeps its progress there, never in a cloud player.
Reply movedToRewardsAccount() {
    return failure(426, "This learner uses the new rewards account.", "REWARDS_UPGRADE_REQUIRED");
}

} // namespace

void RewardsServer::addStudentPlayer(const std::string& tenant, const std::string& slug,
                                     Json summary, Json games) {
    CloudPlayer p;
    // The tenant is not part of the id, so one slug names one cloud player across tenants. resolve
    // therefore compares the tenant itself.
    p.id = playerDigest("player:" + slug);
    p.kind = "student";
    p.tenant = tenant;
    p.slug = slug;
    p.summary = fullSummary(summary);
    // Games must be an object, because apply looks documents up by game id.
    p.games = games.is_object() ? std::move(games) : Json::object();
    // Replaces a player already stored under this id. std::move is only a cast here; the contents
    // leave p during the assignment, after p.id has served as the key.
    players_[p.id] = std::move(p);
}

void RewardsServer::addPersonalPlayer(const std::string& tenant, const std::string& ownerUid,
                                      const std::string& localId, Json profile) {
    CloudPlayer p;
    // Including the account lets two accounts use the same local id without sharing a player.
    // resolve builds the identical text, so both places must change together.
    p.id = playerDigest("personal:" + ownerUid + ":" + localId);
    p.kind = "personal";
    p.tenant = tenant;
    p.ownerUid = ownerUid;
    p.localId = localId;
    p.profile = std::move(profile);
    p.summary = fullSummary(Json::object());
    players_[p.id] = std::move(p);
}

// Sets the reply that scripted gives for a key, which may be a player's id, slug or local id.
// Status 0 lifts it again.
void RewardsServer::failPlayer(const std::string& key, int status) {
    if (status == 0)
        playerFailures_.erase(key);
    else
        playerFailures_[key] = status;
}

// Returns the first match, so when two accounts share a local id the order of players_ decides.
std::optional<std::string> RewardsServer::playerIdOf(const std::string& slugOrLocalId) const {
    for (const auto& [id, p] : players_)
        if (p.slug == slugOrLocalId || p.localId == slugOrLocalId)
            return id;
    return std::nullopt;
}

// An unknown id gives a null value, not an empty record.
Json RewardsServer::playerRecord(const std::string& id) const {
    const auto it = players_.find(id);
    return it == players_.end() ? Json() : recordOf(it->second);
}

std::string RewardsServer::studentOf(const std::string& id) const {
    const auto it = players_.find(id);
    return it == players_.end() ? std::string() : it->second.slug;
}

// Produces what restorePlayers reads back, so a field added to one belongs in the other.
Json RewardsServer::playersState() const {
    Json all = Json::array();
    for (const auto& [id, p] : players_) {
        Json one = recordOf(p);
        // recordOf writes the owner fields that fit the kind; here all three are set for either
        // kind.
        one["ownerUid"] = p.ownerUid;
        one["studentSlug"] = p.slug;
        one["localId"] = p.localId;
        // The applied ids have to be kept, or an operation sent again after a restore would count
        // twice.
        one["applied"] = Json(std::vector<std::string>(p.applied.begin(), p.applied.end()));
        all.push_back(std::move(one));
    }
    return all;
}

// Adds to the players present or replaces those with the same id; it does not empty the list
// first. Entries without a text id are skipped.
void RewardsServer::restorePlayers(const Json& state) {
    if (!state.is_array())
        return;
    for (const Json& one : state) {
        if (!one.is_object() || !one.contains("id") || !one["id"].is_string())
            continue;
        CloudPlayer p;
        p.id = one["id"];
        p.kind = one.value("kind", "student");
        p.tenant = one.value("tenantId", "");
        p.ownerUid = one.value("ownerUid", "");
        p.slug = one.value("studentSlug", "");
        p.localId = one.value("localId", "");
        p.deleted = one.value("deleted", false);
        p.revision = one.value("revision", std::int64_t(1));
        // Saved summaries pass through the same filling step as new ones, so older or partial
        // states get the full set of counters.
        p.summary = fullSummary(one.value("summary", Json::object()));
        p.games = one.value("games", Json::object());
        p.cosmetics = one.value("cosmetics", p.cosmetics);
        // The earned amount sits inside lessonRewards, just as recordOf writes it.
        p.lessonEarned = number(one.value("lessonRewards", Json::object()), "earned");
        p.achievements = one.value("achievements", Json::array());
        p.profile = one.value("profile", Json::object());
        for (const Json& id : one.value("applied", Json::array()))
            if (id.is_string())
                p.applied.insert(id.get<std::string>());
        players_[p.id] = std::move(p);
    }
}

Json RewardsServer::recordOf(const CloudPlayer& p) const {
    Json record{{"id", p.id},
                {"kind", p.kind},
                {"revision", p.revision},
                {"tenantId", p.tenant},
                {"deleted", p.deleted},
                {"summary", fullSummary(p.summary)},
                {"games", p.games},
                {"cosmetics", p.cosmetics},
                {"lessonRewards", Json{{"earned", p.lessonEarned}}},
                {"achievements", p.achievements},
                {"profile", p.profile}};
    // The kind decides which identity a client sees: account and local id for a personal player,
    // the slug for a student.
    if (p.kind == "personal") {
        record["ownerUid"] = p.ownerUid;
        record["localId"] = p.localId;
    } else {
        record["studentSlug"] = p.slug;
    }
    return record;
}

// Looks for a failure set through failPlayer, first under the key of the request and then under
// the player's id, slug and local id. The first hit decides; an empty result lets the request go
// on.
std::optional<Reply> RewardsServer::scripted(const CloudPlayer* p, const std::string& key) const {
    std::vector<std::string> keys{key};
    // resolve passes no player, because it asks before one may exist.
    if (p)
        keys.insert(keys.end(), {p->id, p->slug, p->localId});
    for (const std::string& k : keys) {
        // Empty names are skipped, since a player does not have both a slug and a local id in
        // normal use.
        const auto it = k.empty() ? playerFailures_.end() : playerFailures_.find(k);
        if (it == playerFailures_.end())
            continue;
        // Statuses 404, 410 and 426 give the same replies as the real conditions; another status
        // gets a general failure with that number.
        if (it->second == 404)
            return notFound();
        if (it->second == 410)
            return failure(410, "This player was removed.", "PLAYER_RETIRED");
        if (it->second == 426)
            return movedToRewardsAccount();
        return failure(it->second, "The player service failed.", "PLAYER_FAILED");
    }
    return std::nullopt;
}

// Changes the player according to the operation's type and reports whether the type was known. It
// does not look at the operation id, so the caller must make sure the operation has not been
// applied before.
bool RewardsServer::apply(CloudPlayer& p, const Json& operation) {
    const std::string type = operation.value("type", "");
    if (type == "import") {
        const Json snapshot = operation.value("snapshot", Json::object());
        const Json summary = snapshot.value("summary", Json::object());
        // The higher value of each counter is kept: 120 in the cloud and 90 in the snapshot stay
        // 120. Adding them would count shared progress twice.
        for (const char* key : kSummaryKeys)
            p.summary[key] = std::max(number(p.summary, key), number(summary, key));
        const Json games = snapshot.value("games", Json::object());
        // A game the cloud already has keeps its whole document; nothing inside it is merged.
        if (games.is_object())
            for (auto it = games.begin(); it != games.end(); ++it)
                if (!p.games.contains(it.key()))
                    p.games[it.key()] = it.value();
        const Json cosmetics = snapshot.value("cosmetics", Json::object());
        // Existing purchases and equipped looks win here too, so an import fills gaps without
        // changing a choice or a recorded price.
        for (const char* part : {"purchases", "equipped"})
            if (cosmetics.is_object() && cosmetics.contains(part) && cosmetics[part].is_object())
                for (auto it = cosmetics[part].begin(); it != cosmetics[part].end(); ++it)
                    if (!p.cosmetics[part].contains(it.key()))
                        p.cosmetics[part][it.key()] = it.value();
        // The list is searched first, so a code appears once even when the snapshot repeats it.
        for (const Json& code : snapshot.value("achievements", Json::array()))
            if (std::find(p.achievements.begin(), p.achievements.end(), code) ==
                p.achievements.end())
                p.achievements.push_back(code);
    } else if (type == "round" || type == "progress") {
        const std::string game = operation.value("gameId", "");
        // A round adds XP and counts one game, while progress changes just the document. With 15
        // XP, gameXp 40 becomes 55 and games 2 becomes 3. As this adds, it depends on each
        // operation id being applied once.
        if (type == "round") {
            p.summary["gameXp"] = number(p.summary, "gameXp") + number(operation, "xp");
            p.summary["games"] = number(p.summary, "games") + 1;
        }
        // Indexing creates the entry for a new game, which starts as null and becomes an object
        // below.
        Json& document = p.games[game];
        if (!document.is_object())
            document = Json::object();
        // Changes run in list order, so the later of two for the same path stands.
        for (const Json& change : operation.value("changes", Json::array()))
            applyChange(document, change);
    } else if (type == "lessonSummary") {
        // The operation carries a total, not an increase, so a late report of 150 after 200 leaves
        // 200.
        p.summary["lessonXp"] =
            std::max(number(p.summary, "lessonXp"), number(operation, "lessonXp"));
    } else if (type == "achievements") {
        for (const Json& code : operation.value("codes", Json::array()))
            if (std::find(p.achievements.begin(), p.achievements.end(), code) ==
                p.achievements.end())
                p.achievements.push_back(code);
    } else if (type == "profile") {
        // Replaces the whole profile; members absent from the new one are gone.
        p.profile = operation.value("profile", Json::object());
    } else if (type == "delete") {
        // Only marks the player. The record stays in players_, and later requests for it by id are
        // answered with 410.
        p.deleted = true;
    } else {
        return false;
    }
    return true;
}

// Handles the list, then resolve, then the routes that name a player in parts[1]. Those last
// routes share the checks for ownership, a rewards account and removal, so a new route for one
// player belongs below them.
Reply RewardsServer::playerRequest(const std::string& method, const std::vector<std::string>& parts,
                                   const Json& body, const std::string& tenant,
                                   const std::string& uid) {
    // GET /players: the account's personal players.
    if (parts.size() == 1 && method == "GET") {
        Json list = Json::array();
        // Removed players stay in the list with their deleted flag.
        for (const auto& [id, p] : players_)
            if (p.kind == "personal" && p.ownerUid == uid)
                list.push_back(Json{{"id", p.id},
                                    {"kind", p.kind},
                                    {"localId", p.localId},
                                    {"deleted", p.deleted},
                                    {"profile", p.profile}});
        return Reply{200, Json{{"players", list}}};
    }
    // Must come before the lookup below, which would take "resolve" for a player id.
    if (parts.size() == 2 && parts[1] == "resolve" && method == "POST") {
        const std::string slug = body.value("studentSlug", "");
        const std::string localId = body.value("localId", "");
        // A slug takes precedence when both names are sent.
        if (!slug.empty()) {
            if (const auto failed = scripted(nullptr, slug))
                return *failed;
            // Checked before creation, so a learner with a rewards account gets no cloud player
            // here.
            if (find(tenant, slug))
                return movedToRewardsAccount();
            const std::string id = playerDigest("player:" + slug);
            auto it = players_.find(id);
            if (it == players_.end())
                addStudentPlayer(tenant, slug, Json::object());
            else if (it->second.tenant != tenant)
                return notFound();
            // Looked up again because the iterator still points to the end when the player has
            // just been added.
            return Reply{200, Json{{"id", id}, {"player", recordOf(players_[id])}}};
        }
        if (localId.empty() || uid.empty())
            return failure(400, "A student slug or a local id is required.", "PLAYER_INVALID");
        if (const auto failed = scripted(nullptr, localId))
            return *failed;
        const std::string id = playerDigest("personal:" + uid + ":" + localId);
        // The profile sent along is used for a new player only; an existing one keeps its own.
        if (!players_.count(id))
            addPersonalPlayer(tenant, uid, localId, body.value("profile", Json::object()));
        const CloudPlayer& p = players_[id];
        if (p.deleted)
            return failure(410, "This player was removed.", "PLAYER_RETIRED");
        return Reply{200, Json{{"id", id}, {"player", recordOf(p)}}};
    }
    if (parts.size() < 2)
        return notFound();
    const auto it = players_.find(parts[1]);
    CloudPlayer* p = it == players_.end() ? nullptr : &it->second;
    // Comes before the ownership check, so a failure set for an id answers even when no such
    // player exists.
    if (const auto failed = scripted(p, parts[1]))
        return *failed;
    // A personal player is matched by account, a student by tenant.
    if (!p || (p->kind == "personal" ? p->ownerUid != uid : p->tenant != tenant))
        return notFound();
    if (p->kind == "student" && find(p->tenant, p->slug))
        return movedToRewardsAccount();
    if (p->deleted)
        return failure(410, "This player was removed.", "PLAYER_RETIRED");
    // The acknowledged list is empty but present, which gives the reply the same members as a
    // sync.
    if (parts.size() == 2 && method == "GET")
        return Reply{200, Json{{"player", recordOf(*p)}, {"acknowledged", Json::array()}}};
    if (parts.size() == 3 && parts[2] == "sync" && method == "POST") {
        const Json operations = body.value("operations", Json());
        if (!operations.is_array())
            return failure(400, "operations must be a list.", "PLAYER_INVALID");
        // Records the size as sent, including entries the loop skips.
        syncBatches_.push_back(operations.size());
        Json acknowledged = Json::array();
        bool changed = false;
        for (const Json& operation : operations) {
            // An entry that is not an object or has no id is neither applied nor acknowledged.
            const std::string id = operation.is_object() ? operation.value("id", "") : "";
            if (id.empty())
                continue;
            // A known id is acknowledged again without being applied, so a client that lost the
            // reply can send the batch once more. This also covers an id repeated within one
            // batch.
            if (!p->applied.count(id)) {
                // With this switch on, new operations are left out entirely, while those stored
                // earlier are still acknowledged.
                if (acknowledgeNothing_)
                    continue;
                apply(*p, operation);
                p->applied.insert(id);
                changed = true;
            }
            acknowledged.push_back(id);
        }
        // The revision moves once per batch: three new operations raise it by one, and a batch of
        // repeats leaves it alone.
        if (changed)
            ++p->revision;
        return Reply{200, Json{{"player", recordOf(*p)}, {"acknowledged", acknowledged}}};
    }
    if (parts.size() == 3 && parts[2] == "cosmetics" && method == "POST") {
        const std::string item = body.value("itemId", "");
        if (item.empty())
            return failure(400, "itemId is required.", "PLAYER_INVALID");
        // "frame_orbit" gives "frame". Without an underscore the whole text is the prefix, and a
        // prefix not named below counts as an avatar.
        const std::string prefix = item.substr(0, item.find('_'));
        const std::string kind =
            prefix == "frame" || prefix == "theme" || prefix == "title" || prefix == "badge"
                ? prefix
                : "avatar";
        // A reference into the player, so the purchase written below lands in the record.
        Json& purchases = p->cosmetics["purchases"];
        const auto price = kLegacyPrices.find(item);
        const bool free = price != kLegacyPrices.end() && price->second == 0;
        // A look already bought or priced at 0 skips payment, so choosing it again costs nothing.
        if (!body.value("equipOnly", false) && !free && !purchases.contains(item)) {
            // The cloud player pays from its lesson Razur and game XP, as the device counts them.
            if (price == kLegacyPrices.end())
                return failure(400, "This look is not sold here.", "PLAYER_INVALID");
            // No balance is stored; it is worked out from the prices paid. With 100 earned in
            // lessons, 300 game XP and 80 spent, 320 is left: enough for title_captain at 260 but
            // not avatar_captain at 350.
            std::int64_t spent = 0;
            for (const auto& [id, bought] : purchases.items())
                spent += bought.is_object() ? bought.value("price", std::int64_t(0)) : 0;
            const std::int64_t earned =
                p->lessonEarned + p->summary.value("gameXp", std::int64_t(0));
            // An exact match of balance and price is enough.
            if (earned - spent < price->second)
                return failure(400, "Not enough Razur for this look.", "PLAYER_NOT_ENOUGH_RAZUR");
            // The price paid is stored because later sums read it from here, so a change to
            // kLegacyPrices does not alter past spending.
            purchases[item] = Json{
                {"price", price->second},
                {"purchased_at", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()}};
        }
        // Each kind has one equipped look, and the new choice replaces the old.
        p->cosmetics["equipped"][kind] = item;
        ++p->revision;
        return Reply{200, Json{{"player", recordOf(*p)}}};
    }
    return notFound();
}

} // namespace tessaly::rewards
