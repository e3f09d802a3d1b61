/*
 * Keeps a child's missions, rewards and redemptions in memory and moves Raviz between the family
 * allowance and the child's earned balance. A request enters through handle, which serves the
 * home, a later page or the catalogue, or passes a command on. The command step deals with
 * repeats, a pretended outage and parent-only kinds before apply changes anything; apply hands
 * finished game missions to verify, and both pay through award. Each player's lists are seeded on
 * first use, while the balances live in the shared raviz_, so another holder of that object sees
 * the same amounts.
 */
#include "tools/dev_backend/dev_zovu.h"

#include "app/core/json.h"
#include "tools/dev_backend/dev_text.h"

namespace tessaly::devbackend {
namespace {

using Json = DevZovu::Json;

// Items on a section's first page (the home's), and on each later page.
constexpr int kMissionPage = 4;
// Each first page is shorter than the matching seeded list (6 missions, 4 rewards, 3 redemptions),
// so the fully seeded home gives a cursor for each section.
constexpr int kRewardPage = 3;
constexpr int kRedemptionPage = 1;
constexpr int kLaterPage = 20;

DevZovu::Answer zovuFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"message", message}}};
}

// The activity of a game mission as the seeds use it, with a fixed studentId; mission_start
// replaces that id in the copy it hands out.
Json zovuPractice(const char* game, int band, int accuracy) {
    return Json{{"kind", "arcade_practice"},
                {"game", game},
                {"language", "en"},
                {"band", band},
                {"minimumAccuracyPercent", accuracy},
                {"studentId", DevZovu::kKiran},
                {"arcadeRewards", true}};
}

// The cursor is the index of the first item left out: six missions at size 4 give "4", and page
// goes on from there. A list that just fits gives null.
Json zovuSection(const QList<Json>& items, int size) {
    Json list = Json::array();
    for (int i = 0; i < items.size() && i < size; ++i)
        list.push_back(items.at(i));
    return Json{{"items", list},
                {"nextCursor", items.size() > size ? Json(std::to_string(size)) : Json()}};
}

// The home's section a page name reads.
const char* zovuPageSection(const QString& name) {
    if (name == QLatin1String("zovuMissions"))
        return "missions";
    if (name == QLatin1String("zovuRewards"))
        return "rewards";
    if (name == QLatin1String("zovuRedemptions"))
        return "redemptions";
    // Null stands for an unknown name, which page turns into a 404.
    return nullptr;
}

// Compares JSON with text, so null or a value of another type matches nothing and does not throw.
bool zovuOneOf(const Json& value, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (value == t)
            return true;
    return false;
}

// One history line with a single entry: kind names the balance, direction says whether it rose or
// fell, and amount is given without a sign. It only describes a move; the caller changes the
// balance.
Json zovuMoment(const char* source, const char* reason, const char* kind, const char* direction,
                int amount) {
    return Json{
        {"source", source},
        {"reason", reason},
        {"entries",
         Json::array({Json{{"kind", kind}, {"direction", direction}, {"amount", amount}}})}};
}

// The ideas of the parent's catalogue: two rewards and a mission.
Json zovuCatalogue() {
    // Built anew on each call. The version and star limits are not just for show:
    // catalogue_activate refuses another version or an amount outside them.
    return Json{
        {"items", Json::array({Json{{"id", "idea-movie-night"},
                                    {"version", 2},
                                    {"kind", "reward"},
                                    {"name", "Movie night pick"},
                                    {"description", "Choose the family film this week."},
                                    {"visualId", "reward_movie"},
                                    {"minimumStars", 5},
                                    {"maximumStars", 30},
                                    {"suggestedStars", 10}},
                               Json{{"id", "idea-park-trip"},
                                    {"version", 1},
                                    {"kind", "reward"},
                                    {"name", "Trip to the park"},
                                    {"description", "An afternoon out, your choice of park."},
                                    {"visualId", "reward_outing"},
                                    {"minimumStars", 10},
                                    {"maximumStars", 60},
                                    {"suggestedStars", 25}},
                               Json{{"id", "idea-read-daily"},
                                    {"version", 1},
                                    {"kind", "mission"},
                                    {"name", "Read every day"},
                                    {"description", "Read for ten minutes each day."},
                                    {"visualId", "reward_book"},
                                    {"minimumStars", 1},
                                    {"maximumStars", 5},
                                    {"suggestedStars", 2},
                                    {"frequencies", Json::array({"once", "daily"})},
                                    {"maximumAwards", 7},
                                    {"activities", Json::array({Json{{"kind", "home"}}})}}})}};
}

// A round's selection fits the mission's game, language and level.
bool zovuFits(const Json& issued, const Json& activity) {
    // value returns a copy; binding it to a const reference keeps that copy alive to the end of
    // the function.
    const Json& selection = issued.value("selection", Json::object());
    // A plain arcade mission takes a round of any game, so it is enough that the selection names
    // one.
    if (activity.value("kind", "") == "arcade")
        return selection.contains("game");
    // A key missing on both sides compares null with null and counts as equal.
    return selection.value("game", Json()) == activity.value("game", Json()) &&
           selection.value("language", Json()) == activity.value("language", Json()) &&
           selection.value("band", Json()) == activity.value("band", Json());
}

// The share of a mission round's eight trials answered right, in whole percent (half up); none
// when the round carries no trials or no finish evidence to judge.
std::optional<int> zovuRoundAccuracy(const Json& issued) {
    const Json& trials = issued.value("trials", Json());
    const Json& evidence = issued.value("finishEvidence", Json());
    const Json& responses = evidence.is_object() ? evidence.value("responses", Json()) : Json();
    // An empty trial list has to stop here, because total is the divisor at the end.
    if (!trials.is_array() || trials.empty() || !responses.is_array())
        return std::nullopt;
    int right = 0;
    // Goes over the trials and not the responses, so a trial left unanswered still counts in the
    // total and lowers the share.
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const Json& trial = trials[i];
        const Json* response = nullptr;
        // Looks for the response by trial id, wherever it stands in the list; if several carry the
        // id, the last one counts.
        for (const Json& r : responses)
            if (r.is_object() && r.contains("trialId") &&
                r["trialId"] == trial.value("trialId", Json()))
                response = &r;
        // With no match by id, the response at the same position is taken instead.
        if (!response && i < responses.size() && responses[i].is_object())
            response = &responses[i];
        // A null choice is no answer. Without that test it would equal the null that stands for a
        // trial with no answer key, and count as right.
        if (response && response->contains("choice") && !(*response)["choice"].is_null() &&
            (*response)["choice"] == trial.value("answer", Json()))
            ++right;
    }
    const int total = int(trials.size());
    // Adding half the total before the whole-number division rounds half up: 7 of 8 gives 704 / 8
    // = 88, and 5 of 8 gives 504 / 8 = 63 for 62.5.
    return (right * 100 + total / 2) / total;
}

// What a game mission may ask for: one of the games whose rounds the service checks, in English
// or Afrikaans, at a level from 1 to 5, with a target from 0 to 100 percent.
bool zovuPlayableActivity(const Json& activity) {
    static const char* const games[] = {
        "word_rocket",   "story_detective", "space_radar",  "meteor_maths", "mission_supplies",
        "alien_riddles", "colour_clash",    "cargo_recall", "space_scan",   "quandra"};
    bool known = false;
    for (const char* g : games)
        known = known || activity.value("game", Json()) == g;
    // Empty when the value is missing or no whole number, so the test below checks each optional
    // before reading it.
    const auto band = json::asWhole<std::int64_t>(activity.value("band", Json()));
    const auto target =
        json::asWhole<std::int64_t>(activity.value("minimumAccuracyPercent", Json()));
    return activity.value("kind", Json()) == "arcade_practice" && known &&
           zovuOneOf(activity.value("language", Json()), {"en", "af"}) && band && *band >= 1 &&
           *band <= 5 && target && *target >= 0 && *target <= 100;
}

} // namespace

// Without a shared raviz the object makes its own, so raviz_ is never null and needs no test
// later.
DevZovu::DevZovu(std::function<QDateTime()> now, std::shared_ptr<DevFamilyRaviz> raviz)
    : now_(std::move(now)), raviz_(raviz ? std::move(raviz) : std::make_shared<DevFamilyRaviz>()) {
    // nowMs calls now_ without a test, and an empty std::function would throw, so the system clock
    // fills in.
    if (!now_)
        now_ = [] { return QDateTime::currentDateTimeUtc(); };
}

std::int64_t DevZovu::nowMs() const {
    return now_().toMSecsSinceEpoch();
}

// Takes GET and POST only. The slash in the longer player prefix keeps a path such as
// "/v1/player/zovuX" out.
bool DevZovu::handles(const QString& method, const QString& path) {
    if (method != QLatin1String("GET") && method != QLatin1String("POST"))
        return false;
    return path == QLatin1String("/v1/player/zovu") ||
           path.startsWith(QLatin1String("/v1/player/zovu/")) || parentTarget(path).has_value();
}

// Splits "/v1/families/f1/players/p1/zovu/commands" into seven parts and returns f1 and p1. Six
// parts mean the home, and an eighth part is refused, so only one name may follow "zovu". The
// fixed words are compared, the two ids are not.
std::optional<std::pair<QString, QString>> DevZovu::parentTarget(const QString& path) {
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // v1 families <family> players <player> zovu [rest]
    if (parts.size() < 6 || parts.size() > 7 || parts[0] != QLatin1String("v1") ||
        parts[1] != QLatin1String("families") || parts[3] != QLatin1String("players") ||
        parts[5] != QLatin1String("zovu"))
        return std::nullopt;
    return std::make_pair(parts[2], parts[4]);
}

// Finds a player or creates one on first use. An id without seeds is stored too, with empty lists.
// The returned reference points into players_, and handle asks for it once in a request.
DevZovu::Player& DevZovu::player(const QString& id) {
    auto it = players_.find(id);
    if (it != players_.end())
        return *it;
    Player p;
    if (id == QLatin1String(kKiran)) {
        // One day in milliseconds.
        const std::int64_t day = 86'400'000;
        // Read once, so that the seeded times below are all counted from the same moment.
        const std::int64_t t = nowMs();
        // The order matters: the first kMissionPage missions are the home's first page and the
        // rest need a cursor. The dishes mission waits for review, finished a quarter of a day
        // (six hours) ago, and the Space Scan mission shows one already paid, two days ago.
        p.missions = {
            Json{
                {"id", "mission-word-rocket"},
                {"occurrence", 0},
                {"title", "Practise Word Rocket"},
                {"description", "Your parent chose this game for you. Complete the stated target."},
                {"stars", 5},
                {"status", "ACTIVE"},
                {"verification", "server_completion"},
                {"proofBaselineRevision", 0},
                {"activity", zovuPractice("word_rocket", 2, 75)},
                {"dueAt", u8(QDateTime::fromMSecsSinceEpoch(t + 7 * day, Qt::UTC)
                                 .toString(Qt::ISODateWithMs))},
                {"repeatDays", nullptr},
                {"visualId", "reward_star"}},
            Json{{"id", "mission-reading"},
                 {"occurrence", 0},
                 {"title", "Reading mission"},
                 {"description", "Read two stories in Lumarok this week."},
                 {"stars", 10},
                 {"status", "ACTIVE"},
                 {"verification", "parent_review"},
                 {"activity", Json{{"kind", "home"}}},
                 {"repeatDays", 1},
                 {"visualId", "reward_book"}},
            Json{{"id", "mission-dishes"},
                 {"occurrence", 0},
                 {"title", "Help with the dishes"},
                 {"description", "Dry and pack away after supper."},
                 {"stars", 3},
                 {"status", "PENDING"},
                 {"verification", "parent_review"},
                 {"activity", Json{{"kind", "home"}}},
                 {"repeatDays", nullptr},
                 {"visualId", "chore_dishes"},
                 {"completedAtMs", t - day / 4}},
            Json{
                {"id", "mission-space-scan"},
                {"occurrence", 0},
                {"title", "Practise Space Scan"},
                {"description", "Your parent chose this game for you. Complete the stated target."},
                {"stars", 4},
                {"status", "APPROVED"},
                {"verification", "server_completion"},
                {"activity", zovuPractice("space_scan", 1, 60)},
                {"repeatDays", nullptr},
                {"visualId", "reward_star"},
                {"accuracyPercent", 88},
                {"completedAtMs", t - 2 * day},
                {"approvedAtMs", t - 2 * day}},
            // The second page.
            Json{{"id", "mission-meteor-maths"},
                 {"occurrence", 0},
                 {"title", "Practise Meteor Maths"},
                 {"stars", 5},
                 {"status", "EXPIRED"},
                 {"verification", "server_completion"},
                 {"activity", zovuPractice("meteor_maths", 2, 70)},
                 {"repeatDays", nullptr}},
            Json{{"id", "mission-garden"},
                 {"occurrence", 0},
                 {"title", "Water the garden"},
                 {"stars", 2},
                 {"status", "CANCELLED"},
                 {"verification", "parent_review"},
                 {"activity", Json{{"kind", "home"}}},
                 {"repeatDays", 2}},
        };
        const auto reward = [](const char* rewardId, const char* title, int stars,
                               const char* visual, const char* status) {
            return Json{{"id", rewardId},
                        {"title", title},
                        {"description", "A family reward from your parent."},
                        {"stars", stars},
                        {"status", status},
                        {"visualId", visual}};
        };
        p.rewards = {
            reward("reward-ice-cream", "Ice cream treat", 5, "reward_ice_cream", "AVAILABLE"),
            reward("reward-movie", "Movie night pick", 10, "reward_movie", "AVAILABLE"),
            reward("reward-outing", "Day out together", 40, "reward_outing", "AVAILABLE"),
            reward("reward-sleepover", "Sleepover", 30, "reward_surprise", "ARCHIVED")};
        // One redemption in each status, with the waiting one first, because the home's first page
        // shows only one.
        p.redemptions = {Json{{"id", "redemption-ice-cream"},
                              {"rewardId", "reward-ice-cream"},
                              {"title", "Ice cream treat"},
                              {"stars", 5},
                              {"status", "PENDING"}},
                         Json{{"id", "redemption-movie"},
                              {"rewardId", "reward-movie"},
                              {"title", "Movie night pick"},
                              {"stars", 10},
                              {"status", "APPROVED"}},
                         Json{{"id", "redemption-outing"},
                              {"rewardId", "reward-outing"},
                              {"title", "Day out together"},
                              {"stars", 40},
                              {"status", "DECLINED"}}};
        // Newest first, as the later moments are prepended. These lines move no balance; the
        // amounts come from raviz_ alone.
        p.history = {zovuMoment("mission", "Practise Space Scan", "earned", "credit", 4),
                     zovuMoment("reward", "Movie night pick", "earned", "debit", 10),
                     zovuMoment("mission", "Tidy your room", "earned", "credit", 3),
                     zovuMoment("allowance", "Starter Raviz", "allowance", "credit", 50),
                     zovuMoment("mission", "Read a story together", "earned", "credit", 2)};
    }
    if (id == QLatin1String(kMaya)) {
        // Kiran's sister: one mission to practise, no rewards yet.
        p.missions = {Json{{"id", "mission-maya-reading"},
                           {"occurrence", 0},
                           {"title", "Read a story aloud"},
                           {"description", "Read one story aloud to someone at home."},
                           {"stars", 4},
                           {"status", "ACTIVE"},
                           {"verification", "parent_review"},
                           {"activity", Json{{"kind", "home"}}},
                           {"repeatDays", nullptr},
                           {"visualId", "reward_book"}}};
    }
    // Returns the stored copy, not the local p, so changes made through the reference are kept.
    return *players_.insert(id, p);
}

// Puts together the home from three sources: the player's lists, the shared balances and the
// account figures of the context. Where the context has no revision or XP, 1 and 820 stand in.
Json DevZovu::home(const Player& p, const Context& c) const {
    Json progress{{"accountRevision", c.accountRevision.value_or(1)},
                  {"xp", {{"total", c.xp.value_or(820)}}},
                  {"streak", 2}};
    // Only a known balance names the rewards account as the source; otherwise both keys are left
    // out.
    if (c.balanceUnits) {
        progress["source"] = "rewards_account";
        progress["balanceRazurUnits"] = *c.balanceUnits;
    }
    // Goes through all missions and not just the first page, so a mission waiting for review
    // reaches the parent wherever it stands.
    Json reviews = Json::array();
    for (const Json& m : p.missions)
        if (m.value("status", "") == "PENDING")
            reviews.push_back(m);
    Json history = Json::array();
    for (const Json& h : p.history)
        history.push_back(h);
    // The allowance is one for the family, while earned is looked up for this player and reads as
    // 0 when there is no entry. The initialAllowance flag goes false with the same starterClaimed
    // that makes allowance_claim refuse.
    return Json{
        {"format", "zovu-home-v1"},
        {"player", {{"playerId", u8(c.playerId)}, {"avatar", ""}}},
        {"progress", progress},
        {"allowance", {{"balance", raviz_->allowance}, {"revision", raviz_->allowanceRevision}}},
        {"earned", {{"balance", raviz_->earned.value(c.playerId)}}},
        {"missions", zovuSection(p.missions, kMissionPage)},
        {"rewards", zovuSection(p.rewards, kRewardPage)},
        {"redemptions", zovuSection(p.redemptions, kRedemptionPage)},
        {"pendingReviews", reviews},
        {"history", history},
        {"capabilities",
         {{"catalogue", true},
          {"visuals", true},
          {"initialAllowance", !raviz_->starterClaimed},
          {"create", true}}},
        {"timeZone", "Africa/Johannesburg"}};
}

// Continues a section from the index the home or an earlier page gave as cursor. The items come
// from the live list, not from a snapshot.
DevZovu::Answer DevZovu::page(const Player& p, const QString& name, const QUrlQuery& query) const {
    const char* section = zovuPageSection(name);
    if (!section)
        return zovuFailure(404, "API_ROUTE_UNAVAILABLE", "No such Zovu route.");
    // A missing cursor is refused as well, because empty text is no number; the first page comes
    // from the home only.
    bool ok = false;
    const int from = query.queryItemValue(QStringLiteral("after")).toInt(&ok);
    if (!ok || from < 0)
        return zovuFailure(400, "ZOVU_CURSOR_INVALID", "Unknown cursor.");
    // Wrapped in std::string so that the text is compared and not the pointers. The last case
    // needs no test, since zovuPageSection returns one of three names or null.
    const QList<Json>& all = std::string(section) == "missions"  ? p.missions
                             : std::string(section) == "rewards" ? p.rewards
                                                                 : p.redemptions;
    Json items = Json::array();
    // From cursor 4, six missions give the items at 4 and 5; end is 24, past the list, so the next
    // cursor is null.
    const int end = from + kLaterPage;
    for (int i = from; i < all.size() && i < end; ++i)
        items.push_back(all.at(i));
    return {200, Json{{"items", items},
                      {"nextCursor", end < all.size() ? Json(std::to_string(end)) : Json()}}};
}

// Finds a mission by id and occurrence together. A missing or non-integer occurrence counts as 0
// on the request's side. The pointer leads into p.missions, so it must not be used after something
// is added to that list.
Json* DevZovu::mission(Player& p, const QString& id, const Json& occurrence) {
    const Json occ = occurrence.is_number_integer() ? occurrence : Json(0);
    for (Json& m : p.missions)
        if (stringAt(m, "id") == id && m.value("occurrence", Json(0)) == occ)
            return &m;
    return nullptr;
}

// Pays a mission: the stars leave the family allowance and go to the player's earned balance. With
// an allowance of 50 and 5 stars, 45 stay and the child has 5 more. On false nothing has changed,
// so the caller can refuse and the mission can be paid later.
bool DevZovu::award(Player& p, const QString& playerId, Json& mission, const QString& reason) {
    const std::int64_t stars = mission.value("stars", 0);
    if (raviz_->allowance < stars)
        return false;
    raviz_->allowance -= stars;
    // Moves with each change of the allowance, so the revision the home shows tells an old balance
    // from a new one.
    ++raviz_->allowanceRevision;
    earned(playerId) += stars;
    mission["status"] = "APPROVED";
    mission["approvedAtMs"] = nowMs();
    // A mission the child reported done keeps that time; one confirmed from a round has none yet
    // and gets the present.
    if (!mission.contains("completedAtMs") || mission["completedAtMs"].is_null())
        mission["completedAtMs"] = nowMs();
    // The temporary string lives to the end of this statement, and zovuMoment copies the text into
    // JSON before that.
    p.history.prepend(zovuMoment("mission", u8(reason).c_str(), "earned", "credit", int(stars)));
    return true;
}

// Looks through the settled rounds for one that proves the mission, and pays when it finds one. A
// round has to be unused, fit the activity and, where its answers can be judged, reach the target.
DevZovu::Answer DevZovu::verify(Player& p, Json& m, const Json& body, const Context& c) {
    const Json& activity = m.value("activity", Json::object());
    const QString named = stringAt(body, "sessionId");
    // A mission without a target gets 0, which any judged round reaches.
    const std::int64_t target = activity.value("minimumAccuracyPercent", std::int64_t(0));
    std::optional<Json> proof;
    std::optional<int> accuracy;
    // Without a settledRounds function the list is empty and the answer is that the evidence is
    // pending. The loop does not stop at a match, so the last fitting round in the list is the one
    // used.
    for (const Json& issued : c.settledRounds ? c.settledRounds() : std::vector<Json>()) {
        const QString session = stringAt(issued, "sessionId");
        // A session that has already paid a mission is passed over, so one round cannot pay two.
        // When the request names a session, only that one is looked at.
        if (p.usedSessions.contains(session) || (!named.isEmpty() && session != named))
            continue;
        if (!zovuFits(issued, activity))
            continue;
        // A round whose answers are known counts only when it reaches the target.
        const std::optional<int> judged = zovuRoundAccuracy(issued);
        // With a target of 75, 6 of 8 right gives exactly 75 and counts, while 5 of 8 gives 63 and
        // is skipped.
        if (judged && *judged < target)
            continue;
        proof = issued;
        accuracy = judged;
    }
    if (!proof) {
        // The evidence is looked at again once the reward account moves.
        m["proofBaselineRevision"] = c.accountRevision.value_or(1);
        return zovuFailure(409, "ZOVU_EVIDENCE_PENDING", "No matching result yet.");
    }
    // Pays before the session is marked as used: if the allowance is too low, the round stays free
    // for a later attempt.
    if (!award(p, c.playerId, m, stringAt(m, "title")))
        return zovuFailure(409, "ZOVU_ALLOWANCE_INSUFFICIENT", "The allowance is too low.");
    p.usedSessions.insert(stringAt(*proof, "sessionId"));
    // The round's own result; a round without judged answers reports none.
    if (accuracy)
        m["accuracyPercent"] = *accuracy;
    else
        m.erase("accuracyPercent");
    return {200, Json{{"item", m}}};
}

// Carries out a command that has already passed the parent-only test in command, so it does not
// repeat that test. Each branch refuses before it changes an item or a balance. The body is known
// to be an object, because a requestId was read from it.
DevZovu::Answer DevZovu::apply(Player& p, const Json& body, const Context& c) {
    const QString kind = stringAt(body, "kind");
    const bool approve = stringAt(body, "decision") == QLatin1String("approve");
    // These five kinds share the lookup, so a wrong id or occurrence gives the same conflict for
    // all of them.
    if (zovuOneOf(body.value("kind", Json()), {"mission_start", "mission_done", "mission_review",
                                               "mission_verify", "mission_cancel"})) {
        Json* m = mission(p, stringAt(body, "missionId"), body.value("occurrence", Json()));
        if (!m)
            return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This mission changed.");
        const Json status = m->value("status", Json());
        if (kind == QLatin1String("mission_start") || kind == QLatin1String("mission_done")) {
            if (status != "ACTIVE")
                return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This mission is not open.");
            // Starting stores nothing: the activity is a copy that gets the playing child's id,
            // and the mission stays ACTIVE.
            if (kind == QLatin1String("mission_start")) {
                Json activity = m->value("activity", Json::object());
                activity["studentId"] = u8(c.playerId);
                return {200, Json{{"item", *m}, {"activity", activity}}};
            }
            (*m)["status"] = "PENDING";
            (*m)["completedAtMs"] = nowMs();
            // The callback is optional and is called after the mission has become PENDING.
            if (c.missionDone)
                c.missionDone(stringAt(*m, "id"));
            return {200, Json{{"item", *m}}};
        }
        if (kind == QLatin1String("mission_review")) {
            // Only a reported mission can be reviewed. Approving makes it APPROVED, so a second
            // review stops here and pays nothing.
            if (status != "PENDING")
                return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This mission is not waiting.");
            // Any decision other than "approve" counts as no and opens the mission again; the next
            // mission_done then overwrites its completion time.
            if (!approve) {
                (*m)["status"] = "ACTIVE";
                return {200, Json{{"item", *m}}};
            }
            // When the allowance is too low, award has changed nothing and the mission goes on
            // waiting for review.
            if (!award(p, c.playerId, *m, stringAt(*m, "title")))
                return zovuFailure(409, "ZOVU_ALLOWANCE_INSUFFICIENT", "The allowance is too low.");
            return {200, Json{{"item", *m}}};
        }
        if (kind == QLatin1String("mission_verify")) {
            // A mission already paid is confirmed again without a second payment, even under a new
            // requestId.
            if (status == "APPROVED")
                return {200, Json{{"alreadyConfirmed", true}, {"item", *m}}};
            // An expired mission can still be confirmed, but one that a parent has to review
            // cannot be confirmed from rounds.
            if (!zovuOneOf(status, {"ACTIVE", "EXPIRED"}) ||
                m->value("verification", "") != "server_completion")
                return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This mission is not verified.");
            return verify(p, *m, body, c);
        }
        if (kind == QLatin1String("mission_cancel")) {
            (*m)["status"] = "CANCELLED";
            return {200, Json{{"item", *m}}};
        }
    }
    // Two ways to add an entry: catalogue_activate copies an idea within its limits, and
    // mission_create takes a game mission from the request.
    if (kind == QLatin1String("mission_create") || kind == QLatin1String("catalogue_activate")) {
        const bool idea = kind == QLatin1String("catalogue_activate");
        Json created;
        if (idea) {
            Json chosen;
            // Held for the loop: a member of a temporary would not outlive its first line.
            const Json catalogue = zovuCatalogue();
            for (const Json& i : catalogue.at("items"))
                if (i["id"] == body.value("catalogueId", Json()))
                    chosen = i;
            // chosen is still null when no idea has the id. The version has to match too: the
            // movie night idea stands at 2, so a request naming 1 is refused.
            if (chosen.is_null() || chosen["version"] != body.value("version", Json()))
                return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This idea changed.");
            // Missing stars read as 0, which is below the minimum of each idea. For the movie
            // night, 5 and 30 are accepted, 4 and 31 refused.
            const std::int64_t stars = body.value("stars", std::int64_t(0));
            if (stars < chosen["minimumStars"].get<std::int64_t>() ||
                stars > chosen["maximumStars"].get<std::int64_t>())
                return zovuFailure(422, "ZOVU_COMMAND_INVALID", "The Raviz are out of range.");
            if (chosen["kind"] == "mission") {
                // The number comes from the list's length, so six missions give "mission-7".
                // Missions are never taken out of the list, not even when cancelled; removing them
                // would make these ids repeat.
                created = Json{{"id", u8(QStringLiteral("mission-%1").arg(p.missions.size() + 1))},
                               {"occurrence", 0},
                               {"title", chosen["name"]},
                               {"description", chosen["description"]},
                               {"stars", stars},
                               {"status", "ACTIVE"},
                               {"verification", "parent_review"},
                               {"activity", Json{{"kind", "home"}}},
                               {"repeatDays", nullptr},
                               {"visualId", chosen["visualId"]}};
                // A new mission goes to the front, so it shows on the home's first page at once.
                p.missions.prepend(created);
            } else {
                // Numbered like the missions, which works because archived rewards stay in the
                // list.
                created = Json{{"id", u8(QStringLiteral("reward-%1").arg(p.rewards.size() + 1))},
                               {"title", chosen["name"]},
                               {"description", chosen["description"]},
                               {"stars", stars},
                               {"status", "AVAILABLE"},
                               {"visualId", chosen["visualId"]}};
                p.rewards.prepend(created);
            }
        } else {
            const Json& activity = body.value("activity", Json::object());
            // A game mission is checked from the rounds of the player's rewards account: without
            // one no round could ever confirm it.
            if (!zovuPlayableActivity(activity) || !c.balanceUnits)
                return zovuFailure(409, "ZOVU_ACTIVITY_UNAVAILABLE", "This game is unavailable.");
            // The stored activity names the learner who plays and that its rounds pay rewards,
            // as every mission the service hands to a child's device does.
            Json a = activity;
            a["studentId"] = u8(c.playerId);
            a["arcadeRewards"] = true;
            // The verification kind sends this mission through verify, where rounds confirm it;
            // its baseline starts at the account's present revision. A dueAt left out is stored as
            // null.
            created = Json{{"id", u8(QStringLiteral("mission-%1").arg(p.missions.size() + 1))},
                           {"occurrence", 0},
                           {"title", body.value("title", Json("Practice"))},
                           {"description", body.value("description", Json(""))},
                           {"stars", body.value("stars", Json(0))},
                           {"status", "ACTIVE"},
                           {"verification", "server_completion"},
                           {"proofBaselineRevision", c.accountRevision.value_or(1)},
                           {"activity", a},
                           {"dueAt", body.value("dueAt", Json())},
                           {"repeatDays", nullptr},
                           {"visualId", "reward_star"}};
            p.missions.prepend(created);
        }
        return {200, Json{{"item", created}}};
    }
    // Archiving changes the status and keeps the reward, so the redemptions that name its id still
    // find it.
    if (kind == QLatin1String("reward_archive")) {
        for (Json& r : p.rewards)
            if (stringAt(r, "id") == stringAt(body, "rewardId")) {
                r["status"] = "ARCHIVED";
                return {200, Json{{"item", r}}};
            }
        return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This reward changed.");
    }
    if (kind == QLatin1String("redemption_review")) {
        for (Json& r : p.redemptions) {
            if (stringAt(r, "id") != stringAt(body, "redemptionId"))
                continue;
            // Each request is answered once; a second approval would take the stars again.
            if (r.value("status", "") != "PENDING")
                return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This request was answered.");
            const std::int64_t stars = r.value("stars", 0);
            // Tested before any change, so a refused approval leaves the request PENDING. With 4
            // earned, a request for 5 stars is refused, while declining it is always possible.
            if (approve && earned(c.playerId) < stars)
                return zovuFailure(409, "ZOVU_BALANCE_INSUFFICIENT", "Too few earned Raviz.");
            if (approve) {
                // A redemption lowers only the child's earned balance; the allowance was charged
                // when the stars were awarded.
                earned(c.playerId) -= stars;
                p.history.prepend(zovuMoment("reward", r.value("title", "").c_str(), "earned",
                                             "debit", int(stars)));
            }
            r["status"] = approve ? "APPROVED" : "DECLINED";
            return {200, Json{{"item", r}}};
        }
        return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This request changed.");
    }
    if (kind == QLatin1String("visual_update")) {
        // Any targetKind other than "reward" means the missions.
        QList<Json>& items =
            stringAt(body, "targetKind") == QLatin1String("reward") ? p.rewards : p.missions;
        for (Json& item : items)
            if (stringAt(item, "id") == stringAt(body, "targetId")) {
                item["visualId"] = body.value("visualId", Json());
                return {200, Json{{"item", item}}};
            }
        return zovuFailure(409, "ZOVU_ITEM_CONFLICT", "This item changed.");
    }
    if (kind == QLatin1String("allowance_claim")) {
        // The flag sits in the shared raviz, so the starter is given once for the whole family and
        // not once for each child.
        if (raviz_->starterClaimed)
            return zovuFailure(409, "ZOVU_GRANT_USED", "The starter Raviz were claimed.");
        raviz_->starterClaimed = true;
        // Goes to the allowance the parent awards from, not to the child's earned balance.
        raviz_->allowance += 50;
        ++raviz_->allowanceRevision;
        p.history.prepend(zovuMoment("allowance", "Starter Raviz", "allowance", "credit", 50));
        return {200, Json{{"allowance", {{"balance", raviz_->allowance}}}}};
    }
    // Reached only by a kind that none of the branches above takes.
    return zovuFailure(422, "ZOVU_COMMAND_INVALID", "Unknown Zovu command.");
}

// Wraps apply so that a repeated requestId gets its first answer and changes nothing more. It also
// plays the two faults that can be switched on: an offline verify and dropped answers.
DevZovu::Answer DevZovu::command(Player& p, const Json& body, const Context& c) {
    const QString requestId = stringAt(body, "requestId");
    if (requestId.isEmpty())
        return zovuFailure(400, "ZOVU_REQUEST_INVALID", "requestId is required.");
    // Comes before the stored answers and is not stored itself, so the same requestId can succeed
    // once the service is back.
    if (offlineVerify_ && body.value("kind", Json()) == "mission_verify")
        return zovuFailure(503, "SERVICE_UNAVAILABLE", "The family service is offline.");
    // A stored success is marked as replayed, while a stored refusal comes back unmarked, as it
    // was. The new body is not compared with the first.
    if (const auto it = p.answers.constFind(requestId); it != p.answers.constEnd()) {
        Answer again = *it;
        if (again.status / 100 == 2)
            again.body["replayed"] = true;
        // While dropping is on, a repeat is dropped too until kResendWindowMs have passed since
        // the first answer. A repeat does not renew that time, so the wait ends however often the
        // client asks.
        const auto dropped = p.droppedAt.constFind(requestId);
        again.drop = dropCommands_ && dropped != p.droppedAt.constEnd() &&
                     nowMs() - *dropped < kResendWindowMs;
        return again;
    }
    // Starting, finishing and verifying a mission are not in this list, so a child may send them.
    // A refusal for a child is stored like any other answer.
    const bool parentOnly =
        zovuOneOf(body.value("kind", Json()),
                  {"mission_review", "mission_cancel", "reward_archive", "redemption_review",
                   "visual_update", "allowance_claim", "catalogue_activate", "mission_create"});
    Answer answer = parentOnly && !c.parent
                        ? zovuFailure(403, "ZOVU_PARENT_ONLY", "A parent answers this.")
                        : apply(p, body, c);
    if (answer.status / 100 == 2)
        answer.body["replayed"] = false;
    // Stored before drop is set, so the kept copy is free of it. The command has taken effect by
    // now, even when its answer is dropped, and the repeat has to find the result here.
    p.answers.insert(requestId, answer);
    answer.drop = dropCommands_;
    if (answer.drop)
        p.droppedAt.insert(requestId, nowMs());
    return answer;
}

// Routes by what follows "zovu" in the path. The player comes from the context and not from the
// path, so the caller has to fill c.playerId with the player the path names.
DevZovu::Answer DevZovu::handle(const QString& method, const QString& path, const QUrlQuery& query,
                                const Json& body, const Context& c) {
    const bool get = method == QLatin1String("GET");
    const auto target = parentTarget(path);
    // Built again from the two ids to learn its length: for
    // "/v1/families/f1/players/p1/zovu/commands" the rest is "/commands", the same as on the
    // child's own path.
    const QString prefix =
        target
            ? QStringLiteral("/v1/families/%1/players/%2/zovu").arg(target->first, target->second)
            : QStringLiteral("/v1/player/zovu");
    const QString rest = path.mid(prefix.size());
    Player& p = player(c.playerId);
    if (get && rest.isEmpty())
        return {200, home(p, c)};
    // handles lets only GET and POST through, so anything that is not GET is a POST here.
    if (!get && rest == QLatin1String("/commands"))
        return command(p, body, c);
    // Has to stand before the page route, which would take "/catalogue" for a section name and
    // answer 404.
    if (get && rest == QLatin1String("/catalogue")) {
        if (!c.parent)
            return zovuFailure(403, "ZOVU_PARENT_ONLY", "The catalogue is the parent's.");
        return {200, zovuCatalogue()};
    }
    // Accepts exactly one name after the slash, so "/zovuMissions" is a page and "/zovuMissions/x"
    // falls through to the 404.
    if (get && rest.startsWith(u'/') && rest.indexOf(u'/', 1) < 0)
        return page(p, rest.mid(1), query);
    return zovuFailure(404, "API_ROUTE_UNAVAILABLE", "No such Zovu route.");
}

} // namespace tessaly::devbackend
