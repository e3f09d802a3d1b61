#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly::rewards {

using Json = nlohmann::ordered_json;

struct Reply {
    int status = 200;
    Json body = Json::object();
};

// The service's refusal: its status with the message and code the clients read.
Reply failure(int status, const char* message, const char* code);

// What a learner starts with on the service.
struct LearnerSeed {
    std::string centreId = "c1"; // ignored for a home player
    std::int64_t lessonXp = 100;
    std::int64_t arcadeXp = 20;
    std::int64_t earnedUnits = 5000;
    std::vector<std::string> carried;
    // Store items bought before, at their price in units.
    std::vector<std::pair<std::string, std::int64_t>> purchases;
    std::map<std::string, std::string> equipped;
    bool earn = true;
    bool purchase = true;
    bool equip = true;
    // Without one the account carries no reward policy.
    bool policy = true;
    // The arcade XP the service attributes to each game (the rest stays unattributed).
    std::map<std::string, std::int64_t> gameXp;
    // The confirmed achievement codes of the account's progress, as given.
    std::vector<std::string> achievements;
    // How the learner appears on the leaderboards: the name only on its own centre's board.
    std::string displayName;
    std::string alias;
    std::string branchName;
};

// The rewards service below "/app/arcade": accounts per tenant and learner whose sums,
// revisions and migration ids stay consistent, the account read and the store commands. A
// command's event id settles once; a repeat answers the same receipt as replayed.
class RewardsServer {
public:
    // The policies this build's client sends: lesson reward, mission producer, arcade stage.
    static std::string lessonRewardPolicy();
    static std::string missionProducerPolicy();
    static std::string arcadeStagePolicy();

    // The accounts carry the lesson reward policy of this build unless told otherwise, so the
    // device's estimate applies to the sessions it prepares for them.
    explicit RewardsServer(std::string policyFingerprint = lessonRewardPolicy());

    void addLearner(const std::string& tenant, const std::string& learner, LearnerSeed seed = {});
    bool hasLearner(const std::string& tenant, const std::string& learner) const;
    // A store item in the JSON form of the store (id store_ + 32 hex digits, price in whole
    // Razur, kind, optional realStock).
    void addStoreItem(Json item);
    void setPrice(const std::string& itemId, std::int64_t wholeRazur);
    void setRemaining(const std::string& itemId, std::int64_t remaining);
    // The stock left of a physical reward; none for any other item.
    std::optional<std::int64_t> remaining(const std::string& itemId) const;
    // Every request for the learner answers 426 "REWARDS_UPGRADE_REQUIRED" while set.
    void requireUpgrade(const std::string& learner, bool required);

    // The account document the service sends for the learner.
    Json account(const std::string& tenant, const std::string& learner) const;
    // Commands that changed an account (replays and refusals not counted).
    int appliedCommands() const { return applied_; }

    // ---- reward rounds: word rounds, Memory boards and missions (round_rewards.cpp) ----
    // The next finish of the kind ("words", "memory", "missions") answers this error instead.
    void failNextFinish(const std::string& kind, int status, const std::string& code);
    // Starts and finishes that reached the service (replays counted), by kind.
    int roundStarts(const std::string& kind) const;
    int roundFinishes(const std::string& kind) const;
    // Rounds that changed an account (a replay does not).
    int settledRounds() const { return static_cast<int>(roundAnswers_.size()); }
    // The issued documents of the rounds the service settled, as issued (with "accountId"), each
    // with the evidence its finish carried as "finishEvidence".
    std::vector<Json> settledRoundDocuments() const;
    // The learner's settled stage rounds in order: each its stage binding ("game", "track",
    // "level", "stage") with the "stars" (0 to 3) the service judged the round to earn.
    std::vector<Json> confirmedStageRounds(const std::string& learner) const;
    // The lesson endpoints: the packaged assets the service knows (the folder that holds
    // "assets/"), the next lesson finishes refused with a code, and what was settled.
    void setLessonAssets(const std::string& bundleFolder) { lessonAssets_ = bundleFolder; }
    void failLessonFinishes(int status, const std::string& code, int count = 1);
    // Events that changed an account, each once; the requests per event id.
    int settledLessonEvents() const { return int(lessonOutcomes_.size()); }
    int lessonClaims(const std::string& eventId) const;
    const std::map<std::string, Json>& lessonOutcomes() const { return lessonOutcomes_; }

    // ---- Lumarok discoveries and source achievements (lumarok_rewards.cpp) ----
    // The service's discovery rules: an active rule at or below a learner's total XP is
    // unlocked. Every account moves to a new revision.
    void setLumarokRules(Json rules);
    // The source achievement rules (id store_ + 32 hex digits, title, xpSource, requiredXp,
    // rewardId): one is unlocked, and its store item owned, once its source XP reaches it.
    void setSourceRules(Json rules);
    // The learner's account moves to a new migration.
    void changeMigration(const std::string& tenant, const std::string& learner);
    // The seen reports that reached the service, in order: discoveries and source achievements.
    const std::vector<std::vector<std::string>>& lumarokSeenReports() const {
        return lumarokReports_;
    }
    const std::vector<std::vector<std::string>>& sourceSeenReports() const {
        return sourceReports_;
    }

    // ---- cloud players below "/players" (player_records.cpp) ----
    // A centre learner's cloud player, and a family's personal one, with what the cloud keeps.
    // A centre learner with a rewards account is answered 426 "REWARDS_UPGRADE_REQUIRED" on
    // resolve, read and sync: its progress lives in the account.
    void addStudentPlayer(const std::string& tenant, const std::string& slug, Json summary,
                          Json games = Json::object());
    void addPersonalPlayer(const std::string& tenant, const std::string& ownerUid,
                           const std::string& localId, Json profile);
    // Every request of the player (its slug, local id or cloud id) answers this status: 404
    // "not found", 410 "retired", 426 with "REWARDS_UPGRADE_REQUIRED"; 0 clears it.
    void failPlayer(const std::string& key, int status);
    // Sync answers acknowledge no operation while set.
    void acknowledgeNothing(bool on) { acknowledgeNothing_ = on; }
    // The cloud id of a learner's or a family's local player, if one was made.
    std::optional<std::string> playerIdOf(const std::string& slugOrLocalId) const;
    // The record the service answers for a cloud id (null when there is none).
    Json playerRecord(const std::string& id) const;
    // The centre learner a cloud id stands for (empty for none).
    std::string studentOf(const std::string& id) const;
    // The cloud players as one document, and back: a development service keeps them across runs.
    Json playersState() const;
    void restorePlayers(const Json& state);
    // Sync requests that reached the service, with their operation counts, in order.
    const std::vector<std::size_t>& syncBatches() const { return syncBatches_; }

    // path is what follows "/app/arcade"; tenant is the bearer's tenant claim, uid its uid.
    Reply handle(const std::string& method, const std::string& path, const Json& body,
                 const std::string& tenant, const std::string& uid = {});
    // The rewards leaderboard of "centre" (the caller's centre), "tenant" or "tessaly" (every
    // centre): the top 50 by lesson XP, equal XP sharing a rank.
    Reply leaderboard(const std::string& scope, const std::string& tenant,
                      const std::string& centre) const;

private:
    struct Learner {
        std::string tenant;
        std::string id;
        LearnerSeed seed;
        std::int64_t revision = 1;
        std::int64_t spent = 0;
        int migration = 0;
        std::set<std::string> discoveriesSeen;
        std::set<std::string> sourceSeen;
    };
    Learner* find(const std::string& tenant, const std::string& learner);
    const Learner* find(const std::string& tenant, const std::string& learner) const;
    Json accountOf(const Learner& l) const;
    Reply command(Learner& l, const Json& body);
    Reply round(Learner& l, const std::string& kind, const std::string& step, const Json& body);
    Reply startRound(Learner& l, const std::string& kind, const Json& body);
    Reply finishRound(Learner& l, const std::string& kind, const Json& body);
    Json roundAnswer(Learner& l, const Json& issued, const std::string& prefix,
                     const std::string& source, std::int64_t xp, std::int64_t units,
                     const std::string& reason);
    Reply lessonRequest(Learner& l, const std::vector<std::string>& parts, const Json& body);
    Reply lessonFinish(Learner& l, const Json& session, const std::vector<std::string>& sections,
                       const Json& assessments, const std::string& eventId);
    std::optional<std::vector<std::string>>
    answerKey(const Json& manifest, const std::string& module, const Json& ticketLetters) const;
    std::optional<QByteArray> lessonAsset(const std::string& key) const;
    Reply lumarokRequest(Learner& l, const std::string& route, const Json& body);
    Json lumarokOf(const Learner& l) const;
    Json sourceDocument(const Learner& l) const;
    std::int64_t sourceXp(const Learner& l, const Json& rule) const;
    std::set<std::string> sourceRewards(const Learner& l) const;
    std::string migrationOf(const Learner& l) const;
    struct CloudPlayer {
        std::string id;
        std::string kind; // "student" or "personal"
        std::string tenant;
        std::string ownerUid;
        std::string slug;    // a student's
        std::string localId; // a personal player's
        bool deleted = false;
        std::int64_t revision = 1;
        Json summary = Json::object();
        Json games = Json::object();
        Json cosmetics = Json{{"purchases", Json::object()}, {"equipped", Json::object()}};
        std::int64_t lessonEarned = 0;
        Json achievements = Json::array();
        Json profile = Json::object();
        std::set<std::string> applied;
    };
    Reply playerRequest(const std::string& method, const std::vector<std::string>& parts,
                        const Json& body, const std::string& tenant, const std::string& uid);
    Json recordOf(const CloudPlayer& p) const;
    bool apply(CloudPlayer& p, const Json& operation);
    std::optional<Reply> scripted(const CloudPlayer* p, const std::string& key) const;

    std::string policyFingerprint_;
    std::map<std::pair<std::string, std::string>, Learner> learners_;
    std::vector<Json> catalogue_;
    std::set<std::string> upgrade_;
    std::map<std::string, Json> settled_; // event id -> answer
    int applied_ = 0;
    std::map<std::string, Json> issued_;                    // session id -> issued document
    std::map<std::string, Json> roundAnswers_;              // session id -> settled answer
    std::map<std::string, Json> roundEvidence_;             // session id -> the finish's evidence
    std::vector<std::pair<std::string, Json>> stageRounds_; // learner -> judged stage round
    std::map<std::string, std::pair<int, std::string>> failFinish_;
    std::map<std::string, int> starts_;
    std::map<std::string, int> finishes_;
    std::string lessonAssets_;
    std::vector<std::pair<int, std::string>> lessonFailures_;
    std::map<std::string, Json> lessonSessions_; // server sessions by id
    std::map<std::string, Json> lessonOutcomes_; // event id -> receipt
    std::map<std::string, int> lessonClaims_;
    Json lumarokRules_ = Json::array();
    Json sourceRules_ = Json::array();
    std::vector<std::vector<std::string>> lumarokReports_;
    std::vector<std::vector<std::string>> sourceReports_;
    std::map<std::string, CloudPlayer> players_; // cloud id -> player
    std::map<std::string, int> playerFailures_;
    bool acknowledgeNothing_ = false;
    std::vector<std::size_t> syncBatches_;
};

} // namespace tessaly::rewards
