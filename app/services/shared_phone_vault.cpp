#include "app/services/shared_phone_vault.h"

#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"

namespace tessaly {

QCoro::Task<bool> SharedPhoneVault::locked() {
    co_return Preferences::instance().getBool(shared_phone_keys::locked).value_or(false);
}

QCoro::Task<std::optional<QString>> SharedPhoneVault::childToken() {
    if (Preferences::instance().getBool(shared_phone_keys::discarded).value_or(false))
        co_return std::nullopt;
    std::optional<QString> stored;
    try {
        stored = co_await secureRead(defaultSecureStorage(), shared_phone_keys::vault);
    } catch (const plugins::SecureStorageError&) {
        co_return std::nullopt;
    }
    if (!stored)
        co_return std::nullopt;
    const auto vault = json::parse(stored->toUtf8());
    if (!vault || !vault->is_object())
        co_return std::nullopt;
    const Json* token = json::find(*vault, {"childToken"});
    if (!token || !token->is_string())
        co_return std::nullopt;
    co_return json::toQString(*token);
}

QCoro::Task<void> SharedPhoneVault::clear() {
    Preferences& p = Preferences::instance();
    co_await p.setBool(shared_phone_keys::discarded, true);
    try {
        co_await secureRemove(defaultSecureStorage(), shared_phone_keys::vault);
    } catch (const plugins::SecureStorageError&) {
        // The discarded flag already keeps the entry from being used.
    }
    co_await p.remove(shared_phone_keys::locked);
    co_await p.remove(shared_phone_keys::returnPending);
    SessionScopeChanges::setProtectedReturnPending(false);
}

} // namespace tessaly
