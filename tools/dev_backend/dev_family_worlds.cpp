/*
 * Answers a learner's player home from values written out in handle and built anew for each
 * request. The checks run in the order claims, method, slug, so a request that fails several gets
 * the earliest status of 401, 405 and 404. The logo origin given at construction is the state it
 * holds.
 */
#include "tools/dev_backend/dev_family_worlds.h"

namespace tessaly::devbackend {

namespace {

const QString kPlayerHomes = QStringLiteral("/v1/families/player-homes/");

DevFamilyWorlds::Json worldsError(int status, const char* message) {
    return DevFamilyWorlds::Json{{"error", message}, {"status", status}};
}

} // namespace

DevFamilyWorlds::DevFamilyWorlds(QString logoOrigin) : logoOrigin_(std::move(logoOrigin)) {}

bool DevFamilyWorlds::handles(const QString& path) {
    return path.startsWith(kPlayerHomes);
}

DevFamilyWorlds::Answer DevFamilyWorlds::handle(const QString& method, const QString& path,
                                                const std::optional<Json>& claims) const {
    if (!claims)
        return {401, worldsError(401, "Sign in first.")};
    if (method != QLatin1String("GET"))
        return {405, worldsError(405, "Only GET here.")};
    // The prefix is cut by length alone, so handles must have accepted the path first. A trailing
    // slash or a further segment stays in the slug and ends in the 404.
    const QString slug = path.mid(kPlayerHomes.size());
    if (slug != QLatin1String("kiran-naidoo"))
        return {404, worldsError(404, "No player home for this learner.")};
    // Without an origin the URL stays empty, since the path alone would not name a host to load
    // from.
    const QString logo =
        logoOrigin_.isEmpty() ? QString() : logoOrigin_ + QStringLiteral("/logo/vessa-dravek.png");
    Json world{{"tenantId", "vessa-dravek"},
               {"centreId", "riverside"},
               {"providerName", "Vessa Dravek"},
               {"centreName", "Riverside Reading Centre"},
               {"logoUrl", logo.toStdString()}};
    Json open{{"id", "home-lesson-kiran-1"},   {"status", "assigned"},
              {"studentSlug", "kiran-naidoo"}, {"franchiseId", "riverside"},
              {"assignmentDay", "Thursday"},   {"title", "Market day words"}};
    Json done{{"id", "home-lesson-kiran-0"}, {"status", "submitted"}, {"completed", true}};
    return {200, Json{{"sourceKind", "student"},
                      {"centreId", "riverside"},
                      {"displayName", "Kiran"},
                      {"learningWorld", world},
                      {"assignments", Json::array({open})},
                      {"recent", Json::array({done})}}};
}

} // namespace tessaly::devbackend
