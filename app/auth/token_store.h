#pragma once

#include "app/auth/gateway_bearer.h"
#include "plugins/secure_storage.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {

namespace token_keys {
inline const QString mainToken = QStringLiteral("main_api_token");
inline const QString nodeToken = QStringLiteral("node_api_token");
inline const QString nodeTokenExpiry = QStringLiteral("node_api_token_expiry_epoch");
inline const QString corvantaToken = QStringLiteral("corvanta_token");
inline const QString identityParentToken = QStringLiteral("identity_parent_token");
inline const QString identityToken = QStringLiteral("identity_token");
inline const QString identityInstitutionToken = QStringLiteral("identity_institution_token");
// Preferences.
inline const QString reauthenticationRequired = QStringLiteral("tessaly_reauthentication_required");
inline const QString skipAutoRestoreOnce = QStringLiteral("skip_auto_restore_once");
} // namespace token_keys

// The one place the back-ends' bearers are kept: in the secure store, never in the clear.
// Stateless apart from the store handle, so any number of instances see the same values.
//
// Reads that fail in the secure store answer none; a failed delete counts as done; a failed write
// of a token throws SecureStoreWriteException. Saving the token the server rejected throws
// SessionStateError "The Tessaly session is no longer valid." and stores nothing.
class TokenStore {
public:
    // Over the process-wide default store (defaultSecureStorage(), looked up on every call).
    TokenStore();
    explicit TokenStore(std::shared_ptr<plugins::SecureStorage> storage);
    // The caller keeps the store alive for as long as this instance is used.
    explicit TokenStore(plugins::SecureStorage& storage);

    // What the store asks of the session validity gate, which lives above it; the composition
    // root installs it before anything stores a token. Unset, every token is accepted.
    struct CredentialGate {
        std::function<bool(const QString&)> rejects; // the server refused this very token
        std::function<bool(const QString&)> stored;  // about to keep it; false refuses it
    };
    static void setCredentialGate(CredentialGate gate);

    // Gateway bearers: none behind the re-authentication barrier; Kid Mode's child token while the
    // shared phone is locked.
    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<std::optional<QString>> readNodeToken();
    // The gateway bearer the rule picks from readToken and readNodeToken.
    QCoro::Task<std::optional<QString>> gatewayBearer(GatewayBearerRule rule);
    // The bearer for the gateway application API; none while the scope is not settled.
    QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() {
        return gatewayBearer(GatewayBearerRule::ApplicationApi);
    }
    // Legacy bearer; a stored JWT is removed and never handed out as a legacy bearer.
    QCoro::Task<std::optional<QString>> readCorvantaToken();
    QCoro::Task<std::optional<QString>> readCorvantaTokenPreferred() { return readCorvantaToken(); }
    QCoro::Task<std::optional<QString>> readIdentityParentToken();
    QCoro::Task<std::optional<QString>> readIdentityInstitutionToken();

    // The stored gateway values as they are: no barrier, no Kid Mode substitution.
    QCoro::Task<std::optional<QString>> readStoredMainToken();
    QCoro::Task<std::optional<QString>> readStoredNodeToken();

    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<void> writeMainToken(QString token);
    QCoro::Task<void> saveNodeToken(QString token);
    QCoro::Task<void> saveFirebaseSession(QString jwt);
    QCoro::Task<void> saveIdentityParentToken(QString token);
    QCoro::Task<void> writeCorvantaToken(QString token);

    QCoro::Task<void> clearToken();
    QCoro::Task<void> clearNodeToken();
    QCoro::Task<void> clearCorvantaToken();
    QCoro::Task<void> clearIdentityParentToken();
    QCoro::Task<void> clearIdentityInstitutionToken();
    QCoro::Task<void> clearAllAuthTokens(bool clearIdentityTokens);

    // Trimmed, three non-blank parts at ".".
    static bool looksLikeJwt(const QString& value);
    // The account a pair of gateway tokens names (node token first); none when signed out.
    static std::optional<QString> rewardScope(const std::optional<QString>& mainToken,
                                              const std::optional<QString>& nodeToken);

    // Forgets which keychain codes were logged already.
    static void resetLogSuppressionForTests();

private:
    struct Change {
        bool present = false;
        std::optional<QString> value;
    };

    std::shared_ptr<plugins::SecureStorage> store() const;
    QCoro::Task<std::optional<QString>> readSecure(QString key, QString operation);
    QCoro::Task<void> removeSecure(QString key, QString operation);
    QCoro::Task<void> writeSecure(QString key, QString value, QString operation);
    QCoro::Task<std::optional<QString>> readGatewayBearer(QString key, QString operation);
    QCoro::Task<void> changeRewardScope(Change main, Change node,
                                        std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> persistMainToken(QString token);
    QCoro::Task<void> persistNodeToken(QString token);
    QCoro::Task<void> persistFirebaseSession(QString jwt);
    QCoro::Task<void> removeNodeToken();
    QCoro::Task<void> clearReauthenticationBarrier();

    std::shared_ptr<plugins::SecureStorage> storage_;
};

} // namespace tessaly
