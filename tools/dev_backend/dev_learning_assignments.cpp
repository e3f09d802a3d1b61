/*
 * Keeps a list of practice assignments per learner and answers the family, the child and the
 * centre staff from it. A path goes through target, and handle then reads the list or hands a
 * staff POST to command, which creates or cancels. countRound changes the same list from the other
 * side: it adds played rounds to open assignments and closes those that reach their target.
 * Successful command answers are kept by requestId beside the list, so a repeated command is
 * answered without being carried out again.
 */
#include "tools/dev_backend/dev_learning_assignments.h"

#include "app/core/json.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace tessaly::devbackend {
namespace {

using Json = DevLearningAssignments::Json;

const char* const kAssignVersion = "learning-assignments-v1";

DevLearningAssignments::Answer assignRefused(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"message", message}}};
}

// A missing key and a value that is not text both give an empty string, so callers need one check
// for the two.
std::string assignText(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Trimming comes before the length checks, so a title of spaces counts as empty and is refused.
QString assignTrimmed(const Json& body, const char* key) {
    return QString::fromStdString(assignText(body, key)).trimmed();
}

std::optional<int> assignWhole(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end())
        return std::nullopt;
    return json::asWhole<int>(*it);
}

// The dueAt key is written even without a date, as null, which is the shape that the create
// command stores too.
Json seededAssignment(const char* id, const char* title, const char* message, const char* game,
                      int difficulty, int target, int completed, const char* status,
                      const QDateTime& created, std::optional<QDateTime> due) {
    return Json{
        {"id", id},
        {"title", title},
        {"message", message},
        {"centreName", "Riverside Reading Centre"},
        {"assignedBy", Json{{"name", "Lerato Dube"}}},
        {"gameId", game},
        {"difficulty", difficulty},
        {"language", "en"},
        {"targetRounds", target},
        {"completedRounds", completed},
        {"status", status},
        {"createdAt", created.toString(Qt::ISODateWithMs).toStdString()},
        {"dueAt", due ? Json(due->toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr)}};
}

} // namespace

// The results part is optional in the patterns, and a group that took no part in the match gives
// an empty string. That is how handle tells the list from one assignment's results:
// ".../assignments-v1" leaves resultsOf empty and ".../assignments-v1/a1/results" sets it to "a1".
std::optional<DevLearningAssignments::Target> DevLearningAssignments::target(const QString& path) {
    static const QRegularExpression family(QStringLiteral(
        "^/v1/families/([^/]+)/players/([^/]+)/learning/assignments-v1(?:/([^/]+)/results)?$"));
    static const QRegularExpression child(
        QStringLiteral("^/v1/player/learning/assignments-v1(?:/([^/]+)/results)?$"));
    static const QRegularExpression staff(QStringLiteral(
        "^/v1/app/arcade/students/([^/]+)/learning/assignments-v1(?:/([^/]+)/results)?$"));
    if (const auto m = family.match(path); m.hasMatch())
        return Target{Who::family, m.captured(1), m.captured(2), m.captured(3)};
    if (const auto m = child.match(path); m.hasMatch())
        return Target{Who::child, QString(), QString(), m.captured(1)};
    if (const auto m = staff.match(path); m.hasMatch())
        return Target{Who::staff, QString(), m.captured(1), m.captured(2)};
    return std::nullopt;
}

// Seeds one open and one finished assignment, newest first. The open one stands at 1 of 3, so two
// more matching rounds complete it; the finished one can neither be cancelled nor counted further.
DevLearningAssignments::DevLearningAssignments() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Learner& kiran = learners_[QStringLiteral("kiran-naidoo")];
    kiran.items.push_back(seededAssignment(
        "assignment-kiran-rockets", "Word Rocket warm-up",
        "Three short rounds before our next session, please.", "word_rocket", 2, 3, 1, "assigned",
        now.addDays(-2), QDateTime(now.date().addDays(7), QTime(21, 59), Qt::UTC)));
    kiran.items.push_back(seededAssignment("assignment-kiran-story", "Story detective", "",
                                           "story_detective", 1, 2, 2, "completed",
                                           now.addDays(-10), std::nullopt));
}

// The one list of what may be assigned: read offers it to staff and command checks against it, so
// the two cannot differ. The levels need not be consecutive; story_detective has 1, 3 and 5, and
// level 2 is refused.
Json DevLearningAssignments::activities() {
    return Json::array({Json{{"gameId", "word_rocket"}, {"levels", Json::array({1, 2, 3})}},
                        Json{{"gameId", "story_detective"}, {"levels", Json::array({1, 3, 5})}},
                        Json{{"gameId", "space_radar"}, {"levels", Json::array({1, 2, 3})}},
                        Json{{"gameId", "meteor_maths"}, {"levels", Json::array({1, 2, 3})}}});
}

// The activities are filled in only for a viewer who may assign; others get an empty list under
// the same key.
DevLearningAssignments::Answer DevLearningAssignments::read(const Learner& l,
                                                            bool canAssign) const {
    Json items = Json::array();
    for (const Json& item : l.items)
        items.push_back(item);
    return {200, Json{{"version", kAssignVersion},
                      {"items", std::move(items)},
                      {"canAssign", canAssign},
                      {"shared", true},
                      {"hasMore", false},
                      {"activities", canAssign ? activities() : Json::array()}}};
}

// Expects an object body, which handle has checked. The order is version, requestId, stored answer
// and then the command itself, so a repeat is recognised before its fields are examined.
DevLearningAssignments::Answer DevLearningAssignments::command(Learner& l, const Json& body) {
    if (assignText(body, "version") != kAssignVersion)
        return assignRefused(400, "ASSIGNMENT_VERSION", "Unknown assignment version.");
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    const std::string requestId = assignText(body, "requestId");
    if (!uuid.match(QString::fromStdString(requestId)).hasMatch())
        return assignRefused(400, "ASSIGNMENT_REQUEST_ID", "A requestId is required.");
    // A repeated create gets the first answer with the same id and adds no second assignment. The
    // answers are kept per learner, so the same requestId for another learner is a new command.
    if (const auto seen = l.answers.find(requestId); seen != l.answers.end())
        return seen->second;
    const std::string kind = assignText(body, "kind");
    Answer answer;
    if (kind == "create") {
        const QString title = assignTrimmed(body, "title");
        const QString message = assignTrimmed(body, "message");
        const QString game = assignTrimmed(body, "gameId");
        const auto level = assignWhole(body, "difficulty");
        const auto rounds = assignWhole(body, "targetRounds");
        const std::string language = assignText(body, "language");
        // Becomes true only when game and level match together, and the level is tested for
        // presence before it is read. A true value thus guarantees that level is set when the
        // assignment is built below.
        bool offered = false;
        for (const Json& a : activities())
            if (a["gameId"] == game.toStdString() && level)
                for (const Json& v : a["levels"])
                    offered = offered || v == *level;
        // The key itself is required: null means no due date, while leaving it out is refused. A
        // text must parse as an ISO date and time.
        const auto due = body.find("dueAt");
        const bool dueOk = due != body.end() &&
                           (due->is_null() ||
                            (due->is_string() &&
                             QDateTime::fromString(QString::fromStdString(due->get<std::string>()),
                                                   Qt::ISODateWithMs)
                                 .isValid()));
        // The limits are inclusive, so a title of 100 UTF-16 units and 20 rounds pass. The test
        // for missing rounds must stand before the comparisons that read the value.
        if (title.isEmpty() || title.size() > 100 || message.size() > 400 || !offered ||
            (language != "en" && language != "af") || !rounds || *rounds < 1 || *rounds > 20 ||
            !dueOk)
            return assignRefused(400, "ASSIGNMENT_INVALID",
                                 "Check the title, game, level, language, rounds and due date.");
        // The number is taken after the checks, so a refused create uses none up. The counter is
        // shared by the learners, which keeps the numbered ids distinct across their lists.
        const std::string id = "assignment-" + std::to_string(next_++);
        // Inserted at the front to keep the newest first, as in the seeded list.
        l.items.insert(
            l.items.begin(),
            Json{{"id", id},
                 {"title", title.toStdString()},
                 {"message", message.toStdString()},
                 {"centreName", "Riverside Reading Centre"},
                 {"assignedBy", Json{{"name", "Lerato Dube"}}},
                 {"gameId", game.toStdString()},
                 {"difficulty", *level},
                 {"language", language},
                 {"targetRounds", *rounds},
                 {"completedRounds", 0},
                 {"status", "assigned"},
                 {"createdAt",
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                 {"dueAt", *due}});
        answer = {200, Json{{"id", id}, {"status", "assigned"}}};
    } else if (kind == "cancel") {
        const std::string id = assignText(body, "assignmentId");
        auto it = std::find_if(l.items.begin(), l.items.end(),
                               [&](const Json& item) { return item["id"] == id; });
        if (it == l.items.end())
            return assignRefused(404, "ASSIGNMENT_NOT_FOUND", "This assignment is not listed.");
        // Only an open assignment can be cancelled. One completed by countRound gets the 409 and
        // stays listed.
        if ((*it)["status"] != "assigned")
            return assignRefused(409, "ASSIGNMENT_NOT_OPEN", "This assignment is already closed.");
        // A cancelled assignment leaves the list altogether. Cancelling it again under a new
        // requestId gives the 404, whereas repeating the old requestId returns the stored answer.
        l.items.erase(it);
        answer = {200, Json{{"id", id}, {"status", "cancelled"}}};
    } else {
        return assignRefused(400, "ASSIGNMENT_KIND", "kind is create or cancel.");
    }
    // The refusals have returned before this point, so only successes are remembered and a
    // corrected command may use the same requestId again.
    l.answers[requestId] = answer;
    return answer;
}

// The learner to act on comes as its own argument and not from the target, since a child's path
// names none. Whether the caller may see that learner has to be settled beforehand; canAssign
// governs posting and the offered activities.
DevLearningAssignments::Answer DevLearningAssignments::handle(const QString& method,
                                                              const Target& t,
                                                              const QString& learner,
                                                              const Json& body, bool canAssign) {
    // Creates an empty record for a learner not seen before, so such a learner gets an empty list
    // and not an error.
    Learner& l = learners_[learner];
    if (!t.resultsOf.isEmpty()) {
        if (method != QLatin1String("GET"))
            return assignRefused(405, "METHOD_NOT_ALLOWED", "Results are read only.");
        const bool listed = std::any_of(l.items.begin(), l.items.end(), [&](const Json& item) {
            return item["id"] == t.resultsOf.toStdString();
        });
        if (!listed)
            return assignRefused(404, "ASSIGNMENT_NOT_FOUND", "This assignment is not listed.");
        // Rounds arrive through the child's result upload; the list counts them.
        return {200, Json{{"items", Json::array()},
                          {"hasMore", false},
                          {"learnerId", learner.toStdString()},
                          {"playerId", learner.toStdString()},
                          {"centreId", "centre-riverside"},
                          {"centreSharing", true},
                          {"shared", true}}};
    }
    if (method == QLatin1String("GET"))
        return read(l, canAssign);
    // The method is checked before the right to assign, so a DELETE gets 405 from any viewer and
    // only a POST can get the 403.
    if (method != QLatin1String("POST"))
        return assignRefused(405, "METHOD_NOT_ALLOWED", "GET or POST.");
    if (!canAssign)
        return assignRefused(403, "ASSIGNMENT_ACCESS_DENIED",
                             "Only the learner's centre staff assign practice.");
    if (!body.is_object())
        return assignRefused(400, "ASSIGNMENT_INVALID", "The command is a JSON object.");
    return command(l, body);
}

// A learner without a record is ignored and none is created, as there would be no assignment to
// count for.
void DevLearningAssignments::countRound(const QString& learner, const QString& gameId,
                                        int difficulty, const QString& language,
                                        const QString& completedAt) {
    auto found = learners_.find(learner);
    if (found == learners_.end())
        return;
    const QDateTime at = QDateTime::fromString(completedAt, Qt::ISODateWithMs);
    // The loop goes on after a match, so one round counts for each open assignment with the same
    // game, difficulty and language.
    for (Json& item : found->second.items) {
        if (item["status"] != "assigned" || item["gameId"] != gameId.toStdString() ||
            item["difficulty"] != difficulty || item["language"] != language.toStdString())
            continue;
        const QDateTime created = QDateTime::fromString(
            QString::fromStdString(item.value("createdAt", "")), Qt::ISODateWithMs);
        // A round finished before the assignment was created does not count; one finished at the
        // same moment does. If either time cannot be read, the comparison is left out and the
        // round counts.
        if (at.isValid() && created.isValid() && at < created)
            continue;
        // With a target of 3 and 1 done, the next round gives 2 and stays open, and the one after
        // gives 3 and completes it. From then on the status check above skips the assignment, so
        // the count stops at the target.
        const int done = item.value("completedRounds", 0) + 1;
        item["completedRounds"] = done;
        if (done >= item.value("targetRounds", 1))
            item["status"] = "completed";
    }
}

} // namespace tessaly::devbackend
