#pragma once

#include "app/core/json.h"
#include "app/features/family_player_home/child_lesson_preparation.h"

#include <optional>

namespace tessaly::family {

// The reward account document a start answer sent, held in the preparation's options as sent;
// the preparation stores it instead of asking the rewards service.
struct ChildLessonPreparationWire {
    static void keepRewardAccount(ChildLessonPreparationOptions& options,
                                  std::optional<Json> document);
    static const std::optional<Json>& rewardAccount(const ChildLessonPreparationOptions& options);
};

} // namespace tessaly::family
