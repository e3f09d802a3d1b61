#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::devbackend {

// What a child's rewards show in the demo: Kiran's confirmed achievement codes on the rewards
// account, and the child's Zovu home (GET "/v1/player/zovu") as the Zovu seed starts it, with
// three family rewards.
class DevKidStuff {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    // The codes seeded on a learner's rewards account (one without a built-in definition).
    static std::vector<std::string> achievementsOf(const std::string& learner);

    static bool handles(const QString& method, const QString& path);
    // home: the child's player home the family service answered for the credential;
    // balanceUnits: the child's confirmed Razur, when the rewards service holds an account.
    Answer handle(const Json& home, std::optional<std::int64_t> balanceUnits) const;
};

} // namespace tessaly::devbackend
