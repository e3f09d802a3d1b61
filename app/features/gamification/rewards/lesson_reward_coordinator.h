#pragma once

#include "app/core/json.h"
#include "app/features/gamification/rewards/lesson_reward_failures.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {
class ArcadeCloudService;
}

namespace tessaly::gamification {

class LessonRewardJournal;

// The lesson side of the rewards engine: obtains a session before a lesson starts, claims each
// section as it ends, reports what a lesson earned so far, and settles what was left unsettled
// in later recovery passes. Every operation checks the rewards scope key after each wait; a
// claim's event id depends only on the session and the section, so a repeated claim settles
// once. Claims and passes go through the journal's shared gate.
class LessonRewardCoordinator {
public:
    static inline const QString kSignInAgain =
        QStringLiteral("Sign in again before starting a reward lesson.");
    static inline const QString kAccountChanged = QStringLiteral("Your account changed.");
    static inline const QString kSectionNotAssigned = QStringLiteral("Section not assigned.");
    static inline const QString kCompleteEveryActivity =
        QStringLiteral("Complete every assigned activity before claiming rewards.");
    static inline const QString kPracticeStatus = QStringLiteral(
        "Practice results saved. This reward session expired or its assignment changed.");
    static inline const QString kWholeLesson = QStringLiteral("__legacy");

    using ScopeKeyReader = std::function<QCoro::Task<std::optional<QString>>()>;

    // `currentScopeKey` is the rewards account store's current key in the product.
    LessonRewardCoordinator(LessonRewardJournal& journal, arcade::ArcadeCloudService& service,
                            ScopeKeyReader currentScopeKey, bool preparesLocally = false);
    ~LessonRewardCoordinator();

    // The session, journalled; none when nothing was journalled and progress already began.
    QCoro::Task<std::optional<LessonRewardSession>> prepare(QString slug, QString sessionId,
                                                            std::optional<QString> assignmentId,
                                                            Json expectedManifest,
                                                            bool progressBegan);
    // The section's result, or none when it was not settled now.
    QCoro::Task<std::optional<LessonRewardResult>>
    completeSection(QString slug, LessonRewardSession session, QString module);
    QCoro::Task<std::optional<LessonRewardResult>>
    complete(QString slug, LessonRewardSession session, QStringList modules);
    QCoro::Task<void> recover(QString slug);
    QCoro::Task<void> recoverPending();
    QCoro::Task<LessonRewardTotals> totals(QString slug, QString sessionId);
    QCoro::Task<PendingLessonEstimate> pendingEstimate(QString slug, LessonRewardSession session,
                                                       QString module);

    std::optional<QString> statusText() const;
    bool preparesLocally() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::gamification
