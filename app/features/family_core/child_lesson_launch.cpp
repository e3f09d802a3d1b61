/*
 * Checks the answer to a lesson start once, in the constructor, and then serves the opening data
 * for the lesson hub from the copy it kept. The accessors rely on those checks and do not repeat
 * them. A failed check throws, so no launch object exists for a refused answer.
 */
#include "app/features/family_core/child_lesson_launch.h"

#include "app/core/json_variant.h"

namespace tessaly::family {

namespace {

bool isTextEqual(const Json& value, const QString& expected) {
    return value.is_string() && json::toQString(value) == expected;
}

// The child must be named twice, in studentId and in the payload's student slug, and both must
// equal the expected text exactly, including case. An empty expected child is refused first, as it
// would otherwise equal empty texts in the answer. An assignmentId may be null or text; a number
// is refused.
bool isLessonFor(const Json& activity, const QString& child) {
    if (!activity.is_object() || child.isEmpty())
        return false;
    const Json& assignment = json::member(activity, "assignmentId");
    const Json& payload = json::member(activity, "payload");
    const Json& student = json::member(payload, "student");
    return isTextEqual(json::member(activity, "kind"), QStringLiteral("lesson")) &&
           isTextEqual(json::member(activity, "studentId"), child) &&
           (assignment.is_null() || assignment.is_string()) &&
           json::member(activity, "centreId").is_string() && payload.is_object() &&
           student.is_object() && isTextEqual(json::member(student, "slug"), child);
}

} // namespace

ChildLessonLaunch::ChildLessonLaunch(int revision, const QString& expectedChild,
                                     const Json& startAnswer)
    : revision_(revision) {
    const Json& activity = json::member(startAnswer, "activity");
    if (!isLessonFor(activity, expectedChild))
        throw ChildLessonFormatError(ChildLessonFormatError::kNotThisChild);
    activity_ = activity;
    if (json::present(startAnswer, "rewardAccount")) {
        const Json& account = json::member(startAnswer, "rewardAccount");
        // The reward account is optional, but a malformed one refuses the whole launch even though
        // the lesson itself passed.
        if (!account.is_object())
            throw ChildLessonFormatError(ChildLessonFormatError::kRewardStateUnavailable);
        rewardAccount_ = account;
    }
}

QString ChildLessonLaunch::studentId() const {
    return json::toQString(json::member(activity_, "studentId"));
}

QString ChildLessonLaunch::centreId() const {
    return json::toQString(json::member(activity_, "centreId"));
}

std::optional<QString> ChildLessonLaunch::assignmentId() const {
    // After the constructor's check, an id that is not text can only be null here.
    const Json& id = json::member(activity_, "assignmentId");
    if (!id.is_string())
        return std::nullopt;
    return json::toQString(id);
}

play::ZaveDovuduOpening ChildLessonLaunch::hubOpening() const {
    play::ZaveDovuduOpening opening;
    opening.studentSlug = studentId();
    opening.franchiseId = centreId();
    opening.assignmentId = assignmentId();
    // Follows from the assignment alone: an assignmentId of "a7" gives true, null gives false.
    opening.isDoAtHome = opening.assignmentId.has_value();
    // The whole payload goes along, including the student object that was checked against the
    // child.
    opening.lessonOverrides = json::toVariantMap(json::member(activity_, "payload"));
    opening.returnsResultMap = true;
    return opening;
}

} // namespace tessaly::family
