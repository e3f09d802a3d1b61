/*
 * Serves four routes, each a block in handle() that returns on its own, with records held in
 * memory. The lesson completion POST stores a result by learner and session, and the reward GET
 * later works out its receipt from that record. XP totals and home assignments are kept apart and
 * play no part in a receipt. Access to a learner is decided by the callbacks in Caller, which also
 * turn a player id into a slug.
 */
#include "tools/dev_backend/dev_lesson_completion.h"

#include "app/core/json.h"
#include "tools/dev_backend/dev_text.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace tessaly::devbackend {

namespace {

using Json = LessonCompletions::Json;

// Without a code the body holds the message alone, with no null "code" key.
LessonCompletions::Answer completionFailure(int status, const char* message,
                                            const char* code = nullptr) {
    LessonCompletions::Answer a{status, Json{{"message", message}}};
    if (code)
        a.body["code"] = code;
    return a;
}

// Compiled once, on first use. The capture takes exactly one path segment, still percent-encoded.
const QRegularExpression& completionPath() {
    static const QRegularExpression re(
        QStringLiteral("^/v1/app/students/([^/]+)/lesson-completions$"));
    return re;
}
const QRegularExpression& assignmentPath() {
    static const QRegularExpression re(
        QStringLiteral("^/v1/app/catchup-assignments/([^/]+)/completed$"));
    return re;
}
const QRegularExpression& rewardPath() {
    static const QRegularExpression re(
        QStringLiteral("^/v1/app/arcade/players/([^/]+)/lesson-rewards/([^/]+)$"));
    return re;
}

// Applied to a capture after matching, so "a%2Fb" matches as one segment and becomes "a/b" only
// here.
QString decoded(const QString& part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

// Repeats the route conditions of handle(), so a new route has to be added in both places;
// handle() answers 404 to whatever none of its blocks takes.
bool LessonCompletions::handles(const QString& method, const QString& path) {
    if (method == u"POST")
        return path == u"/v1/app/xp/add" || completionPath().match(path).hasMatch() ||
               assignmentPath().match(path).hasMatch();
    return method == u"GET" && rewardPath().match(path).hasMatch();
}

LessonCompletions::Answer LessonCompletions::handle(const QString& method, const QString& path,
                                                    const Json& body, const Caller& caller) {
    if (method == u"POST" && path == u"/v1/app/xp/add") {
        const QString slug = trimmedAt(body, "studentSlug");
        if (!caller.sees(slug))
            return completionFailure(404, "Student not found.");
        // Comes before the xp value is read, so a learner on the scheme gets the 426 even when xp
        // is missing, and no points are added.
        if (caller.onRewardsScheme(slug))
            return completionFailure(426, "This learner has moved to the new rewards scheme.",
                                     "REWARDS_UPGRADE_REQUIRED");
        const auto xp = body.find("xp");
        // A missing xp and one that is not a whole number both end up as no value, and so share
        // the 400 below.
        const std::optional<qint64> points =
            xp == body.end() ? std::nullopt : json::asWhole<qint64>(*xp);
        if (!points)
            return completionFailure(400, "xp must be a whole number.");
        const QString event = trimmedAt(body, "eventId");
        // Events are remembered per learner, so two learners may use the same event id. A call
        // without an event id is added every time: 20 points sent twice as "e1" leave 20, sent
        // twice with no event they leave 40.
        if (event.isEmpty() || !xpEvents_.contains(slug + u'|' + event)) {
            xpEvents_.insert(slug + u'|' + event);
            xp_[slug] += *points;
        }
        return {200, Json{{"ok", true}, {"lessonXp", xp_.value(slug)}}};
    }
    if (const auto m = completionPath().match(path); method == u"POST" && m.hasMatch()) {
        const QString slug = decoded(m.captured(1));
        const QString session = trimmedAt(body, "sessionId");
        if (!caller.sees(slug))
            return completionFailure(404, "Student not found.");
        if (session.isEmpty())
            return completionFailure(400, "sessionId is required.");
        const Json result = body.value("result", Json::object());
        Lesson lesson;
        // A result that is missing or not an object is still recorded, as an incomplete lesson
        // with zeros, so it earns nothing later.
        lesson.xp = result.is_object() ? result.value("xpAwarded", 0) : 0;
        lesson.accuracy = result.is_object() ? result.value("lessonAccuracyPercent", 0.0) : 0.0;
        lesson.allSteps = result.is_object() && result.value("allStepsDone", false);
        // The first result for a session stands: a later post with a better accuracy is answered
        // as a repeat and does not change the reward.
        const bool repeat = completions_[slug].contains(session);
        if (!repeat)
            completions_[slug].insert(session, lesson);
        return {200, Json{{"ok", true}, {"repeat", repeat}}};
    }
    if (const auto m = assignmentPath().match(path); method == u"POST" && m.hasMatch()) {
        const QString id = decoded(m.captured(1));
        const Json result = body.value("result", Json::object());
        const QString slug = result.is_object() ? trimmedAt(result, "studentSlug") : QString();
        if (!slug.isEmpty() && !caller.sees(slug))
            return completionFailure(404, "Student not found.");
        // Keyed by the assignment id alone, so a second completion is a repeat whichever learner
        // it names, and the first result is kept.
        const bool repeat = assignments_.contains(id);
        if (!repeat)
            assignments_.insert(id, result);
        return {200, Json{{"ok", true}, {"status", "completed"}, {"repeat", repeat}}};
    }
    if (const auto m = rewardPath().match(path); method == u"GET" && m.hasMatch()) {
        // Completions are stored by slug while this path carries a player id, so it is translated
        // first. A player without a learner gets the same 404 as one the caller may not see.
        const QString slug =
            caller.playerStudent ? caller.playerStudent(decoded(m.captured(1))) : QString();
        if (slug.isEmpty() || !caller.sees(slug))
            return completionFailure(404, "Player not found.");
        const QString session = decoded(m.captured(2));
        const auto lesson = completions_.value(slug).constFind(session);
        if (lesson == completions_.value(slug).cend())
            return {200, Json{{"receipt", nullptr}}};
        // The legacy lesson reward: 10 Razur for a complete lesson, 5 more at 80 % or better.
        const bool eligible = lesson->allSteps;
        // Exactly 80 earns the bonus: a complete lesson gives 10 + 5 = 15 at 80 and 10 at 79.9. An
        // incomplete lesson at 95 also gets 5 here, but the receipt zeroes it through eligible.
        const qint64 bonus = lesson->accuracy >= 80 ? 5 : 0;
        Json receipt{{"eligible", eligible},
                     {"awarded", eligible ? 10 + bonus : 0},
                     {"base", eligible ? 10 : 0},
                     {"accuracyBonus", eligible ? bonus : 0},
                     {"levelBonus", 0},
                     {"capped", false},
                     {"status", eligible ? "eligible" : "completion_already_processed"},
                     {"sessionId", u8(session)}};
        return {200, Json{{"receipt", receipt}}};
    }
    return completionFailure(404, "Not found.");
}

} // namespace tessaly::devbackend
