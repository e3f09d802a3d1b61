#include "app/features/family_missions/zovu_mission_row.h"

#include "app/core/json_numbers.h"

#include <climits>

namespace tessaly::family {
namespace {

std::optional<QString> text(const Json& object, const char* key) {
    const Json& value = json::member(object, key);
    if (!value.is_string())
        return std::nullopt;
    return json::toQString(value);
}

// Read as the hub's records read it, so the row and the record agree: a whole JSON number of at
// least 0.
std::optional<qint64> whole(const Json& object, const char* key) {
    return json::asCount<qint64>(json::member(object, key));
}

// The level is printed as it comes: a text as it stands, any other value as its JSON.
QString band(const Json& activity) {
    const Json& value = json::member(activity, "band");
    if (value.is_null())
        return {};
    if (value.is_string())
        return json::toQString(value);
    return QString::fromStdString(value.dump());
}

} // namespace

ZovuMissionFacts zovuMissionFacts(const Json& row) {
    ZovuMissionFacts facts;
    const Json& activity = json::member(row, "activity");
    if (activity.is_object()) {
        ZovuMissionActivity a;
        a.kind = text(activity, "kind");
        a.game = text(activity, "game");
        a.band = band(activity);
        a.language = text(activity, "language").value_or(QString());
        if (const std::optional<qint64> p = whole(activity, "minimumAccuracyPercent"))
            if (*p >= INT_MIN && *p <= INT_MAX)
                a.minimumAccuracyPercent = int(*p);
        facts.activity = std::move(a);
    }
    facts.verification = text(row, "verification").value_or(QString());
    facts.status = text(row, "status").value_or(QString());
    facts.stars = whole(row, "stars");
    return facts;
}

} // namespace tessaly::family
