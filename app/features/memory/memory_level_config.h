#pragma once

namespace tessaly::memory {

// The board of a Daroru Vera level: levels 1 to 13 grow from 2 x 2 to 8 x 8, and every level
// above stays on 8 x 8.
struct MemoryLevelConfig {
    int level = 1; // 1 to 20
    int columns = 2;
    int rows = 2;

    // The level held within 1..20.
    static MemoryLevelConfig forLevel(int level);
    int pairCount() const { return columns * rows / 2; }
};

} // namespace tessaly::memory
