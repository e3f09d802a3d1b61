/*
 * Registers three pages by name, each with a small factory that builds a new widget from the
 * screen context. The pairing and reconnect pages need only the language and ignore the argument
 * map. The devices page has its input unpacked from that map, so the keys read here have to match
 * those a caller pushes.
 */
#include "app/screens/family_devices/family_device_screens.h"

#include "app/features/family_core/family_repository.h"
#include "app/screens/family_devices/player_devices_screen.h"
#include "app/screens/family_devices/player_pairing_screen.h"
#include "app/screens/family_devices/player_reconnect_screen.h"

#include <QVariantMap>

namespace tessaly::family {

void registerFamilyDeviceScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("PlayerPairingScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
                               return new PlayerPairingScreen(c.languageCode());
                           });
    registry.addPushedOnly(QStringLiteral("PlayerReconnectScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
                               return new PlayerReconnectScreen(c.languageCode());
                           });
    registry.addPushedOnly(QStringLiteral("PlayerDevicesScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               PlayerDevicesInput input;
                               // A key left out gives an invalid QVariant, which turns into an
                               // empty string here and into false for issueCode.
                               input.familyId = o.value(QStringLiteral("familyId")).toString();
                               input.playerId = o.value(QStringLiteral("playerId")).toString();
                               input.playerName = o.value(QStringLiteral("playerName")).toString();
                               input.issueCode = o.value(QStringLiteral("issueCode")).toBool();
                               // Without this key the repository stays null, and the page then
                               // makes its own client on first use.
                               if (o.contains(QString::fromLatin1(kDevicesRepository.name)))
                                   input.repository = ui::screenArgument(o, kDevicesRepository);
                               return new PlayerDevicesScreen(std::move(input), c.languageCode());
                           });
}

} // namespace tessaly::family
