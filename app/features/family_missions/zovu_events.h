#pragma once

#include <functional>

namespace tessaly::family {

enum class ZovuProductEvent {
    hubOpened,
    missionCreated,
    missionStarted,
    missionCompleted,
    missionApproved,
    missionRejected,
    rewardCreated,
    rewardRequested,
    rewardRedeemed,
};

// An in-process broadcast point for the Zovu economy's product events, so measurement or
// celebration code can observe it without the controller knowing it. Nothing is stored or sent.
// UI thread only.
class ZovuEvents {
public:
    using Observer = std::function<void(ZovuProductEvent)>;

    // The handle removeObserver takes.
    static int addObserver(Observer observer);
    static void removeObserver(int handle);
    // Calls the observers held at the moment of the call, in order; one that throws is
    // skipped and the rest still run.
    static void emitEvent(ZovuProductEvent event);

    static void resetForTests();
};

} // namespace tessaly::family
