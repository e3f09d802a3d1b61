#pragma once

#include "app/core/screen_keys.h"
#include "app/features/account/learner_screen_store.h"
#include "engine/method_channel.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::sync {
class NodeSyncService;
}
namespace tessaly::api {
class GatewayApiClient;
}

namespace tessaly::screens {

// What the learner screens use, built once by the composition root. Each is reached only when
// a screen needs it, so building the struct touches nothing.
struct LearnerScreenServices {
    // The local learner rows and what goes with a new learner.
    std::shared_ptr<LearnerScreenStore> store;
    std::function<sync::NodeSyncService&()> outbox;
    // The client of the profile save.
    std::function<std::shared_ptr<api::GatewayApiClient>()> gateway;
    // The sync scope in force now (none without a usable account).
    std::function<std::optional<QString>()> syncScope;
    // Tells open views that a learner's local data changed.
    std::function<void(const QString& slug)> learnerChanged;

    // Throws std::invalid_argument naming the first one missing.
    void check() const;
};

// The learner screens' services in the screen context.
inline constexpr ui::ScreenServiceKey<LearnerScreenServices> kLearnerScreenServices{
    "learnerScreens"};

// What the "About & updates" screen uses.
struct DesktopUpdatesServices {
    // The running program's product version ("1.2.17+20"); may fail.
    std::function<QCoro::Task<QString>()> productVersion;
    // Calls a method on the host's update channel; a program without the host answers "not
    // implemented".
    std::function<QFuture<engine::MethodReply>(const QString& method)> callUpdates;

    void check() const;
};

} // namespace tessaly::screens
