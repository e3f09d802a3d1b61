/*
 * Answers a child's Zovu home by asking a DevZovu made for the one call, so no state held in that
 * object carries over to the next request, and lists the achievement codes seeded for a learner.
 */
#include "tools/dev_backend/dev_kid_stuff.h"

#include "tools/dev_backend/dev_zovu.h"

namespace tessaly::devbackend {

std::vector<std::string> DevKidStuff::achievementsOf(const std::string& learner) {
    if (learner == "kiran-naidoo")
        return {"FIRST_MISSION", "PERFECT_ROUND", "STREAK_3"};
    return {};
}

bool DevKidStuff::handles(const QString& method, const QString& path) {
    return method == QLatin1String("GET") && path == QLatin1String("/v1/player/zovu");
}

DevKidStuff::Answer DevKidStuff::handle(const Json& home,
                                        std::optional<std::int64_t> balanceUnits) const {
    // The conditional yields a copy, whose life the reference extends to the end of the call. A
    // missing or non-string playerId becomes an empty id.
    const Json& id = home.contains("playerId") ? home["playerId"] : Json("");
    DevZovu::Context c;
    c.playerId = QString::fromStdString(id.is_string() ? id.get<std::string>() : std::string());
    c.balanceUnits = balanceUnits;
    DevZovu zovu;
    const DevZovu::Answer r = zovu.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/zovu"),
                                          QUrlQuery(), Json::object(), c);
    return {r.status, r.body};
}

} // namespace tessaly::devbackend
