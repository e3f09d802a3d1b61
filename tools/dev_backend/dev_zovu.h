#pragma once

#include "tools/dev_backend/dev_family_raviz.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tessaly::devbackend {

// The family's Zovu economy as the demo serves it: each player's Zovu home ("zovu-home-v1"),
// its three pages, the parent's catalogue of ideas and the "/commands" endpoint, for the child
// ("/v1/player/zovu...") and for a parent ("/v1/families/<family>/players/<player>/zovu...").
// The allowance is the family's one budget and the earned Raviz each player's, shared with the
// team shop (DevFamilyRaviz). Kiran starts with missions in every state, rewards, a reward request
// and recent moments; Maya with one mission; everyone else starts empty. A
// command runs once per "requestId"; a repeat answers the stored result marked "replayed". Kept for
// the run.
class DevZovu {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
        // The connection goes without an answer (the command was stored all the same).
        bool drop = false;
    };

    // What the back-end knows of the player around the Zovu data.
    struct Context {
        QString playerId;
        bool parent = false;
        // The player's rewards account, when the rewards service holds one.
        std::optional<std::int64_t> balanceUnits;
        std::optional<std::int64_t> accountRevision;
        std::optional<std::int64_t> xp;
        // The issued documents of the player's reward rounds that the rewards service settled.
        std::function<std::vector<Json>()> settledRounds;
        // Told of an accepted "mission_done", so the calendar shows the mission waiting.
        std::function<void(const QString& missionId)> missionDone;
    };

    explicit DevZovu(std::function<QDateTime()> now = {},
                     std::shared_ptr<DevFamilyRaviz> raviz = {});

    static bool handles(const QString& method, const QString& path);
    // The family and player a parent's path names, none for a child's path.
    static std::optional<std::pair<QString, QString>> parentTarget(const QString& path);
    // TESSALY_DEV_ZOVU_DROP=1: a command runs and its connection drops, and so do the client's
    // own resends of it within two seconds; a later retry gets the stored answer.
    void setDropCommands(bool drop) { dropCommands_ = drop; }
    static constexpr std::int64_t kResendWindowMs = 2000;
    // TESSALY_DEV_ZOVU_OFFLINE_VERIFY=1: every "mission_verify" answers 503 and is not kept, as
    // when the family service cannot be reached, so a game result stays saved on the device.
    void setOfflineVerify(bool offline) { offlineVerify_ = offline; }

    // path: the whole request path.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, const Context& context);

    // The player's missions, newest first (seeded on first use like every other read).
    QList<Json> missionsOf(const QString& playerId) { return player(playerId).missions; }

    static constexpr const char* kKiran = "kiran-naidoo";
    static constexpr const char* kMaya = "maya-naidoo";

private:
    struct Player {
        QList<Json> missions; // newest first
        QList<Json> rewards;
        QList<Json> redemptions;
        QList<Json> history;
        QSet<QString> usedSessions;
        QHash<QString, Answer> answers;         // requestId -> first answer
        QHash<QString, std::int64_t> droppedAt; // requestId -> when its first delivery dropped
    };

    Player& player(const QString& id);
    std::int64_t& earned(const QString& playerId) { return raviz_->earned[playerId]; }
    Json home(const Player& p, const Context& c) const;
    Answer page(const Player& p, const QString& name, const QUrlQuery& query) const;
    Answer command(Player& p, const Json& body, const Context& c);
    Answer apply(Player& p, const Json& body, const Context& c);
    Answer verify(Player& p, Json& mission, const Json& body, const Context& c);
    // Pays a mission's Raviz from the allowance; false when the allowance is short.
    bool award(Player& p, const QString& playerId, Json& mission, const QString& reason);
    Json* mission(Player& p, const QString& id, const Json& occurrence);
    std::int64_t nowMs() const;

    std::function<QDateTime()> now_;
    std::shared_ptr<DevFamilyRaviz> raviz_;
    QHash<QString, Player> players_;
    bool dropCommands_ = false;
    bool offlineVerify_ = false;
};

} // namespace tessaly::devbackend
