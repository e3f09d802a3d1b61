#pragma once

#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <memory>

namespace tessaly::engine {
class PluginRegistry;
}
namespace tessaly::providers {
class LegacyProviders;
}
namespace tessaly::screens {
struct AuthServices;
struct PostLoginServices;
} // namespace tessaly::screens
namespace tessaly::db {
class DBHelper;
}

namespace tessaly::app {

namespace cloud {
class CloudAuth;
class CloudCore;
class DocumentStore;
} // namespace cloud

// What start-up builds once and hands down: the screens of every feature and their copy
// tables. A screen gets these through its context, never through a global.
struct AppServices {
    ui::ScreenRegistry screens;
    ui::CopyCatalog copy;
    // The cloud clients; null when the host offers no cloud configuration (or no secure store).
    std::shared_ptr<cloud::CloudAuth> cloudAuth;
    std::shared_ptr<cloud::CloudCore> cloudCore;
    std::shared_ptr<cloud::DocumentStore> documents;
    // The legacy back-end's shared objects and what the post-login screens use.
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
    // What the sign-in screen uses.
    std::shared_ptr<const screens::AuthServices> auth;

    // Every feature's screens and tables, and the cloud clients the host's plug-ins allow.
    static std::shared_ptr<const AppServices>
    standard(const engine::PluginRegistry* plugins = nullptr);
};

// The sign-in screen's services over the given parts (a null cloud: no cloud sign-in). The
// composition root uses the process-wide database; tests and benchmarks hand in their own.
struct AuthServiceParts {
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
    std::shared_ptr<cloud::CloudAuth> cloudAuth;
    db::DBHelper* database = nullptr;
};
std::shared_ptr<screens::AuthServices> authServices(AuthServiceParts parts);

} // namespace tessaly::app
