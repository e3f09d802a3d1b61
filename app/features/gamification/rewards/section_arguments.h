#pragma once

// The keys under which the play hub hands a lesson section's reward to the activity it opens:
// the attempt of a rewarded module, or the callback a finished section reports to. They sit
// here, below the hub, the activities' features and their screens, so that all of them reach
// the same keys.

#include "app/core/screen_keys.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tessaly::gamification {

using SectionCompletion = std::function<QCoro::Task<SectionRewardFeedback>()>;

inline constexpr ui::ScreenArgumentKey<std::shared_ptr<SpellingRewardAttempt>>
    kRewardAttemptArgument{"rewardAttempt"};
inline constexpr ui::ScreenArgumentKey<SectionCompletion> kSectionCompletedArgument{
    "onSectionCompleted"};

// An activity opened without a reward (practice, a quick run, a section nobody rewards) is
// given neither argument; it then reads null or an empty callback.
inline std::shared_ptr<SpellingRewardAttempt> rewardAttemptArgument(const QVariantMap& options) {
    if (!options.contains(QString::fromLatin1(kRewardAttemptArgument.name)))
        return nullptr;
    return ui::screenArgument(options, kRewardAttemptArgument);
}

inline SectionCompletion sectionCompletionArgument(const QVariantMap& options) {
    if (!options.contains(QString::fromLatin1(kSectionCompletedArgument.name)))
        return {};
    return ui::screenArgument(options, kSectionCompletedArgument);
}

} // namespace tessaly::gamification
