#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The learning worlds a signed-in family may join: riverside (connected), "vessa-dravek" (can
// connect) and one that cannot. Connecting checks a provider account through the caller and
// answers the gateway login of that account for the requested world.
class DevLearningWorlds {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };
    // The provider login for an e-mail and password: "tessalyJwt", "userSlug" and "centreId";
    // none when the account does not match.
    using ProviderLogin =
        std::function<std::optional<Json>(const QString& email, const QString& password)>;

    static bool handles(const QString& method, const QString& path);
    static Answer handle(const QString& method, const QString& path, const Json& body,
                         const ProviderLogin& login);
};

} // namespace tessaly::devbackend
