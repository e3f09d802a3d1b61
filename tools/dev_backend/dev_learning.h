#pragma once

#include "tools/dev_backend/dev_family_raviz.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The learning API of the demo: a learner's learning document, results, leaderboard and
// commands for a parent ("/v1/families/{fid}/players/{pid}/learning"), the child's own device
// ("/v1/player/learning", with the upload of its journalled rounds) and centre staff
// ("/v1/app/arcade/students/{slug}/learning"). Kiran starts with thirty seeded rounds; what the
// child uploads shows up in the parent's and the centre's results. In memory only.
class DevLearning {
public:
    using Json = nlohmann::ordered_json;

    enum class Viewer { parent, child, staff };

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    struct Route {
        QString playerId;
        QString rest; // "", "/results", "/leaderboard" or "/commands"
    };

    explicit DevLearning(std::function<QDateTime()> now);

    // The figures the practice workspace answers: the family's allowance and the player's
    // progress as the family service answers it (XP and, from a rewards account, Razur).
    void setFigures(std::shared_ptr<DevFamilyRaviz> raviz,
                    std::function<Json(const QString& playerId)> progressOf) {
        raviz_ = std::move(raviz);
        progressOf_ = std::move(progressOf);
    }

    static std::optional<Route> parentRoute(const QString& path);
    static std::optional<Route> childRoute(const QString& path);
    static std::optional<Route> staffRoute(const QString& path);

    Answer handle(const QString& method, const Route& route, const Json& body, Viewer viewer);

    static QString learnerIdOf(const QString& playerId);
    // The `learning` object of a child's Kid Mode home: what the parent turned on, the saved
    // practice picks and the catalogue they come from.
    Json homeLearning(const QString& playerId);

private:
    struct Learner {
        Json activated = Json::array();
        bool centreSharing = false;
        Json rows = Json::array();
        Json focusPlan = Json::array();
    };
    Learner& learner(const QString& playerId);
    Json document(const QString& playerId, Viewer viewer);
    Json results(const QString& playerId, Viewer viewer);
    Answer command(const QString& playerId, const Json& body, Viewer viewer);
    Answer upload(const QString& playerId, const Json& body);
    Json workspace(const QString& playerId, Viewer viewer);
    Answer focusPlan(Learner& l, const Json& body);

    std::function<QDateTime()> now_;
    std::shared_ptr<DevFamilyRaviz> raviz_ = std::make_shared<DevFamilyRaviz>();
    std::function<Json(const QString& playerId)> progressOf_;
    QHash<QString, Learner> learners_;
};

} // namespace tessaly::devbackend
