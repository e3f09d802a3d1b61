/*
 * Answers the listing of learning worlds and the call that connects a family to one of them, both
 * from a list fixed in code. handles() is meant to be asked first: handle() takes any GET as the
 * listing and anything else as a connect. Nothing is stored, so a world still lists as not
 * connected after a successful connect.
 */
#include "tools/dev_backend/dev_learning_worlds.h"

#include <QStringList>

namespace tessaly::devbackend {
namespace {

const char* const kWorldsPath = "/v1/auth/tenants";

DevLearningWorlds::Json devWorlds() {
    using Json = DevLearningWorlds::Json;
    return Json::array({
        Json{{"id", "riverside"},
             {"name", "Riverside Reading"},
             {"connected", true},
             {"canConnect", true}},
        Json{{"id", "vessa-dravek"},
             {"name", "Vessa Dravek"},
             {"connected", false},
             {"canConnect", true}},
        Json{{"id", "hillcrest-library"},
             {"name", "Hillcrest Library"},
             {"connected", false},
             {"canConnect", false}},
    });
}

// The world id of ".../tenants/<id>/connect"; empty for any other path.
QString connectTarget(const QString& path) {
    // Empty parts are dropped, so "/v1/auth/tenants/riverside/connect" gives five parts with the
    // id at index 3, while "/v1/auth/tenants//connect" gives four and yields no id.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts); // v1 auth tenants id connect
    if (parts.size() != 5 || parts[4] != QLatin1String("connect"))
        return {};
    return parts[3];
}

} // namespace

bool DevLearningWorlds::handles(const QString& method, const QString& path) {
    if (method == QLatin1String("GET"))
        return path == QLatin1String(kWorldsPath);
    return method == QLatin1String("POST") && path.startsWith(QLatin1String(kWorldsPath)) &&
           !connectTarget(path).isEmpty();
}

DevLearningWorlds::Answer DevLearningWorlds::handle(const QString& method, const QString& path,
                                                    const Json& body, const ProviderLogin& login) {
    if (method == QLatin1String("GET"))
        return {200, Json{{"items", devWorlds()}}};
    const QString tenant = connectTarget(path);
    // Starts false, so an id that matches no world gets the same 404 as a listed world that cannot
    // be connected.
    bool canConnect = false;
    for (const Json& w : devWorlds())
        if (w["id"] == tenant.toStdString())
            canConnect = w["canConnect"].get<bool>();
    if (!canConnect)
        return {404, Json{{"error", "This learning world cannot be connected online yet."}}};
    // A missing or non-string field reads as empty and goes to the login that way.
    const auto text = [&body](const char* key) {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                   : QString();
    };
    // An unset login counts as no match and ends in the 401. Only the email is trimmed, since
    // spaces may belong to a password.
    std::optional<Json> answer =
        login ? login(text("email").trimmed(), text("password")) : std::nullopt;
    if (!answer)
        return {401,
                Json{{"error", "The email or password is not right for this learning world."}}};
    (*answer)["tenantId"] = tenant.toStdString();
    return {200, *answer};
}

} // namespace tessaly::devbackend
