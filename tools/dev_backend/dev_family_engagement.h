#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// A family player's encouragement: the guardian's "/v1/families/<family>/players/<player>/
// engagement" and the paired child's own "/v1/player/family", each with "/messages" (two to a
// page, "after" the cursor) and "/commands" ("message_send" with a preset from the guardian,
// "message_read" of one of the child's own messages from the child). A command is kept by its
// "requestId": the same request again answers 200 as the first time, without a second message.
// Kept for the run.
class DevFamilyEngagement {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    struct Options {
        QString familyId = QStringLiteral("family-naidoo");
        // Whether verified claims belong to the family's guardian.
        std::function<bool(const Json& claims)> ownsFamily;
        // The family's players page as the guardian reads it ("items" with "playerId").
        std::function<Json(const Json& claims)> players;
        // The child's home as the family service answers it for these claims: 200 with
        // "playerId" only on a paired child's active device.
        std::function<Answer(const Json& claims)> childHome;
        std::function<void(const QString&)> log;
    };

    explicit DevFamilyEngagement(Options options);

    static bool handles(const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, const std::optional<Json>& claims);

    static constexpr int kMessagesPerPage = 2;

private:
    struct Message {
        QString id, playerId;
        Json record; // as listed: "id", "text"/"title"/"description", "sentAt", "readAt"
    };
    struct Kept {
        QString caller;
        Json command;
        Answer answer;
    };

    Answer route(const QString& method, const QString& rest, const QUrlQuery& query,
                 const Json& body, const QString& playerId, bool child);
    Answer page(const QString& playerId, int from) const;
    Answer document(const QString& playerId, bool child) const;
    Answer command(const QString& playerId, bool child, const Json& body);
    Answer run(const QString& playerId, bool child, const Json& body);

    Options options_;
    QList<Message> messages_; // newest first
    Json presets_;
    QHash<QString, Kept> kept_; // requestId -> its first outcome
    int nextId_ = 1;
};

} // namespace tessaly::devbackend
