#pragma once

#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <memory>

namespace tessaly::app {

// What start-up builds once and hands down: the screens of every feature and their copy
// tables. A screen gets these through its context, never through a global.
struct AppServices {
    ui::ScreenRegistry screens;
    ui::CopyCatalog copy;

    // Every feature's screens and tables.
    static std::shared_ptr<const AppServices> standard();
};

} // namespace tessaly::app
