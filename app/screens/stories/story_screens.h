#pragma once

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::stories {

// "StoryBuilderScreen" (pushed with the centre's "franchiseId") and "StoryEditorScreen", which
// the builder pushes.
void registerStoryScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::stories
