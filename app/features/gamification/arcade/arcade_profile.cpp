#include "app/features/gamification/arcade/arcade_profile.h"

#include "app/features/family/client/family_records.h"

namespace tessaly::arcade {

// The family records read the same grades; one parser keeps them alike.
std::optional<int> ArcadeProfile::schoolGrade(const Json& profile) {
    return family::parseSchoolGrade(profile);
}

} // namespace tessaly::arcade
