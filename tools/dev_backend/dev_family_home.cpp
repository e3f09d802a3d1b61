/*
 * Answers the family list, the player link and the second family's routes from constants and two
 * callbacks, and keeps no state between calls. handles picks the requests by method and path
 * alone; handle then checks the claims before it looks at a particular family. Linking creates
 * nothing here: it finds a player already on the callback's page and returns that id.
 */
#include "tools/dev_backend/dev_family_home.h"

#include <QStringList>

namespace tessaly::devbackend {

namespace {

DevFamilyHome::Answer familyHomeFailure(int status, const char* code, const char* message) {
    return {status, DevFamilyHome::Json{{"code", code}, {"message", message}}};
}

// A missing key, a value that is not a string and a non-object all read as empty text, so callers
// need only test for empty. The contains test must come before the lookup, since operator[] on a
// const object requires the key to exist.
QString familyHomeText(const DevFamilyHome::Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return QString();
    return QString::fromStdString(object[key].get<std::string>()).trimmed();
}

} // namespace

DevFamilyHome::DevFamilyHome(Options options) : options_(std::move(options)) {}

bool DevFamilyHome::handles(const QString& method, const QString& path) {
    if (method == QLatin1String("GET") && path == QLatin1String("/v1/families"))
        return true;
    // Empty parts are dropped, so a trailing slash changes nothing. "/v1/families/f1/players/link"
    // splits into five parts with the family at index 2.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0] != QLatin1String("v1") ||
        parts[1] != QLatin1String("families"))
        return false;
    // Taken for any family id, so that handle can answer the refusal for a family that does not
    // link.
    if (parts.size() == 5 && parts[3] == QLatin1String("players") &&
        parts[4] == QLatin1String("link") && method == QLatin1String("POST"))
        return true;
    // Everything else under the second family is taken whatever the method, and what handle does
    // not know there ends in its 404.
    return parts[2] == QLatin1String(kSecondFamilyId);
}

DevFamilyHome::Answer DevFamilyHome::handle(const QString& method, const QString& path,
                                            const Json& body,
                                            const std::optional<Json>& claims) const {
    if (!claims)
        return familyHomeFailure(401, "BAD_TOKEN", "invalid token");
    if (familyHomeText(*claims, "role") == QLatin1String("player"))
        return familyHomeFailure(403, "FAMILY_FORBIDDEN",
                                 "A Player cannot open the family services.");
    const bool owner = options_.ownsFamily && options_.ownsFamily(*claims);
    // Drops "v1" and "families", so index 0 is now the family id and an empty list means the
    // family list itself.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts).mid(2);
    if (parts.isEmpty()) {
        // A caller who is not the guardian gets an empty list here, while the routes below answer
        // 403.
        if (!owner)
            return {200, Json{{"items", Json::array()}}};
        return {200, Json{{"items", Json::array({
                                        Json{{"id", options_.familyId.toStdString()},
                                             {"name", "Naidoo family"},
                                             {"capabilities", Json{{"linkPlayers", true}}}},
                                        Json{{"id", kSecondFamilyId},
                                             {"name", "Dlamini family"},
                                             {"capabilities", Json::object()}},
                                    })}}};
    }
    if (!owner)
        return familyHomeFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
    if (parts.size() == 3 && parts[1] == QLatin1String("players") &&
        parts[2] == QLatin1String("link") && method == QLatin1String("POST")) {
        if (parts[0] != options_.familyId)
            return familyHomeFailure(403, "FAMILY_LINK_UNAVAILABLE",
                                     "This family cannot link players.");
        const QString kind = familyHomeText(body, "kind");
        const QString slug = familyHomeText(body, "studentSlug");
        const QString arcadeId = familyHomeText(body, "arcadePlayerId");
        // Without a players callback this is an empty object, and the link ends in the 404 below.
        const Json players = options_.players ? options_.players(*claims) : Json::object();
        if (players.is_object() && players.contains("items") && players["items"].is_array())
            for (const Json& p : players["items"]) {
                const QString id = familyHomeText(p, "playerId");
                // A student source is matched by slug, and an empty slug matches nobody, even a
                // player listed without one.
                if (kind == QLatin1String("student") && !slug.isEmpty() &&
                    familyHomeText(p, "studentSlug") == slug)
                    return {200, Json{{"playerId", id.toStdString()}}};
                // A personal source takes the first personal player on the page.
                if (kind == QLatin1String("personal") && !arcadeId.isEmpty() &&
                    familyHomeText(p, "sourceKind") == QLatin1String("personal"))
                    return {200, Json{{"playerId", id.toStdString()}}};
            }
        return familyHomeFailure(404, "PLAYER_NOT_FOUND", "No such learner.");
    }
    // The second family exists but has no players, so its page is empty rather than a 404.
    if (parts.size() == 2 && parts[0] == QLatin1String(kSecondFamilyId) &&
        parts[1] == QLatin1String("players") && method == QLatin1String("GET"))
        return {200, Json{{"items", Json::array()}}};
    return familyHomeFailure(404, "FAMILY_NOT_FOUND", "No such family route.");
}

} // namespace tessaly::devbackend
