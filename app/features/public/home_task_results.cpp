/*
 * Turns completed home lesson assignments from the gateway into rows of the local result shape.
 * The loader fetches the assignments and passes each one to the row builder, which takes the
 * report rows in the result or, if there are none, makes one row from the result and payload. A
 * second pass then fills gaps and stamps the remote markers on each row. Missing parts are looked
 * up as null or empty text, so even a malformed assignment gives a row.
 */
#include "app/features/public/home_task_results.h"

#include "app/api/node_backend_api.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <memory>

namespace tessaly::parent {

namespace {

// The trimmed text of the first candidate that is present and not blank.
QString firstNonBlank(std::initializer_list<const Json*> candidates) {
    // Candidates may be null pointers because at() answers one for a missing key. Their order is
    // their priority.
    for (const Json* c : candidates) {
        if (!c || c->is_null())
            continue;
        const QString t = json::textOf(*c).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// The pointer leads into the map, so it is valid only while the map lives unchanged. A key that
// holds JSON null gives a pointer to that null, not a null pointer.
const Json* at(const Json& map, const char* key) {
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A missing key becomes JSON null, so a built row still carries the key.
Json valueOf(const Json& map, const char* key) {
    const Json* v = at(map, key);
    return v ? *v : Json();
}

} // namespace

QList<Json> buildHomeTaskResultRows(const Json& assignment) {
    // Must outlive the two references below, which bind to it when a part is missing or no object;
    // lookups then find nothing.
    const Json noMap = Json::object();
    const Json* resultValue = at(assignment, "result");
    const Json* payloadValue = at(assignment, "payload");
    const Json& result = resultValue && resultValue->is_object() ? *resultValue : noMap;
    const Json& payload = payloadValue && payloadValue->is_object() ? *payloadValue : noMap;

    QString assignmentId = firstNonBlank({at(assignment, "id")});
    // An assignment without an id gets row ids such as "remote:remote:0".
    if (assignmentId.isEmpty())
        assignmentId = QStringLiteral("remote");
    // A named variable because the candidate list holds pointers. For assignment 42 the session id
    // falls back to "remote:42".
    const Json fallbackSession = json::str(QStringLiteral("remote:") + assignmentId);
    const QString sessionId = firstNonBlank({at(result, "sessionId"), &fallbackSession});
    const QString completedAt =
        firstNonBlank({at(result, "completedAt"), at(assignment, "completed_at"),
                       at(assignment, "submitted_at")});
    const QString studentSlug = firstNonBlank(
        {at(assignment, "student_slug"), at(assignment, "studentSlug"), at(result, "studentSlug")});

    QList<Json> rows;
    if (const Json* reportRows = at(result, "reportRows"); reportRows && reportRows->is_array())
        for (const Json& row : *reportRows)
            if (row.is_object())
                rows << row;
    // Also reached when the report list held no objects at all, since other entries were skipped.
    if (rows.isEmpty()) {
        // If the assignment has nothing but a title, both the story and its label become that
        // title.
        const QString story =
            firstNonBlank({at(result, "story"), at(result, "storyLabel"), at(payload, "story"),
                           at(payload, "storyLabel"), at(assignment, "title")});
        const QString storyLabel =
            firstNonBlank({at(result, "storyLabel"), at(payload, "storyLabel"),
                           at(payload, "story"), at(assignment, "title")});
        Json built = Json::object();
        built["type"] = "lesson_done";
        built["story"] = json::str(story);
        built["story_label"] = json::str(storyLabel);
        built["date_taken"] = json::str(completedAt);
        built["session_id"] = json::str(sessionId);
        built["score"] = valueOf(result, "lessonAccuracyPercent");
        built["reading_wpm"] = valueOf(result, "readingWpm");
        built["wpm"] = valueOf(result, "readingWpm");
        built["lpm"] = valueOf(result, "perceptReadingWpm");
        built["level"] = valueOf(result, "level");
        built["language"] = valueOf(result, "language");
        rows << built;
    }

    const Json* allStepsDone = at(result, "allStepsDone");
    // Only an explicit false makes the lesson partial; a missing value or one that is no boolean
    // counts as completed.
    const bool partial = allStepsDone && allStepsDone->is_boolean() && !allStepsDone->get<bool>();
    const Json* sections = at(result, "sectionStatusSummary");

    for (qsizetype i = 0; i < rows.size(); ++i) {
        Json& row = rows[i];
        // Prefers the row's own text, which is written back trimmed, and uses the fallback when it
        // is missing or blank.
        const auto own = [&row](const char* key, const QString& fallback) {
            const QString mine = firstNonBlank({at(row, key)});
            return json::str(mine.isEmpty() ? fallback : mine);
        };
        // Replaces an id the report row may bring and numbers by position: the second row of
        // assignment 42 becomes "remote:42:1".
        row["id"] = json::str(QStringLiteral("remote:%1:%2").arg(assignmentId).arg(i));
        row["student_slug"] = own("student_slug", studentSlug);
        row["session_id"] = own("session_id", sessionId);
        row["date_taken"] = own("date_taken", completedAt);
        row["lesson_context"] = "home";
        // Only a missing or null value is filled here, so a blank text stays, unlike in date_taken
        // above.
        if (!row.contains("lesson_completed_at") || row["lesson_completed_at"].is_null())
            row["lesson_completed_at"] = json::str(completedAt);
        row["lesson_status"] = partial ? "partial" : "completed";
        // Stored as JSON text, not as a nested array. Without a section list the row keeps
        // whatever it had under this key.
        if (sections && sections->is_array())
            row["lesson_sections_json"] = json::dump(*sections).toStdString();
        row["source"] = "remote_home_task";
        row["is_remote"] = true;
        row["remote_assignment_id"] = json::str(assignmentId);
    }
    return rows;
}

QCoro::Task<QList<Json>> loadCompletedHomeResults(api::NodeApiClient::Options client,
                                                  QString studentSlug, bool throwOnError) {
    QList<Json> rows;
    try {
        api::NodeBackendApi api(std::make_shared<api::NodeApiClient>(std::move(client)));
        auto fetch = api.getCatchupAssignments(studentSlug, QStringLiteral("completed"));
        const Json assignments = co_await std::move(fetch);
        for (const Json& assignment : assignments)
            rows << buildHomeTaskResultRows(assignment);
    } catch (...) {
        if (throwOnError)
            throw;
        debugLog(QStringLiteral("[home.results] ") + logErrorText(std::current_exception()));
        // Drops rows gathered before the failure as well, so the caller gets the whole list or
        // nothing.
        rows.clear();
    }
    co_return rows;
}

} // namespace tessaly::parent
