/*
 * Builds the two player answers on top of a base home record that the caller passes in. The home
 * route returns a decorated copy, while the learning route takes just the player id from the same
 * record. A completed lesson is remembered in a set and changes how Kiran's home reads from then
 * on.
 */
#include "tools/dev_backend/dev_player_home.h"

namespace tessaly::devbackend {

namespace {

using Json = DevPlayerHome::Json;

// A missing key, a value that is not a string or a record that is not an object all give an empty
// text instead of an exception.
QString playerHomeText(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

} // namespace

bool DevPlayerHome::handles(const QString& method, const QString& path) {
    return method == QLatin1String("GET") && (path == QLatin1String("/v1/player/home") ||
                                              path == QLatin1String("/v1/player/learning"));
}

// Separate from the set DevParent keeps, so a finished lesson must be reported to both for the
// child's and the parent's views to agree.
void DevPlayerHome::completeLesson(const QString& assignmentId) {
    completed_.insert(assignmentId);
}

// Takes the record by value, so the caller's base home stays as it was.
Json DevPlayerHome::decorated(Json home) const {
    const QString player = playerHomeText(home, "playerId");
    const bool student = playerHomeText(home, "sourceKind") == QLatin1String("student");
    const bool kiran = player == QLatin1String("kiran-naidoo");
    // Kiran is a riverside learner on server rewards with a lesson to do at home; Maya keeps her
    // legacy progress; the family's home player earns through the home rewards service.
    const bool rewards = kiran || !student;
    // Replaces any capabilities in the base record. Maya, whose source kind is "student", gets no
    // arcade rewards; Kiran gets them in any case, and so does a record with another source kind
    // or none.
    home["capabilities"] = Json{{"homeLessons", kiran},
                                {"arcade", true},
                                {"arcadeRewards", rewards},
                                {"familyMessages", true},
                                // Kiran's home is the family mission hub.
                                {"zovu", kiran}};
    if (kiran) {
        const bool done = completed_.contains(QString::fromLatin1(kKiranLesson));
        // A finished lesson reads "submitted" here, while the parent's list calls it "completed".
        home["homeLesson"] = Json{{"assignmentId", kKiranLesson},
                                  {"title", kKiranLessonTitle},
                                  {"status", done ? "submitted" : "assigned"},
                                  {"available", !done},
                                  {"isNew", !done},
                                  {"completed", done},
                                  {"submissionPending", false}};
        home["learningWorld"] = Json{{"tenantId", "vessa-dravek"},
                                     {"centreId", playerHomeText(home, "centreId").toStdString()},
                                     {"providerName", "Vessa Dravek"},
                                     {"centreName", "Riverside Reading Centre"},
                                     {"logoUrl", ""}};
    }
    return home;
}

DevPlayerHome::Answer DevPlayerHome::handle(const QString& method, const QString& path,
                                            const Json& home) const {
    // Checked again so that whatever passes the home test below can only be the learning route.
    if (!handles(method, path))
        return {404, Json{{"code", "NOT_FOUND"}, {"message", "No such player route."}}};
    if (path == QLatin1String("/v1/player/home"))
        return {200, decorated(home)};
    const QString player = playerHomeText(home, "playerId");
    Json activated = Json::array({"word_rocket", "memory_match"});
    if (player == QLatin1String("kiran-naidoo"))
        activated.push_back("hangman");
    return {200, Json{{"playerId", player.toStdString()},
                      {"activated", activated},
                      {"assignments", Json::array()}}};
}

} // namespace tessaly::devbackend
