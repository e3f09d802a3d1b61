#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

// The Kid Mode home, pushed by name ("PlayerModeScreen") with the handed-over learning intent
// in its options ("target", "assignmentId", "gameId", "language", "difficulty").
void registerPlayerHomeScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
