#pragma once

#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <memory>

namespace tessaly::providers {
class LegacyProviders;
}
namespace tessaly::screens {
struct PostLoginServices;
}

namespace tessaly::app {

// What start-up builds once and hands down: the screens of every feature and their copy
// tables. A screen gets these through its context, never through a global.
struct AppServices {
    ui::ScreenRegistry screens;
    ui::CopyCatalog copy;
    // The legacy back-end's shared objects and what the post-login screens use.
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;

    // Every feature's screens and tables.
    static std::shared_ptr<const AppServices> standard();
};

} // namespace tessaly::app
