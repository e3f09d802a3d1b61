/*
 * Gathers the registration of the check and skill pack screens into one call, so that whoever
 * fills the registry needs just this function; a new screen of this group is added to its list.
 */
#include "app/screens/gamification/arcade/arcade_check_screens.h"

#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/quick_reading_check_screen.h"
#include "app/screens/gamification/arcade/skill_pack_screen.h"
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"

namespace tessaly::arcade {

void registerArcadeCheckScreens(ui::ScreenRegistry& registry) {
    registerQuickReadingCheckScreen(registry);
    registerArcadeAssessmentScreen(registry);
    registerSkillPackScreen(registry);
    registerArcadeCheckDetailScreen(registry);
}

} // namespace tessaly::arcade
