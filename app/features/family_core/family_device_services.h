#pragma once

#include "app/core/screen_keys.h"

namespace tessaly {
class Preferences;
}
namespace tessaly::gamification {
class RewardAccountStore;
}

namespace tessaly::family {

// What the family's controllers keep on this device and take from their screen: the preferences
// (commands waiting to be sent, cached homes, school drafts) and the rewards account cache. The
// composition root fills it with the run's own; a controller refuses a missing one.
struct FamilyDeviceServices {
    Preferences* preferences = nullptr;
    gamification::RewardAccountStore* accounts = nullptr;
};
inline constexpr ui::ScreenServiceKey<FamilyDeviceServices> kFamilyDeviceServices{"family_device"};

} // namespace tessaly::family
