#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The family hub's routes, answered ahead of the family home and the family service: the
// players the demo guardian may still link (a centre learner not yet in the family and a home
// player, one a page), linking one of them into the family, and its members with the linked
// ones added. Any other parent has no family until it creates one, then an empty one. Links and
// created families last for the run.
class DevFamilyHub {
public:
    using Json = nlohmann::ordered_json;
    struct Answer {
        int status = 200;
        Json body = Json::object();
    };
    struct Options {
        QString familyId; // the demo guardian's family, which links players
        QString centreId; // the centre whose learners may be linked
        // Whether verified claims belong to the demo family's guardian.
        std::function<bool(const Json& claims)> ownsFamily;
        // The family service's players page of the demo family.
        std::function<Json(const Json& claims)> players;
        // The centre's learners (maps with "student_slug", "first_name").
        std::function<Json()> centreLearners;
    };

    explicit DevFamilyHub(Options options);
    static bool handles(const QString& method, const QString& path);
    // None: not a hub route for these claims; the request goes on to the family routes.
    std::optional<Answer> handle(const QString& method, const QString& path, const QUrlQuery& query,
                                 const Json& body, const std::optional<Json>& claims);

    static constexpr const char* kHomePlayerId = "home_sipho";

private:
    struct Linked {
        Json source;
        Json player;
    };
    // What the guardian may link now, in order.
    QList<Json> candidates(const Json& claims) const;
    std::optional<Answer> ownerRoute(const QString& method, const QStringList& parts,
                                     const QUrlQuery& query, const Json& body, const Json& claims);
    std::optional<Answer> newcomerRoute(const QString& method, const QStringList& parts,
                                        const Json& claims);

    Options options_;
    QList<Linked> linked_;
    QMap<QString, Json> created_; // a newcomer's family by uid
};

} // namespace tessaly::devbackend
