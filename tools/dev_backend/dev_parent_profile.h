#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The parent profile of the guardian's families: GET answers the chosen "avatar" ("zovu" until
// one is chosen) and never a "parentId", so the application shows the ID it derives; POST keeps
// one of the six avatars for the run. Answered ahead of the family service.
class DevParentProfile {
public:
    using Json = nlohmann::ordered_json;
    struct Answer {
        int status = 200;
        Json body = Json::object();
    };
    struct Options {
        QStringList familyIds; // the guardian's families
        // Whether verified claims belong to the demo family's guardian.
        std::function<bool(const Json& claims)> ownsFamily;
        std::function<void(const QString&)> log;
    };

    explicit DevParentProfile(Options options);
    static bool handles(const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path, const Json& body,
                  const std::optional<Json>& claims);

private:
    Options options_;
    QHash<QString, QString> avatars_; // family id to avatar id
};

} // namespace tessaly::devbackend
