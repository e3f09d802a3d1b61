#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::app {

// What the shell needs of the session layer: the gateway session validity gate, the scope
// revision's credential-change counter, the legacy session state and the recognition of an
// expired authentication. The process uses GatewaySessionLink; tests put a fake in its place.
class SessionLink : public QObject {
    Q_OBJECT
public:
    static SessionLink& instance();
    static void setInstance(std::shared_ptr<SessionLink> link);

    // The gate has rejected the stored credential.
    virtual bool sessionRejected() const = 0;
    // The rejected credential was a paired child player's.
    virtual bool playerRejected() const = 0;
    // The secondary login state has ended: must the user sign in again?
    virtual QCoro::Task<bool> secondarySessionEndedRequiresLogin() = 0;
    // The gateway bearer in use, if any.
    virtual QCoro::Task<std::optional<QString>> currentGatewayToken() = 0;
    // Has the server check the token once more; rejects the session only if the server agrees.
    virtual QCoro::Task<void> confirmRejection(QString token) = 0;
    // The first authoritative use of the stored gateway token waits for a server confirmation.
    virtual void requireStartupValidation() = 0;

    // Credential changes begun and not yet ended.
    virtual int credentialChangeCount() const = 0;
    virtual void setProtectedReturnPending(bool pending) = 0;

    // Sets the legacy session state to signed out without touching storage.
    virtual void invalidateLocalSessionState() = 0;

    // An expired authentication, also when it is the inner error of an HTTP client error.
    virtual bool isAuthExpired(const std::exception_ptr& error) const = 0;

Q_SIGNALS:
    // Once per rejection, after the local clean-up.
    void gateChanged();
};

// Over the gateway session gate, the scope revision and the legacy session state.
class GatewaySessionLink : public SessionLink {
    Q_OBJECT
public:
    // invalidateLegacy signs the legacy session state out; the composition root hands it in.
    explicit GatewaySessionLink(std::function<void()> invalidateLegacy = {});

    bool sessionRejected() const override;
    bool playerRejected() const override;
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override;
    QCoro::Task<std::optional<QString>> currentGatewayToken() override;
    QCoro::Task<void> confirmRejection(QString token) override;
    void requireStartupValidation() override;
    int credentialChangeCount() const override;
    void setProtectedReturnPending(bool pending) override;
    void invalidateLocalSessionState() override;
    bool isAuthExpired(const std::exception_ptr& error) const override;

private:
    std::function<void()> invalidateLegacy_;
};

} // namespace tessaly::app
