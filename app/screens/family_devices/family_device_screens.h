#pragma once

#include "app/ui/screen_registry.h"

namespace tessaly::family {

// "PlayerPairingScreen" and "PlayerReconnectScreen", and "PlayerDevicesScreen" pushed by name
// with "familyId", "playerId", "playerName", "issueCode" and optionally kDevicesRepository.
void registerFamilyDeviceScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
