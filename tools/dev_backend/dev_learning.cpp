/*
 * Serves the learning routes from one in-memory record per player. A path first goes through
 * parentRoute, childRoute or staffRoute, which split off the player id and the remainder, and
 * handle then picks the action by remainder, method and viewer. The record comes from learner(),
 * which creates it on first use, so an unknown player gets a fresh record and not an error. The
 * parent's commands change the activated content, the sharing flag and the focus plan, while the
 * child's upload changes the rows; results reads the rows, the flag and the plan back.
 */
#include "tools/dev_backend/dev_learning.h"

#include "app/core/json.h"

#include <QStringList>

namespace tessaly::devbackend {

namespace {

using Json = DevLearning::Json;

// Decides who gets the seeded rounds and focus plan in learner() and the centre id in results().
const QString kKiran = QStringLiteral("kiran-naidoo");

std::string learningU8(const QString& text) {
    return text.toStdString();
}

Json learningFailure(const char* code, const char* message) {
    return Json{{"code", code}, {"message", message}};
}

// The packs and checks a parent can turn on.
Json learningCatalogue() {
    return Json::array(
        {Json{{"id", "reading_booster"}, {"kind", "pack"}, {"title", "Reading Booster"}},
         Json{{"id", "memory_booster"}, {"kind", "pack"}, {"title", "Memory Booster"}},
         Json{{"id", "quick_reading_check"}, {"kind", "check"}, {"title", "Quick Reading Check"}},
         Json{{"id", "memory_check"}, {"kind", "check"}, {"title", "Memory Check"}}});
}

// The caller gives the end of the round and the start is set 90 seconds before it, which must stay
// in step with the durationMs of 90000 below.
Json learningRound(const QString& id, const char* kind, const char* game, const QDateTime& end,
                   int difficulty, int attempts, int correct, bool adaptive) {
    const QDateTime start = end.addSecs(-90);
    Json r{{"id", learningU8(id)},
           {"kind", kind},
           {"gameId", game},
           {"startedAt", learningU8(start.toUTC().toString(Qt::ISODateWithMs))},
           {"completedAt", learningU8(end.toUTC().toString(Qt::ISODateWithMs))},
           {"durationMs", 90000},
           {"difficulty", difficulty},
           {"language", "en"},
           {"correct", correct},
           {"incorrect", attempts - correct},
           {"attempts", attempts},
           {"protocol", "arcade-indicators-v1"},
           {"adaptive", adaptive},
           {"contentVersion", "arcade-content-v1"}};
    // A round without attempts gets no accuracy key, which avoids dividing by zero. The memory
    // check with 9 of 12 correct gets 0.75.
    if (attempts > 0)
        r["accuracy"] = double(correct) / attempts;
    return r;
}

// Six comparable word rounds falling then rising, adaptive rounds of other games, two checks,
// one contradictory pair and a round of a game that is not built in: thirty rows.
Json learningSeed(const QDateTime& now) {
    Json rows = Json::array();
    const int fixed[] = {7, 6, 5, 7, 8, 8}; // oldest first, of 10
    // The first round lies six days and an hour back and the last one day and an hour. Game,
    // difficulty, language and attempts stay the same, so the scores can be compared.
    for (int i = 0; i < 6; ++i)
        rows.push_back(learningRound(QStringLiteral("kiran-word-%1").arg(i + 1), "practice",
                                     "word_rocket", now.addDays(i - 6).addSecs(-3600), 2, 10,
                                     fixed[i], false));
    const char* games[] = {"memory_match", "meteor_maths", "space_radar",   "story_detective",
                           "colour_clash", "cargo_recall", "alien_riddles", "mission_supplies",
                           "hangman",      "spelling_bee"};
    // The game repeats after ten rounds and the day offset after twelve, while the growing offset
    // in seconds keeps the times apart: i = 12 is today again, but 7800 seconds back. The correct
    // count runs from 4 to 8, so it stays within the 8 attempts.
    for (int i = 0; i < 19; ++i)
        rows.push_back(learningRound(QStringLiteral("kiran-play-%1").arg(i + 1), "practice",
                                     games[i % 10], now.addDays(-(i % 12)).addSecs(-600 * (i + 1)),
                                     1, 8, 4 + i % 5, true));
    rows.push_back(learningRound(QStringLiteral("kiran-check-1"), "check", "memory_check",
                                 now.addDays(-3), 1, 12, 9, false));
    rows.push_back(learningRound(QStringLiteral("kiran-check-2"), "check", "attention_profile",
                                 now.addDays(-9), 1, 20, 15, false));
    // This row and the next share kind, id and time but differ in the correct count, 6 against 9.
    // They are appended directly because upload would keep only the later one.
    rows.push_back(learningRound(QStringLiteral("kiran-twice"), "practice", "word_rocket",
                                 now.addDays(-2), 3, 10, 6, false));
    rows.push_back(learningRound(QStringLiteral("kiran-twice"), "practice", "word_rocket",
                                 now.addDays(-2), 3, 10, 9, false));
    rows.push_back(learningRound(QStringLiteral("kiran-sky"), "practice", "sky_painter",
                                 now.addDays(-1), 1, 6, 5, false));
    return rows;
}

// Matches the remainder exactly, so "/results/" or "/results/x" is no route. The player id is left
// empty for the caller to fill in.
std::optional<DevLearning::Route> learningRest(const QString& below) {
    for (const char* rest : {"", "/results", "/leaderboard", "/commands", "/workspace"})
        if (below == QLatin1String(rest))
            return DevLearning::Route{QString(), QString::fromLatin1(rest)};
    return std::nullopt;
}

} // namespace

// The clock is not read here but when the seeded learner is first looked up, so the ages of the
// seeded rounds count from that moment.
DevLearning::DevLearning(std::function<QDateTime()> now) : now_(std::move(now)) {}

// Gives "family_player:kiran-naidoo" for "kiran-naidoo". The document lists this form and the bare
// id together as aliases.
QString DevLearning::learnerIdOf(const QString& playerId) {
    return QStringLiteral("family_player:") + playerId;
}

// The leading slash makes the first part empty, so the fixed words sit at odd places in the check.
// The family id must be there but is not passed on in the Route; a caller that needs it has to
// take it from the path.
std::optional<DevLearning::Route> DevLearning::parentRoute(const QString& path) {
    const QStringList parts = path.split(u'/');
    // "", "v1", "families", fid, "players", pid, "learning", [rest]
    if (parts.size() < 7 || parts[1] != u"v1" || parts[2] != u"families" ||
        parts[4] != u"players" || parts[6] != u"learning" || parts[3].isEmpty() ||
        parts[5].isEmpty())
        return std::nullopt;
    // The parts after "learning" are joined again before matching: eight parts ending in "results"
    // give "/results", while a trailing slash gives "/" and so no route.
    auto route = learningRest(parts.size() == 7 ? QString() : u'/' + parts.mid(7).join(u'/'));
    if (route)
        route->playerId = parts[5];
    return route;
}

// The path names no player, so the returned playerId is empty and the caller must set it from the
// child's credential before handle. A path that merely begins with the prefix, such as one ending
// in "learningx", fails in learningRest.
std::optional<DevLearning::Route> DevLearning::childRoute(const QString& path) {
    const QString prefix = QStringLiteral("/v1/player/learning");
    if (!path.startsWith(prefix))
        return std::nullopt;
    return learningRest(path.mid(prefix.size()));
}

// Works as parentRoute does, with the student's slug taken as the player id. Staff and parent
// therefore reach the same record when the slug and the player id are equal.
std::optional<DevLearning::Route> DevLearning::staffRoute(const QString& path) {
    const QStringList parts = path.split(u'/');
    // "", "v1", "app", "arcade", "students", slug, "learning", [rest]
    if (parts.size() < 7 || parts[1] != u"v1" || parts[2] != u"app" || parts[3] != u"arcade" ||
        parts[4] != u"students" || parts[6] != u"learning" || parts[5].isEmpty())
        return std::nullopt;
    auto route = learningRest(parts.size() == 7 ? QString() : u'/' + parts.mid(7).join(u'/'));
    if (route)
        route->playerId = parts[5];
    return route;
}

// Finds the player's record or creates it, even for a request that only reads. A QHash may move
// its values when it grows, so the reference must not be kept across a lookup of another player.
DevLearning::Learner& DevLearning::learner(const QString& playerId) {
    auto it = learners_.find(playerId);
    if (it == learners_.end()) {
        Learner l;
        // A new learner starts with one pack turned on, which a parent can turn off through the
        // activation command.
        l.activated = Json::array({"reading_booster"});
        if (playerId == kKiran) {
            l.rows = learningSeed(now_());
            l.focusPlan =
                Json::array({Json{{"gameId", "word_rocket"}, {"band", 2}, {"language", "en"}}});
        }
        it = learners_.insert(playerId, l);
    }
    return *it;
}

// The viewer changes only canManage here; the rest of the document is the same for parent, child
// and staff.
Json DevLearning::document(const QString& playerId, Viewer viewer) {
    Learner& l = learner(playerId);
    // The learner itself and the one player identity its rounds are played under: a student's
    // slug, a home player's home reward id (the demo's players carry them as their ids).
    Json aliases = Json::array({learningU8(learnerIdOf(playerId)), learningU8(playerId)});
    return Json{{"version", "arcade-learning-v1"},
                {"playerId", learningU8(playerId)},
                {"learnerId", learningU8(learnerIdOf(playerId))},
                {"learnerAliases", aliases},
                {"activated", l.activated},
                {"canManage", viewer == Viewer::parent},
                {"catalogue", learningCatalogue()},
                {"assignments", Json::array()}};
}

// Reads the same record that command changes, so a pack turned on or a plan saved by the parent
// shows in the next Kid Mode home.
Json DevLearning::homeLearning(const QString& playerId) {
    const Learner& l = learner(playerId);
    return Json{{"playerId", learningU8(playerId)},
                {"activated", l.activated},
                {"catalogue", learningCatalogue()},
                {"focusPlan", l.focusPlan},
                {"available", true}};
}

Json DevLearning::results(const QString& playerId, Viewer viewer) {
    Learner& l = learner(playerId);
    // Staff see rows only while the parent shares guidance with the centre.
    const bool shown = viewer != Viewer::staff || l.centreSharing;
    // Withheld rows give an empty list with status 200, not an error. The centreSharing flag in
    // the same answer tells that case apart from a learner who has no rounds.
    Json out{{"items", shown ? l.rows : Json::array()},
             {"hasMore", false},
             {"learnerId", learningU8(learnerIdOf(playerId))},
             {"playerId", learningU8(playerId)},
             {"centreSharing", l.centreSharing},
             {"shared", l.centreSharing},
             {"focusPlan", l.focusPlan}};
    if (playerId == kKiran)
        out["centreId"] = "riverside";
    return out;
}

DevLearning::Answer DevLearning::command(const QString& playerId, const Json& body, Viewer viewer) {
    if (viewer != Viewer::parent)
        return {403, learningFailure("FORBIDDEN", "Only a parent changes learning settings.")};
    Learner& l = learner(playerId);
    // Calling value on something other than an object throws, so such a body gets an empty kind
    // and ends at the unknown command answer.
    const std::string kind = body.is_object() ? body.value("kind", std::string()) : std::string();
    if (kind == "activation") {
        const auto id = body.find("contentId");
        const auto active = body.find("active");
        if (id == body.end() || !id->is_string() || active == body.end() || !active->is_boolean())
            return {400, learningFailure("BAD_REQUEST", "An activation needs its fields.")};
        bool known = false;
        // The document is held in a local because the loop refers to its catalogue; looping over a
        // member of a temporary would leave that reference dangling.
        const Json held = document(playerId, viewer);
        for (const Json& e : held["catalogue"])
            known = known || e["id"] == *id;
        if (!known)
            return {400, learningFailure("BAD_REQUEST", "No such learning content.")};
        // The id is first left out and then appended if it is to be on, so the list holds it once
        // however often it is turned on. With reading_booster and memory_booster on, turning
        // reading_booster on again moves it to the end. Turning off something that is not on
        // changes nothing.
        Json next = Json::array();
        for (const Json& a : l.activated)
            if (a != *id)
                next.push_back(a);
        if (active->get<bool>())
            next.push_back(*id);
        l.activated = next;
        return {200, Json{{"activated", l.activated}}};
    }
    if (kind == "focus-plan")
        return focusPlan(l, body);
    if (kind == "centre-sharing") {
        const auto enabled = body.find("enabled");
        if (enabled == body.end() || !enabled->is_boolean())
            return {400, learningFailure("BAD_REQUEST", "Sharing needs enabled.")};
        // Takes effect at the next staff read of the results. The rows themselves are kept, so
        // turning sharing on again shows them once more.
        l.centreSharing = enabled->get<bool>();
        return {200, Json{{"centreSharing", l.centreSharing}, {"shared", l.centreSharing}}};
    }
    return {400, learningFailure("BAD_REQUEST", "Unknown learning command.")};
}

// The practice plan a parent saved replaces the whole plan; a Zovu mission is possible for the
// word rocket's first three levels in both languages.
Json DevLearning::workspace(const QString& playerId, Viewer viewer) {
    Learner& l = learner(playerId);
    Json activities = Json::array();
    for (const char* language : {"en", "af"})
        for (int band = 1; band <= 3; ++band)
            activities.push_back(
                Json{{"game", "word_rocket"}, {"band", band}, {"language", language}});
    // The allowance is read through the shared pointer at each request, so a change made by
    // another holder shows at once; setFigures must therefore not be given a null pointer. Until a
    // progress function is set, zero XP stands in, since calling an empty std::function throws.
    return Json{{"canManage", viewer == Viewer::parent},
                {"focusPlan", l.focusPlan},
                {"practiceActivities", activities},
                {"practiceAvailability", Json{{"reason", nullptr}}},
                {"player", Json{{"playerId", learningU8(playerId)}, {"language", "en"}}},
                {"allowance", Json{{"balance", raviz_->allowance}}},
                {"progress", progressOf_ ? progressOf_(playerId)
                                         : Json{{"source", "none"}, {"xp", Json{{"total", 0}}}}},
                {"timeZone", "Africa/Johannesburg"}};
}

// Saves all of the plan or nothing: the entries are collected aside and stored once the last has
// passed, so a bad entry leaves the old plan in place. An empty list is accepted and clears the
// plan; 40 entries pass and 41 are refused.
DevLearning::Answer DevLearning::focusPlan(Learner& l, const Json& body) {
    const auto entries = body.find("entries");
    if (entries == body.end() || !entries->is_array() || entries->size() > 40)
        return {400, learningFailure("BAD_REQUEST", "A focus plan needs its entries.")};
    Json plan = Json::array();
    for (const Json& e : *entries) {
        // The presence checks must come before the lookups, since reading a missing key of a const
        // object is undefined. A band that is no whole number falls back to 0 and so fails the
        // lower limit of 1.
        const bool ok = e.is_object() && e.contains("gameId") && e["gameId"].is_string() &&
                        e.contains("band") &&
                        json::asWhole<std::int64_t>(e["band"]).value_or(0) >= 1 &&
                        json::asWhole<std::int64_t>(e["band"]).value_or(0) <= 5 &&
                        e.contains("language") && (e["language"] == "en" || e["language"] == "af");
        if (!ok)
            return {400,
                    learningFailure("BAD_REQUEST", "Each entry needs a game, band and language.")};
        // Just these fields are copied, so anything else in an entry is dropped.
        plan.push_back(
            Json{{"gameId", e["gameId"]}, {"band", e["band"]}, {"language", e["language"]}});
    }
    l.focusPlan = plan;
    return {200, Json{{"focusPlan", plan}}};
}

// A wrong version or a list of more than 20 refuses the whole upload before the record is touched.
// After that the items are taken one by one.
DevLearning::Answer DevLearning::upload(const QString& playerId, const Json& body) {
    if (!body.is_object() || body.value("version", std::string()) != "arcade-learning-v1")
        return {400, learningFailure("BAD_REQUEST", "Unknown learning version.")};
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->size() > 20)
        return {400, learningFailure("BAD_REQUEST", "Send at most 20 learning results.")};
    Learner& l = learner(playerId);
    Json accepted = Json::array();
    for (const Json& item : *items) {
        // An item without a text kind and id is passed over and does not fail the rest. It is
        // missing from accepted, by which the sender can tell what was stored.
        if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string() ||
            !item.contains("id") || !item["id"].is_string())
            continue;
        // Rows with the same kind and id are left out before the new one is appended, so sending a
        // round twice keeps one row, the latest. An upload of practice "kiran-twice" would replace
        // both seeded rows of that name.
        Json next = Json::array();
        for (const Json& r : l.rows)
            if (r.value("kind", Json()) != item["kind"] || r.value("id", Json()) != item["id"])
                next.push_back(r);
        next.push_back(item);
        l.rows = next;
        // The key joins kind and id, as in "practice:kiran-word-1", because an id is unique only
        // within its kind.
        accepted.push_back(item["kind"].get<std::string>() + ":" + item["id"].get<std::string>());
    }
    return {200, Json{{"learnerId", learningU8(learnerIdOf(playerId))}, {"accepted", accepted}}};
}

// The viewer is part of the match for some routes, so a parent posting results or a child asking
// for the workspace gets the 404. A command from a child or staff does reach command(), which
// answers 403.
DevLearning::Answer DevLearning::handle(const QString& method, const Route& route, const Json& body,
                                        Viewer viewer) {
    const bool get = method == QLatin1String("GET");
    if (route.rest.isEmpty() && get)
        return {200, document(route.playerId, viewer)};
    if (route.rest == QLatin1String("/results") && get)
        return {200, results(route.playerId, viewer)};
    if (route.rest == QLatin1String("/results") && method == QLatin1String("POST") &&
        viewer == Viewer::child)
        return upload(route.playerId, body);
    // The board is the same for each player. Its second entry has no alias, so a reader must cope
    // with a missing name.
    if (route.rest == QLatin1String("/leaderboard") && get)
        return {200,
                Json{{"entries",
                      Json::array({Json{{"rank", 1}, {"alias", "Star Reader"}, {"lessonXp", 120}},
                                   Json{{"rank", 2}, {"lessonXp", 96}},
                                   Json{{"rank", 3}, {"alias", "Comet"}, {"lessonXp", 82}}})}}};
    if (route.rest == QLatin1String("/commands") && method == QLatin1String("POST"))
        return command(route.playerId, body, viewer);
    if (route.rest == QLatin1String("/workspace") && get && viewer == Viewer::parent)
        return {200, workspace(route.playerId, viewer)};
    return {404, learningFailure("API_ROUTE_UNAVAILABLE", "This learning route is not offered.")};
}

} // namespace tessaly::devbackend
