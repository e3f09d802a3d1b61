#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <memory>

namespace tessaly::app {

// What start-up builds once and hands down: the back-end addresses and session links every HTTP
// client is built with, the screens of every feature and their copy tables. A screen gets these
// through its context, never through a global.
struct AppServices {
    api::BackendConfig backend;
    api::SessionLinks links; // the token store, the validity gate and the scope revision
    ui::ScreenRegistry screens;
    ui::CopyCatalog copy;

    // The application's own: also hands the validity gate to the token store.
    static std::shared_ptr<const AppServices> standard();
};

} // namespace tessaly::app
