#include "tools/dev_backend/dev_store_catalogue.h"

namespace tessaly::devbackend {

using rewards::Json;

void DevStoreCatalogue::add(Json item) {
    items_.push_back(std::move(item));
}

void DevStoreCatalogue::setDiscoveryRules(Json rules) {
    rules_ = std::move(rules);
}

std::optional<std::string> DevStoreCatalogue::learnerOf(const std::string& path) {
    for (const std::string prefix : {"/students/", "/home-players-v1/"}) {
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = path.substr(prefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos || slash == 0 || rest.substr(slash) != "/store")
            return std::nullopt;
        return rest.substr(0, slash);
    }
    return std::nullopt;
}

rewards::Reply DevStoreCatalogue::handle(bool hasAccount, const Stock& stock) const {
    if (!hasAccount)
        return rewards::failure(404, "No rewards account for this learner.",
                                "REWARDS_ACCOUNT_MISSING");
    Json items = Json::array();
    for (Json item : items_) {
        if (stock && item.contains("realStock"))
            if (const auto left = stock(item.value("id", "")))
                item["realStock"]["remainingQuantity"] = *left;
        items.push_back(std::move(item));
    }
    return rewards::Reply{
        200, Json{{"schemaVersion", 1}, {"items", std::move(items)}, {"discoveryRules", rules_}}};
}

Json DevStoreCatalogue::discoveryLook(Json item, std::int64_t unlockXp, const char* collection) {
    item["acquisitionMode"] = "UNLOCK_ONLY";
    item["unlockXp"] = unlockXp;
    if (collection)
        item["collection"] = collection;
    return item;
}

Json DevStoreCatalogue::physicalReward(Json item, std::int64_t remaining) {
    item["itemType"] = "physical_reward";
    item["realStock"] = Json{{"contractVersion", 1},
                             {"remainingQuantity", remaining},
                             {"collection", "centre"},
                             {"limitPerLearner", 1},
                             {"section", "Vessa's real rewards"}};
    return item;
}

Json DevStoreCatalogue::ruleFor(const Json& look, std::int64_t xp, const char* description) {
    return Json{{"rewardId", look["id"]},
                {"active", true},
                {"xp", xp},
                {"title", look["name"]},
                {"description", description}};
}

} // namespace tessaly::devbackend
