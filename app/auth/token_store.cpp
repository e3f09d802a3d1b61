/*
 * Stores and hands out the bearers, and announces when a change of the gateway tokens changes the
 * account. Reads go through readSecure, with the lock and, for gateway bearers, the
 * re-authentication barrier checked first. Saves and clears of the main and node tokens go through
 * changeRewardScope, which compares the account before and after and brackets the storage work
 * with SessionScopeChanges when needed. The credential gate and the log suppression are shared by
 * the whole process, while an instance holds only its store handle.
 */
#include "app/auth/token_store.h"

#include "app/auth/jwt_utils.h"
#include "app/auth/session_errors.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"
#include "app/services/shared_phone_vault.h"

#include <QSet>

namespace tessaly {
namespace {

QSet<QString>& suppressedSecureStorageLogs() {
    static QSet<QString> entries;
    return entries;
}

// Only the two codes below are held back after their first report, and per operation:
// "readToken:-25308" is logged once, yet the same code during "clearToken" is logged again. Text
// with neither code is logged on every failure.
void logSecureStorageFallback(const QString& operation, const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    QString code;
    if (text.contains(QLatin1String("-25308")))
        code = QStringLiteral("-25308");
    else if (text.contains(QLatin1String("-25299")))
        code = QStringLiteral("-25299");
    if (!code.isEmpty()) {
        const QString entry = operation + QLatin1Char(':') + code;
        if (suppressedSecureStorageLogs().contains(entry))
            return;
        suppressedSecureStorageLogs().insert(entry);
    }
    debugLog(QStringLiteral("Secure storage fallback during ") + operation + QStringLiteral(": ") +
             text);
}

// One gate for all instances, created on first use, so it does not depend on the initialisation
// order of other globals.
TokenStore::CredentialGate& credentialGate() {
    static TokenStore::CredentialGate gate;
    return gate;
}

bool gateRejects(const QString& token) {
    const auto& rejects = credentialGate().rejects;
    return rejects && rejects(token);
}

// An unset callback has to let the token through in both helpers, hence the opposite forms: here a
// missing function answers true, in gateRejects it answers false.
bool gateAccepts(const QString& token) {
    const auto& stored = credentialGate().stored;
    return !stored || stored(token);
}

bool settled() {
    return !SessionScopeChanges::credentialChangeInProgress();
}

// Lets readers treat an empty stored value like an absent one.
std::optional<QString> nonEmpty(std::optional<QString> value) {
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

[[noreturn]] void throwSessionInvalid() {
    throw SessionStateError(QStringLiteral("The Tessaly session is no longer valid."));
}

} // namespace

TokenStore::TokenStore() = default;
TokenStore::TokenStore(std::shared_ptr<plugins::SecureStorage> storage)
    : storage_(std::move(storage)) {}
// The deleter does nothing because the caller owns the storage; a plain shared_ptr would delete it
// with the last copy of this handle.
TokenStore::TokenStore(plugins::SecureStorage& storage)
    : storage_(std::shared_ptr<plugins::SecureStorage>(&storage, [](plugins::SecureStorage*) {})) {}

void TokenStore::setCredentialGate(CredentialGate gate) {
    credentialGate() = std::move(gate);
}

void TokenStore::resetLogSuppressionForTests() {
    suppressedSecureStorageLogs().clear();
}

std::shared_ptr<plugins::SecureStorage> TokenStore::store() const {
    return storage_ ? storage_ : defaultSecureStorage();
}

// Key and operation are taken by value so that they live in the coroutine frame across the
// suspension, whatever happens to the caller's strings.
QCoro::Task<std::optional<QString>> TokenStore::readSecure(QString key, QString operation) {
    // Named tasks: g++ 12 corrupts the frame when a failure leaves a co_await over temporaries.
    try {
        auto read = secureRead(store(), key);
        std::optional<QString> value = co_await std::move(read);
        co_return value;
    } catch (const plugins::SecureStorageError& e) {
        logSecureStorageFallback(operation, e);
    }
    co_return std::nullopt;
}

QCoro::Task<void> TokenStore::removeSecure(QString key, QString operation) {
    try {
        auto remove = secureRemove(store(), key);
        co_await std::move(remove);
    } catch (const plugins::SecureStorageError& e) {
        logSecureStorageFallback(operation, e);
    }
}

QCoro::Task<void> TokenStore::writeSecure(QString key, QString value, QString operation) {
    // A failed removal is only logged and the write is still tried; the write alone decides
    // whether the save failed.
    co_await removeSecure(key, operation);
    try {
        auto write = secureWrite(store(), key, value);
        co_await std::move(write);
    } catch (const plugins::SecureStorageError& e) {
        logSecureStorageFallback(operation, e);
        // A sign-in that looks complete without its bearer would fail later and obscurely.
        throw SecureStoreWriteException();
    }
}

// Stricter than isThreePartToken: ".." splits into three parts there but is refused here because
// they are blank.
bool TokenStore::looksLikeJwt(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        return false;
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    for (const QString& p : parts) {
        if (p.trimmed().isEmpty())
            return false;
    }
    return true;
}

std::optional<QString> TokenStore::rewardScope(const std::optional<QString>& mainToken,
                                               const std::optional<QString>& nodeToken) {
    // The order of the list sets the precedence. With a node token for user 1 and a main token for
    // user 2, both complete, the scope is that of user 1; the main token counts only when the node
    // token gives no scope.
    return syncScopeOfTokens({nodeToken, mainToken});
}

QCoro::Task<std::optional<QString>> TokenStore::readStoredMainToken() {
    co_return co_await readSecure(token_keys::mainToken, QStringLiteral("readToken"));
}

QCoro::Task<std::optional<QString>> TokenStore::readStoredNodeToken() {
    co_return co_await readSecure(token_keys::nodeToken, QStringLiteral("readNodeToken"));
}

QCoro::Task<std::optional<QString>> TokenStore::readGatewayBearer(QString key, QString operation) {
    // Checked before the lock, so behind the barrier not even the child token is handed out.
    if (Preferences::instance().getBool(token_keys::reauthenticationRequired).value_or(false))
        co_return std::nullopt;
    const bool locked = co_await SharedPhoneVault::locked();
    if (locked)
        co_return co_await SharedPhoneVault::childToken();
    co_return nonEmpty(co_await readSecure(key, operation));
}

QCoro::Task<std::optional<QString>> TokenStore::readToken() {
    co_return co_await readGatewayBearer(token_keys::mainToken, QStringLiteral("readToken"));
}

QCoro::Task<std::optional<QString>> TokenStore::readNodeToken() {
    co_return co_await readGatewayBearer(token_keys::nodeToken, QStringLiteral("readNodeToken"));
}

// Both readers go through the public reads, so the barrier and Kid Mode have already been applied
// to whatever the rule chooses from.
QCoro::Task<std::optional<QString>> TokenStore::gatewayBearer(GatewayBearerRule rule) {
    // The store is a handle on the shared secure store: the copies read the same values.
    GatewayTokenReader readMain = [store = *this]() mutable { return store.readToken(); };
    GatewayTokenReader readNode = [store = *this]() mutable { return store.readNodeToken(); };
    auto choice = tessaly::readGatewayBearer(rule, std::move(readMain), std::move(readNode));
    co_return co_await std::move(choice);
}

QCoro::Task<std::optional<QString>> TokenStore::readCorvantaToken() {
    auto locked = SharedPhoneVault::locked();
    if (co_await std::move(locked))
        co_return std::nullopt;
    const auto value =
        co_await readSecure(token_keys::corvantaToken, QStringLiteral("readCorvantaToken"));
    // Runs on the raw value before it is returned. Removal failures are logged and swallowed by
    // removeSecure, so the caller gets none even if the JWT could not be deleted, and the next
    // read tries again.
    if (value && looksLikeJwt(*value)) {
        co_await clearCorvantaToken();
        co_return std::nullopt;
    }
    co_return nonEmpty(value);
}

// Only the lock withholds the identity tokens; the re-authentication barrier is not consulted
// here, unlike for the gateway bearers.
QCoro::Task<std::optional<QString>> TokenStore::readIdentityParentToken() {
    auto locked = SharedPhoneVault::locked();
    if (co_await std::move(locked))
        co_return std::nullopt;
    auto read =
        readSecure(token_keys::identityParentToken, QStringLiteral("readIdentityParentToken"));
    const std::optional<QString> token = co_await std::move(read);
    co_return nonEmpty(token);
}

QCoro::Task<std::optional<QString>> TokenStore::readIdentityInstitutionToken() {
    auto locked = SharedPhoneVault::locked();
    if (co_await std::move(locked))
        co_return std::nullopt;
    const QStringList keys{token_keys::identityToken, token_keys::identityInstitutionToken};
    // identityToken wins over identityInstitutionToken. An empty or unreadable first value does
    // not end the search but moves on to the second key.
    for (const QString& key : keys) {
        const auto value =
            nonEmpty(co_await readSecure(key, QStringLiteral("readIdentityInstitutionToken")));
        if (value)
            co_return value;
    }
    co_return std::nullopt;
}

// Runs a storage action and announces it if it changes the account. A Change that is not present
// leaves that token alone, while one that is present without a value clears it. The action must
// store exactly what the two changes describe, since the next scope is computed from them and not
// read back afterwards.
QCoro::Task<void> TokenStore::changeRewardScope(Change main, Change node,
                                                std::function<QCoro::Task<void>()> action) {
    for (const Change* c : {&main, &node}) {
        // Asked before anything is read or announced, so a refused token leaves both the store and
        // the observers untouched.
        if (c->present && c->value && gateRejects(*c->value))
            throwSessionInvalid();
    }
    // The raw stored values are needed here: readToken could answer none or the child token, and
    // the comparison would be about the wrong account.
    const auto currentMain = co_await readStoredMainToken();
    const auto currentNode = co_await readStoredNodeToken();
    const auto nextMain = main.present ? main.value : currentMain;
    const auto nextNode = node.present ? node.value : currentNode;
    const auto nextScope = rewardScope(nextMain, nextNode);
    // Signed in means that a scope can be derived, not merely that a token is stored. An opaque
    // main token with no node token gives no scope and counts as signed out.
    const bool signedIn = nextScope.has_value();
    // Named rather than inline: temporaries in a condition whose branch suspends are not safe
    // with every compiler's coroutines.
    const auto currentScope = rewardScope(currentMain, currentNode);
    // Renewing a token for the same account needs no announcement once things are settled. The
    // same renewal during a credential change still takes the announced path, whereas no scope
    // before and after is direct either way.
    const bool direct = currentScope == nextScope && (!signedIn || settled());
    if (direct) {
        co_await action();
        co_return;
    }
    SessionScopeChanges::beginCredentialChange();
    try {
        co_await action();
    } catch (...) {
        // Each begin above needs its end on the failing path too, or the change would stay open.
        // No outcome is passed because the action did not complete.
        SessionScopeChanges::endCredentialChange();
        throw;
    }
    SessionScopeChanges::endCredentialChange({.signedIn = signedIn, .signedOut = !signedIn});
}

QCoro::Task<void> TokenStore::clearReauthenticationBarrier() {
    Preferences& p = Preferences::instance();
    // The barrier has to be read before it is removed below, since it decides whether the skip
    // flag goes as well.
    if (p.getBool(token_keys::reauthenticationRequired).value_or(false))
        co_await p.remove(token_keys::skipAutoRestoreOnce);
    co_await p.remove(token_keys::reauthenticationRequired);
}

// The barrier is lifted only once the new token is really stored: lifting it first would let a
// failed write hand out whatever the store still held from before the sign-out.
QCoro::Task<void> TokenStore::persistMainToken(QString token) {
    // Asked directly before the write, after the suspensions in changeRewardScope, so a token that
    // became invalid in the meantime is still refused. persistFirebaseSession passes here and
    // through persistNodeToken, so the gate is asked twice for the same JWT.
    if (!gateAccepts(token))
        throwSessionInvalid();
    co_await writeSecure(token_keys::mainToken, token, QStringLiteral("writeMainToken"));
    co_await clearReauthenticationBarrier();
}

QCoro::Task<void> TokenStore::persistNodeToken(QString token) {
    if (!gateAccepts(token))
        throwSessionInvalid();
    co_await writeSecure(token_keys::nodeToken, token, QStringLiteral("saveNodeToken"));
    co_await clearReauthenticationBarrier();
    // An expiry still stored belongs to the replaced token. It goes only after the write, so a
    // failed save does not reach it.
    co_await removeSecure(token_keys::nodeTokenExpiry, QStringLiteral("saveNodeToken"));
}

// These hand the guarded task back without being coroutines themselves, so the changes are built
// as plain values before the guard's frame takes its own copies.
QCoro::Task<void> TokenStore::saveToken(QString token) {
    return writeMainToken(std::move(token));
}

QCoro::Task<void> TokenStore::writeMainToken(QString token) {
    // The action keeps its own copy of the token but only a pointer to this store, so the instance
    // must outlive the returned task. That holds for the other guarded saves and clears as well.
    return changeRewardScope(Change{true, token}, Change{},
                             [this, token]() { return persistMainToken(token); });
}

QCoro::Task<void> TokenStore::saveNodeToken(QString token) {
    return changeRewardScope(Change{}, Change{true, token},
                             [this, token]() { return persistNodeToken(token); });
}

QCoro::Task<void> TokenStore::saveFirebaseSession(QString jwt) {
    // Both tokens change under one guard, so the account moves in a single step. Two separate
    // saves would compute a scope in between from one new and one old token.
    return changeRewardScope(Change{true, jwt}, Change{true, jwt},
                             [this, jwt]() { return persistFirebaseSession(jwt); });
}

// The writes run in sequence and a failing one stops the rest: if the node token cannot be stored,
// the main token is already in place but the identity token is not touched. The skip flag is
// removed here even when no barrier was up.
QCoro::Task<void> TokenStore::persistFirebaseSession(QString jwt) {
    co_await persistMainToken(jwt);
    co_await persistNodeToken(jwt);
    co_await saveIdentityParentToken(jwt);
    co_await Preferences::instance().remove(token_keys::skipAutoRestoreOnce);
}

// Not guarded by changeRewardScope, because the scope is derived from the main and node tokens
// alone.
QCoro::Task<void> TokenStore::saveIdentityParentToken(QString token) {
    co_await writeSecure(token_keys::identityParentToken, token,
                         QStringLiteral("saveIdentityParentToken"));
}

QCoro::Task<void> TokenStore::writeCorvantaToken(QString token) {
    co_await writeSecure(token_keys::corvantaToken, token, QStringLiteral("writeCorvantaToken"));
}

QCoro::Task<void> TokenStore::clearToken() {
    // Clearing the main token often leaves the scope as it was: while a node token names a user
    // and a tenant, the scope comes from that one and no sign-out is announced.
    return changeRewardScope(Change{true, std::nullopt}, Change{}, [this]() {
        return removeSecure(token_keys::mainToken, QStringLiteral("clearToken"));
    });
}

QCoro::Task<void> TokenStore::clearNodeToken() {
    return changeRewardScope(Change{}, Change{true, std::nullopt},
                             [this]() { return removeNodeToken(); });
}

// The expiry is removed with its token so that it cannot be taken for that of a later one.
QCoro::Task<void> TokenStore::removeNodeToken() {
    co_await removeSecure(token_keys::nodeToken, QStringLiteral("clearNodeToken"));
    co_await removeSecure(token_keys::nodeTokenExpiry, QStringLiteral("clearNodeToken"));
}

QCoro::Task<void> TokenStore::clearCorvantaToken() {
    co_await removeSecure(token_keys::corvantaToken, QStringLiteral("clearCorvantaToken"));
}

QCoro::Task<void> TokenStore::clearIdentityParentToken() {
    co_await removeSecure(token_keys::identityParentToken,
                          QStringLiteral("clearIdentityParentToken"));
}

QCoro::Task<void> TokenStore::clearIdentityInstitutionToken() {
    // Both keys have to go, since readIdentityInstitutionToken falls back to the second when the
    // first is gone.
    co_await removeSecure(token_keys::identityToken,
                          QStringLiteral("clearIdentityInstitutionToken"));
    co_await removeSecure(token_keys::identityInstitutionToken,
                          QStringLiteral("clearIdentityInstitutionToken"));
}

QCoro::Task<void> TokenStore::clearAllAuthTokens(bool clearIdentityTokens) {
    // This outer change spans all the removals, while clearToken and clearNodeToken may begin and
    // end changes of their own inside it. Without it, clearing the main token alone could look
    // like a finished step although the node token still names the account.
    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    try {
        co_await clearToken();
        co_await clearCorvantaToken();
        co_await clearNodeToken();
        if (clearIdentityTokens) {
            co_await clearIdentityParentToken();
            co_await clearIdentityInstitutionToken();
        }
    } catch (...) {
        // Reported as signed out even after a failure, in contrast to changeRewardScope, which
        // passes no outcome then.
        SessionScopeChanges::endCredentialChange({.signedOut = true});
        throw;
    }
    SessionScopeChanges::endCredentialChange({.signedOut = true});
}

} // namespace tessaly
