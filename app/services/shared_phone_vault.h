#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly {

namespace shared_phone_keys {
inline const QString locked = QStringLiteral("family_shared_phone_locked_v1");
inline const QString returnPending = QStringLiteral("family_shared_phone_return_pending_v1");
inline const QString discarded = QStringLiteral("family_shared_phone_discarded_v1");
// Secure store: the parent's saved session as one JSON object ("parentToken",
// "parentSessionId", "tokens", "preferences", "childToken", "returnProtection").
inline const QString vault = QStringLiteral("family_shared_phone_vault_v1");
} // namespace shared_phone_keys

// The vault could not keep the parent's session, or the return could not be marked.
class SharedPhoneVaultError : public TessalyException {
public:
    explicit SharedPhoneVaultError(QString message) : TessalyException(std::move(message)) {}
};

// The parent's saved session while a child holds the phone. The record lives only in the secure
// store; the preferences keep nothing but the three flags.
class SharedPhoneVault {
public:
    // Writes the record and reads it back; only a record read back unchanged locks the phone.
    // Fails with "Secure parent storage unavailable" otherwise, leaving the phone unlocked.
    static QCoro::Task<void> save(Json record);
    // The saved record; none when discarded, missing, unreadable or not an object.
    static QCoro::Task<std::optional<Json>> read();
    // Kid Mode holds this phone. Never fails.
    static QCoro::Task<bool> locked();
    // The child's bearer while the vault holds one; none when discarded, missing or unreadable.
    static QCoro::Task<std::optional<QString>> childToken();
    // A protected return has begun. Fails with "Could not protect the parent return" when the
    // flag cannot be stored.
    static QCoro::Task<void> markReturnPending();
    // Discards the vault and leaves Kid Mode's flags off.
    static QCoro::Task<void> clear();
    // A discarded record whose deletion failed earlier is deleted now, when the phone is not
    // in Kid Mode. Never fails.
    static QCoro::Task<void> retryDiscardedDeletion();
};

} // namespace tessaly
