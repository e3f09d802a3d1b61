#pragma once

#include "app/features/family_presentation/kid_stuff_controller.h"

#include <memory>

namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::family {

// Reads a player's arcade journal under the current owner: its rounds as the badge rules see
// them, the best streak and the achievement codes it earned. A journal that cannot be opened or
// read fails the read.
KidArcadeJournalReader kidArcadeJournalReader(std::shared_ptr<arcade::ArcadeJournals> journals);

} // namespace tessaly::family
