#pragma once

#include "app/core/json.h"

#include <optional>

namespace tessaly::arcade {

struct ArcadeProfile {
    // The school grade of a learner map: "school_grade", else "grade", as text, trimmed and
    // lower-cased; 0 (Grade R) to 12 for "r", "7", "gr 7", "grade 12", "graad r", else none.
    static std::optional<int> schoolGrade(const Json& profile);
};

} // namespace tessaly::arcade
