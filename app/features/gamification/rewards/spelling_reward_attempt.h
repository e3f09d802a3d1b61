#pragma once

#include "app/core/json.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::gamification {

class LessonRewardJournal;

// An assessed module's only way to its reward evidence: loads the module's content from the
// very asset the session was issued for (or an earlier copy of a spelling list with the issued
// digest), journals every original answer before the activity applies it, restores journalled
// answers, and submits the section once every question is answered. Every step checks that the
// rewards scope is still the session's owner. One submission at a time, shared by its callers;
// a successful one is never repeated.
class SpellingRewardAttempt {
public:
    using Submit = std::function<QCoro::Task<SectionRewardFeedback>(QString module)>;
    using ScopeKeyReader = std::function<QCoro::Task<std::optional<QString>>()>;

    static inline const QString kAccountChanged = QStringLiteral("Your account changed.");
    static inline const QString kAssetChanged =
        QStringLiteral("This spelling file differs from the issued assessment. Refresh the "
                       "lesson before continuing.");
    static inline const QString kInvalidSelection = QStringLiteral("Invalid Ticket selection.");
    static inline const QString kInvalidGroup = QStringLiteral("Invalid Ticket group.");
    static inline const QString kCountChanged =
        QStringLiteral("The assessment question count changed.");
    static inline const QString kInvalidAnswers = QStringLiteral("Invalid original answers.");
    static inline const QString kUnexpected = QStringLiteral("Unexpected assessment.");
    static inline const QString kLegacyAssets =
        QStringLiteral("assets/rewards/spelling_legacy_assets.json");

    // Only for a module the session has an issued assessment of.
    SpellingRewardAttempt(LessonRewardJournal& journal, Submit submit, LessonRewardSession session,
                          QString studentSlug, ScopeKeyReader scopeKey, LessonAssetReader assets,
                          QString module = QStringLiteral("spelling"));
    ~SpellingRewardAttempt();

    const QString& module() const;
    Json key() const;
    // The session's issued assessment of the module.
    std::optional<Json> assessment() const;
    QCoro::Task<QString> loadText();
    QCoro::Task<QStringList> loadWords();
    QCoro::Task<QStringList> restore();
    QCoro::Task<void> record(int index, QString answer);
    QCoro::Task<void> recordReadingRound(QStringList choices);
    QCoro::Task<void> submitOriginal();

    std::optional<SectionRewardFeedback> feedback() const;
    bool submitted() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::gamification

// Activities receive the attempt in their route arguments.
Q_DECLARE_METATYPE(std::shared_ptr<tessaly::gamification::SpellingRewardAttempt>)
