#include "tools/dev_backend/dev_kid_stuff.h"

namespace tessaly::devbackend {

std::vector<std::string> DevKidStuff::achievementsOf(const std::string& learner) {
    if (learner == "kiran-naidoo")
        return {"FIRST_MISSION", "PERFECT_ROUND", "STREAK_3"};
    return {};
}

bool DevKidStuff::handles(const QString& method, const QString& path) {
    return method == QLatin1String("GET") && path == QLatin1String("/v1/player/zovu");
}

DevKidStuff::Answer DevKidStuff::handle(const Json& home,
                                        std::optional<std::int64_t> balanceUnits) const {
    const Json& id = home.contains("playerId") ? home["playerId"] : Json("");
    const std::string player = id.is_string() ? id.get<std::string>() : std::string();
    const auto reward = [](const char* rewardId, const char* title, int stars, const char* visual) {
        return Json{{"id", rewardId},
                    {"title", title},
                    {"description", "A family reward from your parent."},
                    {"stars", stars},
                    {"status", "AVAILABLE"},
                    {"visualId", visual}};
    };
    Json progress{{"accountRevision", 1}, {"xp", {{"total", 820}}}, {"streak", 2}};
    if (balanceUnits) {
        progress["source"] = "rewards_account";
        progress["balanceRazurUnits"] = *balanceUnits;
    }
    const Json empty{{"items", Json::array()}, {"nextCursor", nullptr}};
    Json doc{
        {"format", "zovu-home-v1"},
        {"player", {{"playerId", player}, {"avatar", "avatar_profile"}}},
        {"progress", progress},
        {"earned", {{"balance", 10}}},
        {"missions", empty},
        {"rewards",
         {{"items",
           Json::array({reward("reward-ice-cream", "Ice cream treat", 5, "reward_ice_cream"),
                        reward("reward-movie", "Movie night pick", 10, "reward_movie"),
                        reward("reward-outing", "Day out together", 40, "reward_outing")})},
          {"nextCursor", nullptr}}},
        {"redemptions", empty},
        {"pendingReviews", Json::array()},
        {"history", Json::array()},
        {"capabilities",
         {{"catalogue", false}, {"visuals", true}, {"initialAllowance", false}, {"create", false}}},
        {"timeZone", "Africa/Johannesburg"}};
    return {200, doc};
}

} // namespace tessaly::devbackend
