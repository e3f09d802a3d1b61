#pragma once

#include "app/core/json.h"
#include "app/features/family_learning/learning_assignments.h"

namespace tessaly::family {

// A read answer as decoded by the family client; none when its version or item list is wrong.
std::optional<LearningAssignmentsDocument> learningAssignmentsFromJson(const Json& answer);

} // namespace tessaly::family
