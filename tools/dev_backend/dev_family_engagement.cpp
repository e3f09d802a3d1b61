/*
 * Serves the encouragement routes from an in-memory message list. handle settles who is calling
 * and turns either address form, the child's own or the guardian's, into a player id, a remaining
 * path and a child flag. route then picks the opening document, a page of messages or a command.
 * command wraps run, so an accepted request id is answered from kept_ instead of running twice.
 * Paging relies on each player's messages standing newest first, which both the seeding and every
 * send keep up.
 */
#include "tools/dev_backend/dev_family_engagement.h"

#include "tools/dev_backend/dev_text.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace tessaly::devbackend {

namespace {

using Json = DevFamilyEngagement::Json;

// The same text goes out under "error" and "message", so a client may read either key.
DevFamilyEngagement::Answer engagementFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"error", message}, {"message", message}}};
}

const QString kPlayerBase = QStringLiteral("/v1/player/family");

// "/v1/families/<family>/players/<player>/engagement" and what follows it.
const QRegularExpression& engagementParentPath() {
    // Compiled on the first call and reused. "/v1/families/f1/players/p1/engagement/messages"
    // captures "f1", "p1" and "/messages"; with nothing after "engagement" the third capture is
    // empty, which route takes as the opening document.
    static const QRegularExpression path(
        QStringLiteral("^/v1/families/([^/]+)/players/([^/]+)/engagement(/.*)?$"));
    return path;
}

bool engagementRequestId(const QString& id) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return uuid.match(id).hasMatch();
}

} // namespace

// The seed calls below must run from newest to oldest for each player, because each one appends.
// Maya's message can come last although it is newer than some of Kiran's, since page filters by
// player before it counts.
DevFamilyEngagement::DevFamilyEngagement(Options options) : options_(std::move(options)) {
    presets_ = Json{{"proud", "I’m so proud of you!"},
                    {"keep_going", "Keep going, you’ve got this!"},
                    {"reading", "Great reading today!"},
                    {"helping", "Thanks for helping & sharing"}};
    // Seeds start a day back, so a message sent during the run is newer than all of them and
    // prepending it keeps the order. A seed with hoursAgo 5 is dated 29 hours before the start.
    const QDateTime seeded = QDateTime::currentDateTimeUtc().addDays(-1);
    const auto seed = [&](const char* player, Json record, int hoursAgo, bool read) {
        // Seeds and sent messages share this counter. The six seeds take msg-1 to msg-6, so the
        // first message sent gets msg-7.
        const QString id = QStringLiteral("msg-") + QString::number(nextId_++);
        record["id"] = u8(id);
        record["sentAt"] = u8(seeded.addSecs(-3600 * hoursAgo).toString(Qt::ISODateWithMs));
        // A null "readAt" means unread, and run tests for exactly that. A seed that was read gets
        // a time ten minutes after it was sent.
        record["readAt"] =
            read ? Json(u8(seeded.addSecs(-3600 * hoursAgo + 600).toString(Qt::ISODateWithMs)))
                 : Json();
        messages_.append({id, QString::fromLatin1(player), std::move(record)});
    };
    // Kiran's, newest first: a text, a title with its description, one already read, one with
    // neither text nor title, and one more for a third page.
    seed("kiran-naidoo", Json{{"text", "You were so brave at swimming today!"}}, 1, false);
    seed("kiran-naidoo",
         Json{{"title", "Proud of your reading"},
              {"description", "Twenty minutes before bed, every night this week. Well done!"}},
         5, false);
    seed("kiran-naidoo", Json{{"text", "Thank you for helping with the dishes."}}, 20, true);
    seed("kiran-naidoo", Json{{"description", "A hug from Gran is on its way."}}, 30, false);
    seed("kiran-naidoo", Json{{"text", "Good luck with your spelling test <b>tomorrow</b>!"}}, 50,
         true);
    seed("maya-naidoo", Json{{"text", "Your drawing made us smile, Maya."}}, 3, false);
}

bool DevFamilyEngagement::handles(const QString& path) {
    // The slash is part of the prefix test, so a longer name such as "/v1/player/familyx" is not
    // taken.
    return path == kPlayerBase || path.startsWith(kPlayerBase + u'/') ||
           engagementParentPath().match(path).hasMatch();
}

DevFamilyEngagement::Answer DevFamilyEngagement::handle(const QString& method, const QString& path,
                                                        const QUrlQuery& query, const Json& body,
                                                        const std::optional<Json>& claims) {
    // Must come first, as every later branch dereferences the claims.
    if (!claims)
        return engagementFailure(401, "BAD_TOKEN", "invalid token");
    if (path == kPlayerBase || path.startsWith(kPlayerBase + u'/')) {
        // Only the paired child's own credential on an active device reaches its messages.
        const Answer home = options_.childHome
                                ? options_.childHome(*claims)
                                : engagementFailure(403, "PLAYER_ONLY", "No player.");
        if (home.status != 200)
            return home;
        // The child's player id comes from the home answer, not from the request, so a child's
        // path has no way to name another player.
        const QString playerId = trimmedAt(home.body, "playerId");
        if (playerId.isEmpty())
            return engagementFailure(403, "PLAYER_ONLY", "A paired Player's credential is needed.");
        return route(method, path.mid(kPlayerBase.size()), query, body, playerId, true);
    }
    // Player credentials are turned away from the guardian's address before the ownership callback
    // is asked.
    if (trimmedAt(*claims, "role") == QLatin1String("player"))
        return engagementFailure(403, "FAMILY_FORBIDDEN",
                                 "A Player cannot open the family services.");
    // With no ownership callback set, every guardian request is refused.
    if (!options_.ownsFamily || !options_.ownsFamily(*claims))
        return engagementFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
    // Relies on handles having accepted the path, since the captures are empty when the expression
    // does not match.
    const QRegularExpressionMatch m = engagementParentPath().match(path);
    const QString familyId = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
    const QString playerId = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
    if (familyId != options_.familyId)
        return engagementFailure(404, "FAMILY_NOT_FOUND", "No such family.");
    // The player must be on the family's own players page. Without a players callback nobody
    // counts as a member and the answer is 404.
    bool member = false;
    if (options_.players) {
        const Json page = options_.players(*claims);
        for (const Json& p : page.value("items", Json::array()))
            member = member || trimmedAt(p, "playerId") == playerId;
    }
    if (!member)
        return engagementFailure(404, "PLAYER_NOT_FOUND", "No such player in this family.");
    return route(method, m.captured(3), query, body, playerId, false);
}

DevFamilyEngagement::Answer DevFamilyEngagement::route(const QString& method, const QString& rest,
                                                       const QUrlQuery& query, const Json& body,
                                                       const QString& playerId, bool child) {
    const bool get = method == QLatin1String("GET");
    if (get && rest.isEmpty())
        return document(playerId, child);
    if (get && rest == QLatin1String("/messages")) {
        bool ok = false;
        // A missing "after" fails the conversion as well, so this route needs a cursor even for
        // the start, "after=0". The opening document already carries the first page.
        const int from = query.queryItemValue(QStringLiteral("after")).toInt(&ok);
        if (!ok || from < 0)
            return engagementFailure(400, "CURSOR_INVALID", "This page cursor is not known.");
        return page(playerId, from);
    }
    if (method == QLatin1String("POST") && rest == QLatin1String("/commands"))
        return command(playerId, child, body);
    return engagementFailure(404, "API_ROUTE_UNAVAILABLE", "No such engagement route.");
}

// The cursor is an index into this player's messages, not into the whole list. For Kiran's five
// seeds, 0 gives the first two and cursor "2", 2 gives the next two and cursor "4", and 4 gives
// the last one without a cursor. A start past the end gives an empty page.
DevFamilyEngagement::Answer DevFamilyEngagement::page(const QString& playerId, int from) const {
    QList<Json> mine;
    for (const Message& m : messages_)
        if (m.playerId == playerId)
            mine.append(m.record);
    Json items = Json::array();
    for (int i = from; i < mine.size() && i < from + kMessagesPerPage; ++i)
        items.push_back(mine.at(i));
    Json answer{{"items", items}};
    if (from + kMessagesPerPage < mine.size())
        answer["nextCursor"] = std::to_string(from + kMessagesPerPage);
    return {200, answer};
}

DevFamilyEngagement::Answer DevFamilyEngagement::document(const QString& playerId,
                                                          bool child) const {
    Json doc{{"capabilities", Json{{"familyMessages", true}}}};
    // Only the guardian can send, so only the guardian is shown the presets.
    if (!child)
        doc["presets"] = presets_;
    // The first page is nested whole, so its "nextCursor" sits inside "messages" and works with
    // the messages route.
    doc["messages"] = page(playerId, 0).body;
    return {200, doc};
}

DevFamilyEngagement::Answer DevFamilyEngagement::command(const QString& playerId, bool child,
                                                         const Json& body) {
    const QString requestId = trimmedAt(body, "requestId");
    if (!engagementRequestId(requestId))
        return engagementFailure(400, "REQUEST_ID_INVALID", "A command needs a UUID requestId.");
    // The prefix keeps a child and a guardian of the same player apart, so neither can be given
    // the other's kept answer.
    const QString caller =
        (child ? QStringLiteral("child:") : QStringLiteral("parent:")) + playerId;
    if (const auto it = kept_.constFind(requestId); it != kept_.constEnd()) {
        // The same request again: its first answer, and nothing happens twice.
        if (it->caller == caller && it->command == body) {
            if (options_.log)
                options_.log(QStringLiteral("encouragement command ") + requestId +
                             QStringLiteral(" repeated: answered as the first time"));
            return it->answer;
        }
        return engagementFailure(409, "ENGAGEMENT_REQUEST_CONFLICT",
                                 "This requestId was used for another command.");
    }
    // run makes the change, so the lookup above has to be finished before this call.
    const Answer answer = run(playerId, child, body);
    // A refusal is not kept: the client drops that command and makes a new one.
    if (answer.status == 200)
        kept_.insert(requestId, Kept{caller, body, answer});
    return answer;
}

DevFamilyEngagement::Answer DevFamilyEngagement::run(const QString& playerId, bool child,
                                                     const Json& body) {
    const QString kind = trimmedAt(body, "kind");
    if (child) {
        if (kind != QLatin1String("message_read"))
            return engagementFailure(403, "PLAYER_FORBIDDEN",
                                     "A Player can only mark messages read.");
        const QString id = trimmedAt(body, "messageId");
        // Searches every player's messages, so that another player's message answers 403 and an
        // unknown id 404.
        for (Message& m : messages_) {
            if (m.id != id)
                continue;
            if (m.playerId != playerId)
                return engagementFailure(403, "ENGAGEMENT_FORBIDDEN", "Not this Player's message.");
            // Only the first reading sets the time. Marking the message again under a new request
            // id still answers 200 and leaves the time alone.
            if (m.record["readAt"].is_null())
                m.record["readAt"] =
                    u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            return {200, Json{{"ok", true}, {"messageId", u8(id)}}};
        }
        return engagementFailure(404, "MESSAGE_NOT_FOUND", "No such message.");
    }
    if (kind != QLatin1String("message_send"))
        return engagementFailure(400, "COMMAND_INVALID", "A guardian sends preset messages.");
    const std::string preset = trimmedAt(body, "preset").toStdString();
    // Also catches a missing preset, which reads as an empty key. It must precede the lookups
    // below, because operator[] on this non-const object would add an unknown key.
    if (!presets_.contains(preset))
        return engagementFailure(422, "PRESET_UNKNOWN", "No such preset message.");
    // The number is taken after the checks, so a refused command does not use one up.
    const QString id = QStringLiteral("msg-") + QString::number(nextId_++);
    Json record{{"id", u8(id)},
                {"text", presets_[preset]},
                {"sentAt", u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
                {"readAt", nullptr}};
    // Prepending keeps the list newest first, so the new message opens the first page.
    messages_.prepend({id, playerId, record});
    if (options_.log)
        options_.log(QStringLiteral("encouragement sent to ") + playerId + QStringLiteral(": ") +
                     QString::fromStdString(presets_[preset].get<std::string>()));
    return {200, Json{{"ok", true}, {"messageId", u8(id)}}};
}

} // namespace tessaly::devbackend
