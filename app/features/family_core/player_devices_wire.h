#pragma once

#include "app/core/json.h"
#include "app/features/family_core/player_devices.h"

namespace tessaly::family {

// The readers of the devices page's answers (player_devices.h).
PlayerDevice readPlayerDevice(const Json& json);
PlayerDevicePage readPlayerDevicePage(const Json& json);
PlayerPairingCode readPlayerPairingCode(const Json& json);
bool playerPairingEnabled(const Json& capabilities);

} // namespace tessaly::family
