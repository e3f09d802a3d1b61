/*
 * Turns assignment JSON into plain values, builds the command texts that are sent back, and forms
 * the paths for both. Reading is strict about the envelope and lenient inside it: a wrong version
 * or item list rejects the whole answer, while an unusable entry is merely skipped. A command is
 * serialised once, when it is made, and that text is what gets stored and compared. The remaining
 * functions supply request ids, due times and the test whether a game and level can be played
 * here.
 */
#include "app/features/family_learning/learning_assignments.h"

#include "app/api/path_segment.h"
#include "app/core/json.h"
#include "app/features/family_learning/learning_assignments_json.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include <QTimeZone>
#include <QUuid>
#include <cmath>

namespace tessaly::family {
namespace {

const char* const kAssignmentsVersion = "learning-assignments-v1";

// Accepts whole numbers written as floats: 3.0 gives 3, while 3.5 and text give nothing. The 1e9
// limit keeps the cast within the range of a 32-bit int, where a larger double would make it
// undefined.
std::optional<int> assignmentWholeNumber(const Json& value) {
    if (value.is_number_integer())
        return json::asWhole<int>(value);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e9)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

// Unlike the whole-number reader this keeps fractions, so a round count of 2.5 stays 2.5.
std::optional<double> assignmentNumber(const Json& value) {
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

LearningAssignment assignmentFromJson(const Json& item) {
    LearningAssignment a;
    a.id = json::toQString(json::member(item, "id"));
    a.title = json::toQString(json::member(item, "title"));
    a.message = json::toQString(json::member(item, "message"));
    a.centreName = json::toQString(json::member(item, "centreName"));
    const Json& sender = json::member(item, "assignedBy");
    // The sender's name is looked up only inside an object; with any other value assignedBy stays
    // empty.
    if (sender.is_object())
        a.assignedBy = json::toQString(json::member(sender, "name"));
    a.gameId = json::toQString(json::member(item, "gameId"));
    a.difficulty = assignmentWholeNumber(json::member(item, "difficulty"));
    a.language = json::toQString(json::member(item, "language"));
    a.targetRounds = assignmentNumber(json::member(item, "targetRounds"));
    a.completedRounds = assignmentNumber(json::member(item, "completedRounds"));
    a.status = json::toQString(json::member(item, "status"));
    // Kept as the text that was received, without parsing, so a malformed date does not cost the
    // whole assignment.
    const Json& due = json::member(item, "dueAt");
    if (due.is_string())
        a.dueAt = json::toQString(due);
    return a;
}

} // namespace

std::optional<LearningAssignmentsDocument>
LearningAssignmentsDocument::fromText(const QByteArray& text) {
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return learningAssignmentsFromJson(*parsed);
}

std::optional<LearningAssignmentsDocument> learningAssignmentsFromJson(const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    const Json& version = json::member(answer, "version");
    const Json& items = json::member(answer, "items");
    // The type test comes first because get<std::string>() throws on a value that is not a string.
    if (!version.is_string() || version.get<std::string>() != kAssignmentsVersion ||
        !items.is_array())
        return std::nullopt;
    LearningAssignmentsDocument d;
    for (const Json& item : items)
        if (item.is_object())
            d.items.append(assignmentFromJson(item));
    // The flags lean opposite ways. Assigning and hasMore need a literal true, so "yes" or 1
    // counts as false; shared is lost only by a literal false. An unclear answer thus never grants
    // the right to assign.
    d.canAssign = json::member(answer, "canAssign") == Json(true);
    d.shared = json::member(answer, "shared") != Json(false);
    d.hasMore = json::member(answer, "hasMore") == Json(true);
    const Json& activities = json::member(answer, "activities");
    if (activities.is_array()) {
        for (const Json& entry : activities) {
            if (!entry.is_object() || !json::member(entry, "gameId").is_string())
                continue;
            LearningAssignmentActivity activity;
            activity.gameId = json::toQString(json::member(entry, "gameId"));
            const Json& levels = json::member(entry, "levels");
            // Levels that are not whole numbers are dropped one by one: [1, 2.0, "3"] becomes 1
            // and 2. The activity itself is kept even if no level remains.
            if (levels.is_array())
                for (const Json& level : levels)
                    if (const auto l = assignmentWholeNumber(level))
                        activity.levels.append(*l);
            d.activities.append(std::move(activity));
        }
    }
    return d;
}

LearningAssignmentCommand LearningAssignmentCommand::create(const QString& requestId,
                                                            const Create& f) {
    Json body = Json::object();
    body["version"] = kAssignmentsVersion;
    body["kind"] = "create";
    body["requestId"] = json::str(requestId);
    // Title and message are trimmed before the text is fixed, so outer spaces do not reach the
    // stored command; the ids go in unchanged.
    body["title"] = json::str(f.title.trimmed());
    body["message"] = json::str(f.message.trimmed());
    body["gameId"] = json::str(f.gameId);
    body["difficulty"] = f.difficulty;
    body["language"] = json::str(f.language);
    body["targetRounds"] = f.targetRounds;
    // The dueAt member is present in each create body, as null when no date was chosen.
    body["dueAt"] = f.dueAt ? json::str(assignmentUtcText(*f.dueAt)) : Json(nullptr);
    LearningAssignmentCommand c;
    // From here on the text is what counts: equality compares it alone, and two creates with the
    // same fields but different request ids are different commands.
    c.text_ = json::dump(body);
    c.kind_ = QStringLiteral("create");
    c.requestId_ = requestId;
    return c;
}

LearningAssignmentCommand LearningAssignmentCommand::cancel(const QString& requestId,
                                                            const QString& assignmentId) {
    // Carries just the two ids besides version and kind. The requestId names this cancel command,
    // the assignmentId the assignment it is aimed at.
    Json body = Json::object();
    body["version"] = kAssignmentsVersion;
    body["kind"] = "cancel";
    body["requestId"] = json::str(requestId);
    body["assignmentId"] = json::str(assignmentId);
    LearningAssignmentCommand c;
    c.text_ = json::dump(body);
    c.kind_ = QStringLiteral("cancel");
    c.requestId_ = requestId;
    c.assignmentId_ = assignmentId;
    return c;
}

std::optional<LearningAssignmentCommand>
LearningAssignmentCommand::fromText(const QByteArray& text) {
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    LearningAssignmentCommand c;
    // The given bytes are kept instead of a fresh dump of the parsed object, since a new dump
    // could differ in spacing or member order. The parsed object only fills the fields read by
    // callers.
    c.text_ = text;
    c.kind_ = json::toQString(json::member(*parsed, "kind"));
    c.requestId_ = json::toQString(json::member(*parsed, "requestId"));
    c.assignmentId_ = json::toQString(json::member(*parsed, "assignmentId"));
    return c;
}

// Call this once for each new command, not for each attempt: a retry has to carry the id already
// inside the saved text.
QString newAssignmentRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QDateTime assignmentDueAt(const QDate& day) {
    // No time zone is passed, so the device's local zone applies. At UTC+2, 31 March 2026 becomes
    // 23:59 local time, which assignmentUtcText() writes as 2026-03-31T21:59:00.000Z.
    return QDateTime(day, QTime(23, 59));
}

QString assignmentUtcText(const QDateTime& moment) {
    // The conversion must come before formatting, because the Z is appended as plain text and
    // would otherwise label a local time as UTC.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool installedAssignment(const QString& gameId, std::optional<int> difficulty,
                         const QString& language) {
    if (!difficulty || (language != QLatin1String("en") && language != QLatin1String("af")))
        return false;
    for (const auto& activity : arcade::DevelopmentalCatalogue::activities()) {
        const auto& game = activity.definition;
        // The first activity with this id decides, and the search ends there even when the answer
        // is false. An id that the catalogue does not hold falls through to false below.
        if (game.id == gameId)
            return game.enabled && !game.planned && !game.check &&
                   activity.steps.contains(*difficulty);
    }
    return false;
}

QString assignmentsFamilyPath(const QString& familyId, const QString& playerId) {
    // For ids "f1" and "p2" this gives "/f1/players/p2/learning/assignments-v1". Each id passes
    // through pathSegment() so that it stays a single part of the path.
    return QLatin1Char('/') + api::pathSegment(familyId) + QStringLiteral("/players/") +
           api::pathSegment(playerId) + QStringLiteral("/learning/assignments-v1");
}

QString assignmentsChildPath() {
    return QStringLiteral("/learning/assignments-v1");
}

QString assignmentsStaffPath(const QString& studentSlug) {
    return QStringLiteral("/students/") + api::pathSegment(studentSlug) +
           QStringLiteral("/learning/assignments-v1");
}

QString assignmentResultsPath(const QString& assignmentsPath, const QString& assignmentId) {
    // Takes a path made by one of the functions above, so only the new id is turned into a
    // segment. With the child's path and id "a7" the result is
    // "/learning/assignments-v1/a7/results".
    return assignmentsPath + QLatin1Char('/') + api::pathSegment(assignmentId) +
           QStringLiteral("/results");
}

} // namespace tessaly::family
