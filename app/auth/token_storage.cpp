/*
 * Keeps the access token, refresh token and expiry under three separate keys and treats them as
 * one record. readTokens hands them out only when the set is complete and readable, and otherwise
 * clears what is left, so a half-written set does not survive the next successful read. The shared
 * phone lock is checked before the store is touched.
 */
#include "app/auth/token_storage.h"

#include "app/core/log.h"
#include "app/services/secure_store.h"
#include "app/services/shared_phone_vault.h"

namespace tessaly {
namespace {

// The order is shared with the value arrays below: index 0 is the access token, 1 the refresh
// token, 2 the expiry.
const QString kKeys[] = {jwt_keys::accessToken, jwt_keys::refreshToken, jwt_keys::expiresAt};

void logFailure(const char* operation, const plugins::SecureStorageError& e) {
    const bool missing = dynamic_cast<const SecureStorageUnavailable*>(&e) != nullptr;
    debugLog(QStringLiteral("Secure storage %1 %2: %3")
                 .arg(QLatin1String(operation),
                      missing ? QStringLiteral("unavailable") : QStringLiteral("failed"),
                      QString::fromUtf8(e.what())));
}

} // namespace

TokenStorage::TokenStorage() = default;
TokenStorage::TokenStorage(std::shared_ptr<plugins::SecureStorage> storage)
    : storage_(std::move(storage)) {}

std::shared_ptr<plugins::SecureStorage> TokenStorage::store() const {
    return storage_ ? storage_ : defaultSecureStorage();
}

QCoro::Task<std::optional<AuthTokens>> TokenStorage::readTokens() {
    const bool locked = co_await SharedPhoneVault::locked();
    if (locked)
        co_return std::nullopt;
    std::optional<QString> values[3];
    bool platformError = false;
    try {
        for (int i = 0; i < 3; ++i)
            values[i] = co_await secureRead(store(), kKeys[i]);
    } catch (const SecureStorageUnavailable& e) {
        logFailure("read", e);
        // An unavailable store ends the read without clearing, so the tokens are still there once
        // it answers again. Other storage errors go on to clear() below.
        co_return std::nullopt;
    } catch (const plugins::SecureStorageError& e) {
        logFailure("read", e);
        platformError = true;
    }
    // Nothing stored means nothing to clear: a device that was never signed in starts without
    // three keyring round trips.
    if (!platformError && !values[0] && !values[1] && !values[2])
        co_return std::nullopt;
    if (!platformError && values[0] && values[1] && values[2]) {
        const auto expiry = parseIsoDateTime(*values[2]);
        if (!values[0]->trimmed().isEmpty() && !values[1]->trimmed().isEmpty() && expiry)
            co_return AuthTokens{*values[0], *values[1], *expiry};
    }
    // Reached after a storage error, with one or two values missing, with a blank token or with an
    // expiry that does not parse. clear() logs storage errors itself, so the caller still gets
    // none.
    co_await clear();
    co_return std::nullopt;
}

QCoro::Task<void> TokenStorage::writeTokens(AuthTokens tokens) {
    const QString values[] = {tokens.accessToken, tokens.refreshToken, isoText(tokens.expiresAt)};
    try {
        for (int i = 0; i < 3; ++i) {
            // With the old value removed first, a write that then fails leaves a gap under this
            // key, which readTokens recognises as an incomplete set.
            co_await secureRemove(store(), kKeys[i]);
            co_await secureWrite(store(), kKeys[i], values[i]);
        }
    } catch (const plugins::SecureStorageError& e) {
        logFailure("write", e);
        throw SecureStoreWriteException();
    }
}

QCoro::Task<void> TokenStorage::clear() {
    try {
        for (int i = 0; i < 3; ++i)
            co_await secureRemove(store(), kKeys[i]);
    } catch (const plugins::SecureStorageError& e) {
        logFailure("clear", e);
    }
}

} // namespace tessaly
