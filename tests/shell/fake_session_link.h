/*
 * Stands in for the session link so that shell tests can choose its answers and read back what was
 * asked. Tests set the public fields, the overrides return them, and the calls that change or
 * settle something are noted as text in order. ScopedSessionLink makes the fake the shared
 * instance while it lives.
 */
#pragma once

#include "app/session/session_link.h"

#include <QStringList>

namespace tessaly::test {

// A session link whose answers a test sets, recording what the shell asked of it.
class FakeSessionLink : public app::SessionLink {
public:
    bool rejected = false;
    bool playerRejectedFlag = false;
    bool requiresLogin = true;
    std::optional<QString> token;
    int credentialChanges = 0;
    // By default no exception counts as an expired sign-in. A test replaces this function to pick
    // out the ones that do.
    std::function<bool(const std::exception_ptr&)> authExpired = [](const std::exception_ptr&) {
        return false;
    };
    QStringList calls;
    // Not owned, so the list must outlive the link. Sharing one list shows these calls in order
    // among whatever else the test writes there.
    QStringList* mirror = nullptr; // also records the calls here

    void record(const QString& call) {
        calls << call;
        if (mirror)
            *mirror << call;
    }

    bool sessionRejected() const override { return rejected; }
    bool playerRejected() const override { return playerRejectedFlag; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override {
        record(QStringLiteral("secondarySessionEndedRequiresLogin"));
        co_return requiresLogin;
    }
    // Leaves no entry in calls, like the plain getters, so a token read does not disturb an
    // expected list.
    QCoro::Task<std::optional<QString>> currentGatewayToken() override { co_return token; }
    QCoro::Task<void> confirmRejection(QString t) override {
        record(QStringLiteral("confirmRejection:") + t);
        co_return;
    }
    void requireStartupValidation() override { record(QStringLiteral("requireStartupValidation")); }
    int credentialChangeCount() const override { return credentialChanges; }
    void setProtectedReturnPending(bool pending) override {
        record(pending ? QStringLiteral("setProtectedReturnPending:true")
                       : QStringLiteral("setProtectedReturnPending:false"));
    }
    void invalidateLocalSessionState() override {
        record(QStringLiteral("invalidateLocalSessionState"));
    }
    bool isAuthExpired(const std::exception_ptr& e) const override { return authExpired(e); }

    // Sets both flags before the signal, because a directly connected slot reads them while it is
    // being emitted.
    void reject(bool player) {
        rejected = true;
        playerRejectedFlag = player;
        Q_EMIT gateChanged();
    }
};

// Installs a fake link for the length of a test.
struct ScopedSessionLink {
    std::shared_ptr<FakeSessionLink> link = std::make_shared<FakeSessionLink>();
    ScopedSessionLink() { app::SessionLink::setInstance(link); }
    // Clears the instance instead of restoring an earlier one, so two of these must not overlap.
    ~ScopedSessionLink() { app::SessionLink::setInstance(nullptr); }
    FakeSessionLink* operator->() const { return link.get(); }
};

} // namespace tessaly::test
