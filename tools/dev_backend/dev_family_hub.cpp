/*
 * Lets the guardian link more players and lets a new parent create a family, all in memory. handle
 * sends the owner to ownerRoute and any other parent to newcomerRoute; an empty optional means the
 * request is left to another service. candidates feeds both the list of linkable players and the
 * link itself, so only a player on offer can be linked. A link goes into linked_, which takes the
 * player off the next list and adds it to the players page.
 */
#include "tools/dev_backend/dev_family_hub.h"

#include "tools/dev_backend/dev_text.h"

#include <QCryptographicHash>
#include <QStringList>

namespace tessaly::devbackend {

namespace {

using Json = DevFamilyHub::Json;

// Has to pass before "items" is indexed, as callback answers may have another shape.
bool hasItems(const Json& page) {
    return page.is_object() && page.contains("items") && page["items"].is_array();
}

} // namespace

DevFamilyHub::DevFamilyHub(Options options) : options_(std::move(options)) {}

bool DevFamilyHub::handles(const QString& method, const QString& path) {
    // Deliberately broad for GET and POST, because handle can still decline a request by returning
    // no answer.
    if (method != QLatin1String("GET") && method != QLatin1String("POST"))
        return false;
    return path == QLatin1String("/v1/families") || path.startsWith(QLatin1String("/v1/families/"));
}

// Rebuilt on every call from the players page, the links made so far and the centre's learners.
// The order is the learners as the callback gives them, then the personal player.
QList<Json> DevFamilyHub::candidates(const Json& claims) const {
    QStringList inFamily;
    const Json players = options_.players ? options_.players(claims) : Json::object();
    // Slugs and player ids go into one list, because a learner is recognised by slug and the
    // personal player by id.
    if (hasItems(players))
        for (const Json& p : players["items"])
            inFamily << trimmedAt(p, "studentSlug") << trimmedAt(p, "playerId");
    // Counting the new links here is what stops a player from being offered or linked a second
    // time.
    for (const Linked& l : linked_)
        inFamily << trimmedAt(l.player, "studentSlug") << trimmedAt(l.player, "playerId");
    QList<Json> out;
    const Json learners = options_.centreLearners ? options_.centreLearners() : Json::array();
    for (const Json& l : learners) {
        const QString slug = trimmedAt(l, "student_slug");
        if (slug.isEmpty() || inFamily.contains(slug))
            continue;
        // "source" is what the client posts back to link this player, so ownerRoute compares
        // against it as built here.
        out.append(Json{{"displayName", u8(trimmedAt(l, "first_name"))},
                        {"source", Json{{"kind", "student"},
                                        {"centreId", u8(options_.centreId)},
                                        {"studentSlug", u8(slug)}}}});
    }
    if (!inFamily.contains(QLatin1String(kHomePlayerId)))
        out.append(Json{{"displayName", "Sipho"},
                        {"source", Json{{"kind", "personal"}, {"personalLocalId", "sipho-home"}}}});
    return out;
}

std::optional<DevFamilyHub::Answer> DevFamilyHub::handle(const QString& method, const QString& path,
                                                         const QUrlQuery& query, const Json& body,
                                                         const std::optional<Json>& claims) {
    if (!claims || trimmedAt(*claims, "role") == QLatin1String("player"))
        return std::nullopt; // the family service refuses them
    // "/v1/families/f1/players" leaves "f1" and "players"; the bare path leaves an empty list.
    const QStringList parts =
        path.mid(QStringLiteral("/v1/families").size()).split(u'/', Qt::SkipEmptyParts);
    // Ownership is tested before the parent role, so the guardian never falls into the newcomer's
    // routes.
    if (options_.ownsFamily && options_.ownsFamily(*claims))
        return ownerRoute(method, parts, query, body, *claims);
    if (trimmedAt(*claims, "role") == QLatin1String("parent"))
        return newcomerRoute(method, parts, *claims);
    return std::nullopt;
}

std::optional<DevFamilyHub::Answer> DevFamilyHub::ownerRoute(const QString& method,
                                                             const QStringList& parts,
                                                             const QUrlQuery& query,
                                                             const Json& body, const Json& claims) {
    const bool get = method == QLatin1String("GET");
    if (get && parts == QStringList{QStringLiteral("linkable-players")}) {
        // One a page, so the dialog's "More Players" has something to do.
        const QList<Json> all = candidates(claims);
        // A missing or unreadable cursor converts to 0 and gives the first page. With three
        // candidates, 0 leads to cursor "1", and 2 returns the last one without a cursor.
        const int from = query.queryItemValue(QStringLiteral("after")).toInt();
        Json items = Json::array();
        if (from >= 0 && from < all.size())
            items.push_back(all[from]);
        Json page{{"items", items}};
        if (from + 1 < all.size())
            page["nextCursor"] = std::to_string(from + 1);
        return Answer{200, page};
    }
    // The linkable list has a single path part, so it has to be handled before this test.
    if (parts.size() < 2 || parts[0] != options_.familyId || parts[1] != QLatin1String("players"))
        return std::nullopt;
    if (!get && parts.size() == 3 && parts[2] == QLatin1String("link")) {
        for (const Json& candidate : candidates(claims)) {
            // The whole source must be equal. Ordered JSON compares members in sequence, so the
            // posted keys must come in the order candidates wrote them.
            if (candidate["source"] != body)
                continue;
            const bool student = trimmedAt(body, "kind") == QLatin1String("student");
            const QString slug = trimmedAt(body, "studentSlug");
            // A student's slug serves as the player id, while the personal player has a fixed one.
            // candidates looks for these same values, so changing them here would put a linked
            // player back on offer.
            Json player{{"playerId", student ? u8(slug) : std::string(kHomePlayerId)},
                        {"displayName", candidate["displayName"]},
                        {"language", "en"},
                        {"sourceKind", student ? "student" : "personal"},
                        {"avatar", ""}};
            if (student) {
                player["centreId"] = u8(options_.centreId);
                player["studentSlug"] = u8(slug);
                player["studentAliases"] = Json::array({u8(slug)});
                player["progress"] = Json{{"source", "legacy"}, {"xp", Json{{"total", 0}}}};
            } else {
                player["personalLocalId"] = "sipho-home";
                player["homeRewardsVersion"] = 1;
                player["progress"] = Json{{"source", "rewards_account"},
                                          {"xp", Json{{"total", 0}}},
                                          {"balanceRazurUnits", 0}};
            }
            player["zovuStars"] = 0;
            // From here on the player is on the players page, answers its progress route and is no
            // longer a candidate.
            linked_.append(Linked{body, player});
            return Answer{200, Json{{"playerId", player["playerId"]}}};
        }
        return std::nullopt; // the family home answers the players it already has
    }
    // Until something is linked, the existing answers stand unchanged.
    if (linked_.isEmpty())
        return std::nullopt;
    if (get && parts.size() == 2) {
        // Linked players are added only to the page read without a cursor, so they do not appear
        // again on later pages.
        if (query.hasQueryItem(QStringLiteral("after")))
            return std::nullopt;
        Json page = options_.players ? options_.players(claims) : Json::object();
        if (!hasItems(page))
            return std::nullopt;
        for (const Linked& l : linked_)
            page["items"].push_back(l.player);
        return Answer{200, page};
    }
    // Answers the full player record, which holds "progress" among its members. Players not linked
    // here fall through to the family service.
    if (get && parts.size() == 4 && parts[3] == QLatin1String("progress"))
        for (const Linked& l : linked_)
            if (trimmedAt(l.player, "playerId") == parts[2])
                return Answer{200, l.player};
    return std::nullopt;
}

std::optional<DevFamilyHub::Answer>
DevFamilyHub::newcomerRoute(const QString& method, const QStringList& parts, const Json& claims) {
    const bool get = method == QLatin1String("GET");
    const QString uid = trimmedAt(claims, "uid");
    // The uid is the key of created_, so a parent without one cannot be given a family here.
    if (uid.isEmpty())
        return std::nullopt;
    const auto mine = created_.constFind(uid);
    if (get && parts == QStringList{QStringLiteral("capabilities")})
        return Answer{200, Json{{"familyHub", true}, {"playerPairing", false}}};
    if (parts.isEmpty()) {
        if (get)
            return Answer{200, Json{{"items", mine == created_.constEnd() ? Json::array()
                                                                          : Json::array({*mine})}}};
        // Only POST gets this far, as handles admits just GET and POST. Posting again returns the
        // first family instead of making another.
        if (mine != created_.constEnd())
            return Answer{200, *mine}; // one family per parent
        // Derived from the uid, so the same parent gets the same id in every run. It is "family-"
        // and the first 12 hex digits of the hash.
        const QString id =
            QStringLiteral("family-") +
            QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(12));
        const Json family{
            {"id", u8(id)}, {"name", "My family"}, {"capabilities", Json{{"linkPlayers", true}}}};
        created_.insert(uid, family);
        return Answer{200, family};
    }
    if (get && parts == QStringList{QStringLiteral("linkable-players")})
        return Answer{200, Json{{"items", Json::array()}}};
    // The test for a created family must stay first, since the iterator may not be dereferenced at
    // the end. Only the parent's own family id matches, and its players page is empty.
    if (mine != created_.constEnd() && parts.size() == 2 && parts[0] == trimmedAt(*mine, "id") &&
        parts[1] == QLatin1String("players") && get)
        return Answer{200, Json{{"items", Json::array()}}};
    return std::nullopt;
}

} // namespace tessaly::devbackend
