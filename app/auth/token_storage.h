#pragma once

#include "app/auth/auth_tokens.h"
#include "plugins/secure_storage.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace tessaly {

namespace jwt_keys {
inline const QString accessToken = QStringLiteral("jwt_access_token");
inline const QString refreshToken = QStringLiteral("jwt_refresh_token");
inline const QString expiresAt = QStringLiteral("jwt_access_expires_at");
} // namespace jwt_keys

// The JWT pair in the secure store. Read and clear failures are logged and count as absent; a
// failed write is logged and throws SecureStoreWriteException.
class TokenStorage {
public:
    TokenStorage(); // over defaultSecureStorage(), looked up on every call
    explicit TokenStorage(std::shared_ptr<plugins::SecureStorage> storage);

    // None while Kid Mode holds the phone (nothing is read or cleared then).
    QCoro::Task<std::optional<AuthTokens>> readTokens();
    QCoro::Task<void> writeTokens(AuthTokens tokens);
    QCoro::Task<void> clear();

private:
    std::shared_ptr<plugins::SecureStorage> store() const;
    std::shared_ptr<plugins::SecureStorage> storage_;
};

} // namespace tessaly
