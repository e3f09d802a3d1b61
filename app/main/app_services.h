#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <QUrl>
#include <functional>
#include <memory>

namespace tessaly::engine {
class Messenger;
class PluginRegistry;
} // namespace tessaly::engine
namespace tessaly::providers {
class ContractProviders;
class LegacyProviders;
} // namespace tessaly::providers
namespace tessaly::screens {
struct AuthServices;
struct PostLoginServices;
} // namespace tessaly::screens
namespace tessaly::db {
class DBHelper;
}
namespace tessaly::roster {
class CentreRosterRepository;
}
namespace tessaly::screens {
struct LearnerScreenServices;
struct DesktopUpdatesServices;
} // namespace tessaly::screens

namespace tessaly::app {

namespace cloud {
class CloudAuth;
class CloudCore;
class DocumentStore;
} // namespace cloud

// What start-up builds once and hands down: the back-end addresses and session links every HTTP
// client is built with, the screens of every feature and their copy tables. A screen gets these
// through its context, never through a global.
struct AppServices {
    api::BackendConfig backend;
    api::SessionLinks links; // the token store, the validity gate and the scope revision
    ui::ScreenRegistry screens;
    ui::CopyCatalog copy;
    // The cloud clients; null when the host offers no cloud configuration (or no secure store).
    std::shared_ptr<cloud::CloudAuth> cloudAuth;
    std::shared_ptr<cloud::CloudCore> cloudCore;
    std::shared_ptr<cloud::DocumentStore> documents;
    // The centre roster in the cloud, told of every learner change.
    std::shared_ptr<roster::CentreRosterRepository> roster;
    // The legacy back-end's shared objects and what the post-login screens use.
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
    // The dashboard contract's clients, copies and repository.
    std::shared_ptr<providers::ContractProviders> contract;
    // The learner screens' services and those of "About & updates".
    std::shared_ptr<const screens::LearnerScreenServices> learners;
    std::shared_ptr<const screens::DesktopUpdatesServices> desktopUpdates;
    // What the sign-in screen uses.
    std::shared_ptr<const screens::AuthServices> auth;

    // Every feature's screens and tables, and the cloud clients the host's plug-ins allow; also
    // hands the validity gate to the token store. The update checks go to the host through the
    // messenger; without one they find no handler.
    static std::shared_ptr<const AppServices>
    standard(const engine::PluginRegistry* plugins = nullptr,
             const engine::Messenger* messenger = nullptr);
};

// The learner screens' services over the process-wide database, outbox and session.
std::shared_ptr<const screens::LearnerScreenServices>
learnerScreenServices(const api::BackendConfig& backend, const api::SessionLinks& links);
// "About & updates" over the host's update channel of the messenger (none: no handler).
std::shared_ptr<const screens::DesktopUpdatesServices>
desktopUpdatesServices(const engine::Messenger* messenger);
// The sign-in screen's services over the given parts (a null cloud: no cloud sign-in). The
// composition root uses the process-wide database; tests and benchmarks hand in their own.
struct AuthServiceParts {
    std::shared_ptr<providers::LegacyProviders> legacy;
    std::shared_ptr<const screens::PostLoginServices> postLogin;
    std::shared_ptr<cloud::CloudAuth> cloudAuth;
    db::DBHelper* database = nullptr;
    api::BackendConfig backend;
    api::SessionLinks links;
    // Opens a page in the system browser (the host's url_launcher); none: nothing can be opened.
    std::function<bool(const QUrl&)> openUrl;
};
std::shared_ptr<screens::AuthServices> authServices(AuthServiceParts parts);

} // namespace tessaly::app
