/*
 * Keeps a JSON record in the secure store and its state flags in the preferences. save() verifies
 * the record before it raises the locked flag, while clear() raises the discarded flag before it
 * deletes, so read() ignores a record that could not be removed. Such a leftover is deleted by
 * retryDiscardedDeletion(), which save() runs first. The return-pending flag is mirrored in
 * SessionScopeChanges.
 */
#include "app/services/shared_phone_vault.h"

#include "app/core/preferences.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"

namespace tessaly {

namespace {

QString vaultUnavailableText() {
    return QStringLiteral("Secure parent storage unavailable");
}

bool vaultDiscarded() {
    return Preferences::instance().getBool(shared_phone_keys::discarded).value_or(false);
}

} // namespace

QCoro::Task<void> SharedPhoneVault::save(Json record) {
    co_await retryDiscardedDeletion();
    const QString text = QString::fromUtf8(json::dump(record));
    std::optional<QString> readBack;
    try {
        co_await secureWrite(defaultSecureStorage(), shared_phone_keys::vault, text);
        readBack = co_await secureRead(defaultSecureStorage(), shared_phone_keys::vault);
    } catch (const plugins::SecureStorageError&) {
        throw SharedPhoneVaultError(vaultUnavailableText());
    }
    // An entry that is absent after the write reads back as none, which differs from the text, so
    // a lost write fails here just like an altered one.
    if (readBack != text)
        throw SharedPhoneVaultError(vaultUnavailableText());
    Preferences& p = Preferences::instance();
    // A discarded flag left standing would hide the record behind a locked phone.
    const bool kept = co_await p.setBool(shared_phone_keys::discarded, false);
    if (!kept)
        throw SharedPhoneVaultError(vaultUnavailableText());
    // Raised last, when the record is verified and no longer hidden by the discarded flag.
    const bool lockedNow = co_await p.setBool(shared_phone_keys::locked, true);
    if (!lockedNow)
        throw SharedPhoneVaultError(vaultUnavailableText());
}

QCoro::Task<std::optional<Json>> SharedPhoneVault::read() {
    if (vaultDiscarded())
        co_return std::nullopt;
    std::optional<QString> stored;
    try {
        stored = co_await secureRead(defaultSecureStorage(), shared_phone_keys::vault);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!stored)
        co_return std::nullopt;
    auto record = json::parse(stored->toUtf8());
    if (!record || !record->is_object())
        co_return std::nullopt;
    co_return std::move(*record);
}

QCoro::Task<bool> SharedPhoneVault::locked() {
    co_return Preferences::instance().getBool(shared_phone_keys::locked).value_or(false);
}

QCoro::Task<std::optional<QString>> SharedPhoneVault::childToken() {
    const auto record = co_await read();
    if (!record)
        co_return std::nullopt;
    const Json* token = json::find(*record, {"childToken"});
    if (!token || !token->is_string())
        co_return std::nullopt;
    co_return json::toQString(*token);
}

QCoro::Task<void> SharedPhoneVault::markReturnPending() {
    // Stored before the in-memory flag is raised: if the write fails, this throws and the session
    // scope does not move.
    const bool marked =
        co_await Preferences::instance().setBool(shared_phone_keys::returnPending, true);
    if (!marked)
        throw SharedPhoneVaultError(QStringLiteral("Could not protect the parent return"));
    SessionScopeChanges::setProtectedReturnPending(true);
}

QCoro::Task<void> SharedPhoneVault::clear() {
    Preferences& p = Preferences::instance();
    // Raised before the deletion, so the record is already ignored if the application ends between
    // the two steps.
    co_await p.setBool(shared_phone_keys::discarded, true);
    try {
        co_await secureRemove(defaultSecureStorage(), shared_phone_keys::vault);
    } catch (const plugins::SecureStorageError&) {
        // The discarded flag keeps the entry from being used; the deletion is tried again.
    }
    co_await p.remove(shared_phone_keys::locked);
    co_await p.remove(shared_phone_keys::returnPending);
    // This can bump the scope revision, so it comes after both stored flags have been removed.
    SessionScopeChanges::setProtectedReturnPending(false);
}

QCoro::Task<void> SharedPhoneVault::retryDiscardedDeletion() {
    if (!vaultDiscarded())
        co_return;
    // clear() raises the discarded flag before it removes the locked one, so both can be set for a
    // while. The entry is left alone then.
    const bool inKidMode = co_await locked();
    if (inKidMode)
        co_return;
    try {
        // The discarded flag stays set even when this succeeds; save() lowers it once a new record
        // is verified.
        co_await secureRemove(defaultSecureStorage(), shared_phone_keys::vault);
    } catch (const plugins::SecureStorageError&) {
    }
}

} // namespace tessaly
