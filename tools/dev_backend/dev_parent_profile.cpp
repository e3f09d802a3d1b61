/*
 * Serves one family's parent profile and holds the chosen avatars in memory by family id. Each
 * request passes the same gates in order: claims, role, ownership of the family, then method. An
 * account without access therefore gets 401 or 403 whatever method it uses, and learns nothing of
 * the stored avatar.
 */
#include "tools/dev_backend/dev_parent_profile.h"

#include "tools/dev_backend/dev_text.h"

#include <QDateTime>

namespace tessaly::devbackend {

namespace {

using Json = DevParentProfile::Json;

DevParentProfile::Answer profileFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"error", message}, {"message", message}}};
}

const QStringList& profileAvatarIds() {
    static const QStringList ids{QStringLiteral("zovu"),  QStringLiteral("orbit"),
                                 QStringLiteral("luna"),  QStringLiteral("comet"),
                                 QStringLiteral("cosmo"), QStringLiteral("pixel")};
    return ids;
}

} // namespace

DevParentProfile::DevParentProfile(Options options) : options_(std::move(options)) {}

// Empty parts are dropped, so a trailing or doubled slash still matches. The method is left to
// handle, which answers 405 for an unsupported one.
bool DevParentProfile::handles(const QString& path) {
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.size() == 4 && parts[0] == QLatin1String("v1") &&
           parts[1] == QLatin1String("families") && parts[3] == QLatin1String("parent-profile");
}

DevParentProfile::Answer DevParentProfile::handle(const QString& method, const QString& path,
                                                  const Json& body,
                                                  const std::optional<Json>& claims) {
    // Has to stay first, as the checks below dereference the claims.
    if (!claims)
        return profileFailure(401, "BAD_TOKEN", "invalid token");
    if (trimmedAt(*claims, "role") == QLatin1String("player"))
        return profileFailure(403, "FAMILY_FORBIDDEN", "A Player cannot open the family services.");
    const QString familyId = path.split(u'/', Qt::SkipEmptyParts).value(2);
    // Without an ownsFamily callback everyone is refused. Testing it before the call matters,
    // because calling an empty std::function throws.
    if (!options_.ownsFamily || !options_.ownsFamily(*claims) ||
        !options_.familyIds.contains(familyId))
        return profileFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
    if (method == QLatin1String("POST")) {
        const QString avatar = trimmedAt(body, "avatar");
        if (!profileAvatarIds().contains(avatar))
            return profileFailure(422, "AVATAR_INVALID", "Choose one of the six avatars.");
        // A later choice replaces the earlier one. The time in the answer is not stored, so GET
        // does not return it.
        avatars_.insert(familyId, avatar);
        if (options_.log)
            options_.log(QStringLiteral("parent avatar of ") + familyId + QStringLiteral(": ") +
                         avatar);
        return {200, Json{{"avatar", u8(avatar)},
                          {"updatedAt",
                           u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}}};
    }
    if (method != QLatin1String("GET"))
        return profileFailure(405, "METHOD_NOT_ALLOWED", "Only GET and POST.");
    // The default is supplied on reading and not saved.
    return {200, Json{{"familyId", u8(familyId)},
                      {"avatar", u8(avatars_.value(familyId, QStringLiteral("zovu")))}}};
}

} // namespace tessaly::devbackend
