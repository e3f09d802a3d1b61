#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// One device signed in as a child. A number or a boolean member reads as its text, anything
// else that is no text as "".
struct PlayerDevice {
    QString sessionId;
    QString deviceName;
    QString status; // "active" may be removed
};

// A page of a child's devices: the entries that are objects, in their order.
struct PlayerDevicePage {
    QList<PlayerDevice> items;
    std::optional<QString> nextCursor; // non-blank, else none
};

// A one-use login code as issued; its members read as PlayerDevice's do.
struct PlayerPairingCode {
    QString id;
    QString code;
    QString qr;
    QString expiresAt;
};

// The devices page's first answer: whether pairing is on (only a literal true turns it on)
// and a page of devices.
struct PlayerDevicesLoad {
    bool pairingEnabled = false;
    PlayerDevicePage page;
};

// The page's requests below `path` ("/<family>/players/<player>"); both of a load are asked
// at once. Failures throw as FamilyRepository's do.
QCoro::Task<PlayerDevicesLoad> loadPlayerDevices(std::shared_ptr<FamilyRepository> client,
                                                 QString path, std::optional<QString> after);
QCoro::Task<PlayerPairingCode> issuePlayerPairingCode(std::shared_ptr<FamilyRepository> client,
                                                      QString path);

} // namespace tessaly::family
