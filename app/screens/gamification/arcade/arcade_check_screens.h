#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

// The checks' and skill packs' pages, each pushed by its name: "QuickReadingCheckScreen",
// "ArcadeAssessmentScreen", "SkillPackScreen" and "ArcadeCheckDetailScreen".
void registerArcadeCheckScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade
