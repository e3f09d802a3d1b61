#pragma once

#include "app/features/gamification/rewards/section_arguments.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>

namespace tessaly::test {

// The options entry the play hub puts for an activity, for a test that opens one itself
// (`{{key, text}, rewardAttemptEntry(a)}`).
template <class Value>
std::pair<QString, QVariant> screenArgumentEntry(ui::ScreenArgumentKey<Value> key,
                                                 std::type_identity_t<Value> value) {
    QVariantMap options;
    ui::putScreenArgument(options, key, std::move(value));
    return {options.firstKey(), options.first()};
}

inline std::pair<QString, QVariant>
rewardAttemptEntry(std::shared_ptr<gamification::SpellingRewardAttempt> attempt) {
    return screenArgumentEntry(gamification::kRewardAttemptArgument, std::move(attempt));
}

inline std::pair<QString, QVariant> sectionCompletionEntry(gamification::SectionCompletion done) {
    return screenArgumentEntry(gamification::kSectionCompletedArgument, std::move(done));
}

} // namespace tessaly::test
