#pragma once

#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <memory>

namespace tessaly::engine {
class Messenger;
class PluginRegistry;
} // namespace tessaly::engine
namespace tessaly::providers {
class LegacyProviders;
}
namespace tessaly::screens {
struct PostLoginServices;
struct LearnerScreenServices;
struct DesktopUpdatesServices;
} // namespace tessaly::screens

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
    // The learner screens' services and those of "About & updates".
    std::shared_ptr<const screens::LearnerScreenServices> learners;
    std::shared_ptr<const screens::DesktopUpdatesServices> desktopUpdates;

    // Every feature's screens and tables, and the cloud clients the host's plug-ins allow.
    // The update checks go to the host through the messenger; without one they find no handler.
    static std::shared_ptr<const AppServices>
    standard(const engine::PluginRegistry* plugins = nullptr,
             const engine::Messenger* messenger = nullptr);
};

// The learner screens' services over the process-wide database, outbox and session.
std::shared_ptr<const screens::LearnerScreenServices> learnerScreenServices();
// "About & updates" over the host's update channel of the messenger (none: no handler).
std::shared_ptr<const screens::DesktopUpdatesServices>
desktopUpdatesServices(const engine::Messenger* messenger);

} // namespace tessaly::app
