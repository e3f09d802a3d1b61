#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly {

namespace shared_phone_keys {
inline const QString locked = QStringLiteral("family_shared_phone_locked_v1");
inline const QString returnPending = QStringLiteral("family_shared_phone_return_pending_v1");
inline const QString discarded = QStringLiteral("family_shared_phone_discarded_v1");
// Secure store: a JSON object with the child's bearer as "childToken".
inline const QString vault = QStringLiteral("family_shared_phone_vault_v1");
} // namespace shared_phone_keys

// What the session needs of Kid Mode on a shared phone. Entering Kid Mode and handing the phone
// back belong to the family area and are not part of this class.
class SharedPhoneVault {
public:
    // Kid Mode holds this phone. Never fails.
    static QCoro::Task<bool> locked();
    // The child's bearer while the vault holds one; none when discarded, missing or unreadable.
    static QCoro::Task<std::optional<QString>> childToken();
    // Discards the vault and leaves Kid Mode's flags off.
    static QCoro::Task<void> clear();
};

} // namespace tessaly
