#pragma once

#include "tests/support/rewards_server/rewards_server.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::devbackend {

// The store catalogue of the rewards service's learners: GET "/students/<id>/store" (and the
// home players' path) below "/app/arcade", schema version 1 with the service's store items and
// its discovery rules.
class DevStoreCatalogue {
public:
    void add(rewards::Json item);
    void setDiscoveryRules(rewards::Json rules);

    // The learner of a store path below "/app/arcade"; none for any other path.
    static std::optional<std::string> learnerOf(const std::string& path);
    // The answer for a learner the service has (or has not) an account for, with the stock of
    // each real reward as the service counts it now.
    using Stock = std::function<std::optional<std::int64_t>(const std::string& itemId)>;
    rewards::Reply handle(bool hasAccount, const Stock& stock = {}) const;
    // A real reward collected at the centre, with its stock.
    static rewards::Json physicalReward(rewards::Json item, std::int64_t remaining);

    // Two looks that unlock with XP, made from the store's item maker (number, name, kind),
    // and the rules that name them.
    static rewards::Json discoveryLook(rewards::Json item, std::int64_t unlockXp,
                                       const char* collection = nullptr);
    static rewards::Json ruleFor(const rewards::Json& look, std::int64_t xp,
                                 const char* description);

private:
    std::vector<rewards::Json> items_;
    rewards::Json rules_ = rewards::Json::array();
};

} // namespace tessaly::devbackend
