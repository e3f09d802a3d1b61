#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/play/hub/zave_dovudu_state.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// A start answer, reward document or reward state that a child's lesson cannot be opened with.
// Its texts are the launch's own, fit to show.
class ChildLessonFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;

    static inline const QString kNotThisChild =
        QStringLiteral("This lesson is not available to this child.");
    static inline const QString kRewardStateUnavailable =
        QStringLiteral("The lesson reward state is unavailable.");
};

// The checked answer of a lesson start: a lesson activity for exactly the expected child, with
// a text centre id and a payload naming that child, and the child's reward account document
// when the service sent one. Immutable.
class ChildLessonLaunch {
public:
    // Throws ChildLessonFormatError when the activity breaks a rule, or when "rewardAccount" is
    // present but no object.
    ChildLessonLaunch(int revision, const QString& expectedChild, const Json& startAnswer);

    // The session scope revision the opener captured.
    int revision() const { return revision_; }
    const Json& activity() const { return activity_; }
    const std::optional<Json>& rewardAccount() const { return rewardAccount_; }

    QString studentId() const;
    QString centreId() const;
    // The centre assignment; none for a lesson that is not a home lesson.
    std::optional<QString> assignmentId() const;

    // The lesson hub in its child-launch mode: pushed directly, never with route arguments.
    play::ZaveDovuduOpening hubOpening() const;

private:
    int revision_ = 0;
    Json activity_;
    std::optional<Json> rewardAccount_;
};

} // namespace tessaly::family
