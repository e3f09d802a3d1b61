#pragma once

#include <memory>

namespace tessaly::stories {
struct StoryScreenServices;
}

namespace tessaly::app {

struct AppServices;

// The story builder's and editor's services over the run's centre story store, the stored
// session, the built-in stories and the desktop's file dialog, file manager and default
// applications.
std::shared_ptr<const stories::StoryScreenServices>
storyScreenServices(const AppServices& services);

} // namespace tessaly::app
