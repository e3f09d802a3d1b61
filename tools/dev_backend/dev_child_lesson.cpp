/*
 * Answers a child's player calls in three groups: starting the home lesson, reporting its
 * completion, and the child's rewards. handles() decides from method, path and role whether a call
 * belongs here, and handle() then tries the groups in that order. The child's id comes from the
 * home record and the tenant from the claims; the completion and rewards groups are held to that
 * child. The services and hooks in Context may be empty, and each is tested before use.
 */
#include "tools/dev_backend/dev_child_lesson.h"

#include "tests/support/rewards_server/rewards_server.h"
#include "tools/dev_backend/dev_lesson_completion.h"
#include "tools/dev_backend/dev_text.h"

#include <QRegularExpression>
#include <QUrl>

namespace tessaly::devbackend {

namespace {

using Json = DevChildLesson::Json;

DevChildLesson::Answer childLessonFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"message", message}}};
}

bool isPlayerCredential(const std::optional<Json>& claims) {
    return claims && trimmedAt(*claims, "role") == QLatin1String("player");
}

// Captures the learner's slug as one path segment, still percent-encoded. The tail must start with
// a slash, so .../ava/rewards/x matches and .../ava/rewardsx does not.
const QRegularExpression& childRewardsPath() {
    static const QRegularExpression re(
        QStringLiteral("^/v1/app/arcade/students/([^/]+)/(rewards|lumarok|lumarok-v2)(/.*)?$"));
    return re;
}

// An empty id fails as well, which keeps it from equalling an empty id in the lesson compared
// later.
const QRegularExpression& childAssignmentId() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    return re;
}

} // namespace

// The start path is taken whatever the claims say, even without any. The other paths are taken
// only for the player role, so for other callers this returns false.
bool DevChildLesson::handles(const QString& method, const QString& path,
                             const std::optional<Json>& claims) {
    if (method == QLatin1String("POST") && path == QLatin1String(kStartPath))
        return true;
    if (!isPlayerCredential(claims))
        return false;
    return LessonCompletions::handles(method, path) || childRewardsPath().match(path).hasMatch();
}

DevChildLesson::Answer DevChildLesson::handle(const QString& method, const QString& path,
                                              const Json& body, const Json& home,
                                              const Json& claims, const Context& c) const {
    const QString child = trimmedAt(home, "playerId");
    const QString tenant = trimmedAt(claims, "tenantId");
    // The home's centre wins; the claims' centre is used only when the home names none.
    const QString centre = trimmedAt(home, "centreId").isEmpty() ? trimmedAt(claims, "centreId")
                                                                 : trimmedAt(home, "centreId");
    const bool centreLearner = trimmedAt(home, "sourceKind") == QLatin1String("student");
    // Tests the rewards pointer first, so a true result also means c.rewards may be dereferenced.
    const auto onRewards = [&](const QString& slug) {
        return c.rewards && c.rewards->hasLearner(tenant.toStdString(), slug.toStdString());
    };

    if (method == QLatin1String("POST") && path == QLatin1String(kStartPath)) {
        const QString id = stringAt(body, "assignmentId");
        if (!childAssignmentId().match(id).hasMatch())
            return childLessonFailure(400, "ASSIGNMENT_INVALID", "assignmentId is required.");
        if (!centreLearner)
            return childLessonFailure(403, "CENTRE_LEARNER_ONLY",
                                      "Only a centre learner has centre lessons.");
        // A home without a lesson gives an empty object here and so ends in the same 404 as an id
        // that isn't the child's. The 409 is therefore given only for the child's own lesson.
        const Json lesson = home.value("homeLesson", Json::object());
        if (!lesson.is_object() || stringAt(lesson, "assignmentId") != id)
            return childLessonFailure(404, "ASSIGNMENT_NOT_FOUND", "No such lesson for you.");
        if (lesson.value("completed", false) == true)
            return childLessonFailure(409, "ASSIGNMENT_COMPLETED", "This lesson is done.");
        const std::optional<Json> row = c.learner ? c.learner(centre, child) : std::nullopt;
        if (!row)
            return childLessonFailure(404, "STUDENT_NOT_FOUND", "Student not found.");
        // Works on a copy of the row and sets its slug to the child's id, so that student.slug and
        // studentId agree in the answer.
        Json student = *row;
        student["slug"] = u8(child);
        Json payload{{"student", student},
                     {"homeTaskId", u8(id)},
                     {"title", lesson.value("title", Json("Home lesson"))}};
        if (c.settings)
            payload["lessonSettingsSnapshot"] = c.settings(centre, child);
        Json answer{{"activity",
                     {{"kind", "lesson"},
                      {"studentId", u8(child)},
                      {"assignmentId", u8(id)},
                      {"centreId", u8(centre)},
                      {"payload", payload}}}};
        if (onRewards(child))
            answer["rewardAccount"] = c.rewards->account(tenant.toStdString(), child.toStdString());
        return {200, answer};
    }

    // The lesson's own calls: only ever for the child the credential names.
    if (LessonCompletions::handles(method, path) && c.completions) {
        // onRewards refers to locals of this call, so the caller object must not outlive it.
        LessonCompletions::Caller caller;
        caller.sees = [child](const QString& slug) { return slug == child; };
        caller.onRewardsScheme = onRewards;
        const LessonCompletions::Answer r = c.completions->handle(method, path, body, caller);
        static const QRegularExpression assignment(
            QStringLiteral("^/v1/app/catchup-assignments/([^/]+)/completed$"));
        // The hook runs only after a 200 and only for an assignment's completed path; other
        // completion calls pass through without it. The id is decoded first: hw%2D7 is reported as
        // hw-7.
        if (const auto m = assignment.match(path);
            r.status == 200 && m.hasMatch() && c.lessonCompleted)
            c.lessonCompleted(QUrl::fromPercentEncoding(m.captured(1).toUtf8()));
        return {r.status, r.body};
    }
    if (const auto m = childRewardsPath().match(path); m.hasMatch() && c.rewards) {
        // The slug is compared after decoding, so an encoded spelling of the child's own id is
        // still accepted.
        if (QUrl::fromPercentEncoding(m.captured(1).toUtf8()) != child)
            return childLessonFailure(403, "OTHER_LEARNER", "Not this child's rewards.");
        // The rewards server takes paths without the /v1/app/arcade prefix: it gets
        // /students/ava/rewards, with any percent-encoding left as it came.
        const rewards::Reply r = c.rewards->handle(
            method.toStdString(), path.mid(QStringLiteral("/v1/app/arcade").size()).toStdString(),
            body, tenant.toStdString());
        return {r.status, r.body};
    }
    // Also reached when the path fits a group but its service is absent from the context.
    return childLessonFailure(404, "API_ROUTE_UNAVAILABLE", "No such player route.");
}

} // namespace tessaly::devbackend
