#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// What the parent's family home reads beyond the family service: the guardian's two families
// (the Naidoo family may link players, the Dlamini family may not) and the player link, which
// answers the id of the player a link source names. Answered ahead of the family service.
class DevFamilyHome {
public:
    using Json = nlohmann::ordered_json;
    struct Answer {
        int status = 200;
        Json body = Json::object();
    };
    struct Options {
        QString familyId; // the family that links players
        // Whether verified claims belong to the demo family's guardian.
        std::function<bool(const Json& claims)> ownsFamily;
        // The players page of the linking family, as the family service answers it.
        std::function<Json(const Json& claims)> players;
    };
    static constexpr const char* kSecondFamilyId = "family-dlamini";

    explicit DevFamilyHome(Options options);
    static bool handles(const QString& method, const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path, const Json& body,
                  const std::optional<Json>& claims) const;

private:
    Options options_;
};

} // namespace tessaly::devbackend
