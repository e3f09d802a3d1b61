/*
 * Turns a level number into a board size by holding the level in range and reading a fixed grid
 * table.
 */
#include "app/features/memory/memory_level_config.h"

#include <algorithm>

namespace tessaly::memory {

namespace {
// Columns x rows of levels 1 to 13.
constexpr int kMemoryLevelGrids[13][2] = {{2, 2}, {2, 3}, {2, 4}, {3, 4}, {4, 4}, {4, 5}, {4, 6},
                                          {5, 6}, {6, 6}, {6, 7}, {6, 8}, {7, 8}, {8, 8}};
} // namespace

MemoryLevelConfig MemoryLevelConfig::forLevel(int level) {
    const int clamped = std::clamp(level, 1, 20);
    // Level 15 reads index 12, so it keeps its number but gets 8 x 8.
    const int i = std::min(clamped, 13) - 1;
    return MemoryLevelConfig{clamped, kMemoryLevelGrids[i][0], kMemoryLevelGrids[i][1]};
}

} // namespace tessaly::memory
