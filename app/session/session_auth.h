#pragma once

#include "app/api/session_links.h"
#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {

enum class CachedSessionValidation { valid, invalid, offline };

struct SessionAuthOptions {
    std::function<QCoro::Task<std::optional<QString>>()> tokenReader; // default: currentToken()
    std::function<QCoro::Task<void>()> sessionClearer; // default: the local sign-out clean-up
    std::function<QString()> gatewayApiBase;           // default: the build's origin + "/v1"
    std::chrono::milliseconds validationTimeout{5000};
};

// Decides whether the stored gateway credential may still be trusted. A 401 is confirmed with
// the server once; a confirmed rejection runs the local sign-out once, however many requests
// failed together, and notifies changed() after it.
class TessalySessionAuth : public QObject {
    Q_OBJECT
public:
    using Options = SessionAuthOptions;

    explicit TessalySessionAuth(Options options = {});

    static TessalySessionAuth& instance();
    // A fresh gate in place of the process-wide one.
    static void resetInstanceForTests(Options options = {});

    // The gateway bearer in use: the main token when it has three parts, else the node token.
    static QCoro::Task<std::optional<QString>> currentToken();

    bool isRejected() const { return rejected_; }
    bool isPlayerRejected() const { return playerRejected_; }
    bool validationRequired() const { return validationRequired_; }
    int credentialGeneration() const { return generation_; }

    bool rejectsCredential(const QString& token) const;
    bool credentialStored(const QString& token);
    void requireStartupValidation();

    QCoro::Task<CachedSessionValidation> validateCachedSession();
    QCoro::Task<void> observe(int statusCode, QString token);
    QCoro::Task<void> confirmRejection(QString token);
    QCoro::Task<bool> allowAuthoritativeWork(QString token);
    QCoro::Task<bool> secondarySessionEndedRequiresLogin();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<CachedSessionValidation> validate();
    QCoro::Task<std::optional<QString>> readCurrent();
    QCoro::Task<int> serverStatus(QString url, QString token);

    Options options_;
    bool rejected_ = false;
    bool playerRejected_ = false;
    bool validationRequired_ = false;
    std::optional<QString> validatedToken_;
    std::optional<QString> rejectedToken_;
    std::optional<QString> lastStoredToken_;
    int generation_ = 0;
    std::shared_ptr<async::Gate> inFlightRejection_;
    async::SharedInFlight<CachedSessionValidation> inFlightValidation_;
};

// The one wrapper of the process-wide validity gate for the layers below it: the HTTP clients
// reach it as their SessionGateLink, the token store through its credential gate. The gate is
// looked up on every call, so a replaced gate is the one told.
class ValidityGateLink : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int statusCode, QString token) override;
    QCoro::Task<void> confirmRejection(QString token) override;
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override;

    // What the token store asks before it keeps a token; the composition root hands it to
    // TokenStore::setCredentialGate once at start-up.
    static TokenStore::CredentialGate credentialGate();
};

// The claims of a paired child player's credential; none for any other token.
std::optional<Json> playerCredential(const QString& token);

class ChildSessionPolicy {
public:
    // Kid Mode, the re-authentication barrier or a stored player credential; true when unsure.
    static QCoro::Task<bool> isChildDevice();
};

// The build's gateway API base: its origin with "/v1" (used where no other base is given).
QString buildGatewayApiBase();
QString buildGatewayOrigin();

} // namespace tessaly
