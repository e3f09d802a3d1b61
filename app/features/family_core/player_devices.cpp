/*
 * Reads a child's paired devices and issues pairing codes through a family client the caller
 * supplies. The two coroutines send the requests and hand the answers to the readers above them,
 * which keep no state and give absent text fields as empty text instead of failing.
 */
#include "app/features/family_core/player_devices.h"

#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/player_devices_wire.h"

namespace tessaly::family {

PlayerDevice readPlayerDevice(const Json& json) {
    PlayerDevice device;
    device.sessionId = json::readString(json, {"sessionId"}, {});
    device.deviceName = json::readString(json, {"deviceName"}, {});
    device.status = json::readString(json, {"status"}, {});
    return device;
}

PlayerDevicePage readPlayerDevicePage(const Json& json) {
    PlayerDevicePage page;
    const Json& items = json::member(json, "items");
    if (items.is_array())
        for (const Json& item : items)
            if (item.is_object())
                page.items.append(readPlayerDevice(item));
    page.nextCursor = json::readNonBlank(json, {"nextCursor"});
    return page;
}

PlayerPairingCode readPlayerPairingCode(const Json& json) {
    PlayerPairingCode code;
    code.id = json::readString(json, {"id"}, {});
    code.code = json::readString(json, {"code"}, {});
    code.qr = json::readString(json, {"qr"}, {});
    code.expiresAt = json::readString(json, {"expiresAt"}, {});
    return code;
}

bool playerPairingEnabled(const Json& capabilities) {
    const Json& flag = json::member(capabilities, "playerPairing");
    // The type test must come first, as get<bool>() throws on a value of another type. A flag of 1
    // or "true" therefore reads as off.
    return flag.is_boolean() && flag.get<bool>();
}

QCoro::Task<PlayerDevicesLoad> loadPlayerDevices(std::shared_ptr<FamilyRepository> client,
                                                 QString path, std::optional<QString> after) {
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first co_await. Awaiting this one before making the next call would send them one after the
    // other.
    auto capabilities = client->request(QStringLiteral("/capabilities"));
    auto page = client->request(path + QStringLiteral("/devices"), std::move(after));
    const Json caps = co_await std::move(capabilities);
    const Json list = co_await std::move(page);
    co_return PlayerDevicesLoad{playerPairingEnabled(caps), readPlayerDevicePage(list)};
}

QCoro::Task<PlayerPairingCode> issuePlayerPairingCode(std::shared_ptr<FamilyRepository> client,
                                                      QString path) {
    auto create = client->request(path + QStringLiteral("/pairing"), std::nullopt, Json::object());
    const Json record = co_await std::move(create);
    co_return readPlayerPairingCode(record);
}

} // namespace tessaly::family
