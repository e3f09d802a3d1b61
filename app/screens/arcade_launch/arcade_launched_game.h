#pragma once

#include "app/screens/gamification/arcade/arcade_assessment_screen.h"
#include "app/screens/gamification/arcade/arcade_launcher_host.h"
#include "app/screens/gamification/arcade/arcade_mission_screen.h"
#include "app/screens/gamification/arcade/quick_reading_check_screen.h"
#include "app/screens/memory/memory_game_screen.h"
#include "app/screens/memory/memory_levels_page.h"
#include "app/screens/quandra/hangman_screen.h"
#include "app/screens/spelling_bee/spelling_bee_screen.h"

#include <memory>

class QWidget;

namespace tessaly::spelling_bee {
class BeeRound;
}

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

// What the launch hands each kind of game, and what the game's finished round means for the
// launch: one builder per game, each wiring the game's own result to the launch's capture and
// save. The screens they feed are built by the registration below.
screens::HangmanScreen::Inputs arcadeWordGameInputs(const ArcadeLaunchPage& page);
screens::SpellingBeeScreen::Inputs arcadeSpellingBeeInputs(const ArcadeLaunchPage& page);
screens::MemoryGameScreen::Inputs
arcadeMemoryBoardInputs(const ArcadeLaunchPage& page,
                        std::shared_ptr<memory::MemoryProgressStore> progress);
screens::MemoryLevelsPage::Inputs arcadeMemoryLevelsInputs(const ArcadeLaunchPage& page);
ArcadeMissionLaunch arcadeMissionInputs(const ArcadeLaunchPage& page);
QuickReadingCheckLaunch arcadeReadingCheckInputs(const ArcadeLaunchPage& page);
// A module of a check on a mission page in check mode: 8 trials, no reward, unstaged.
ArcadeMissionLaunch arcadeCheckModuleInputs(const ArcadeLaunchRun& run,
                                            const ArcadeGameDefinition& module,
                                            ArcadeCheckSink sink);
// The page each module of the check is played on.
using ArcadeCheckModules = std::function<QWidget*(const ArcadeGameDefinition&, ArcadeCheckSink)>;
// Empty for a game that is no known check.
std::optional<ArcadeAssessmentLaunch> arcadeCheckBatteryInputs(const ArcadeLaunchPage& page,
                                                               ArcadeCheckModules modules);

// The bee's round as the launch captures it.
ArcadeBeeRoundFacts arcadeBeeRoundFacts(const spelling_bee::BeeRound& round);

// "ArcadeLaunchedGame" and "ArcadeStageLevels": the pages the hub's launcher pushes by name, the
// game screen of a launch guarded against a change of player and a stage game's level map.
void registerArcadeLaunchedGameScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade
