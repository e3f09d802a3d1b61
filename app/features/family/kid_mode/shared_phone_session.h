#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}
namespace tessaly::app::cloud {
class CloudAuth;
}

namespace tessaly::family {

// The parent's cloud sign-in as start-up sees it on a shared phone.
class ParentCloudSession {
public:
    virtual ~ParentCloudSession() = default;
    virtual QCoro::Task<void> signOut() = 0;
    virtual bool hasSignedInUser() const = 0;
};

// No cloud is configured for this run, so no parent can be signed in to it.
class NoCloudSignIn : public ParentCloudSession {
public:
    QCoro::Task<void> signOut() override;
    bool hasSignedInUser() const override { return false; }
};

// The parent's session of the configured cloud sign-in.
class CloudParentSession : public ParentCloudSession {
public:
    // Refuses a null sign-in: without a cloud, start-up uses NoCloudSignIn.
    explicit CloudParentSession(std::shared_ptr<app::cloud::CloudAuth> auth);
    QCoro::Task<void> signOut() override;
    bool hasSignedInUser() const override;

private:
    std::shared_ptr<app::cloud::CloudAuth> auth_;
};

class SharedPhoneIsolationError : public TessalyException {
public:
    SharedPhoneIsolationError()
        : TessalyException(QStringLiteral("Parent authentication could not be isolated")) {}
};

// Kid Mode on a shared phone at start-up.
class SharedPhoneSession {
public:
    struct Dependencies {
        Preferences* preferences = nullptr; // required
        std::shared_ptr<ParentCloudSession> cloud = std::make_shared<NoCloudSignIn>();
        // The protected-return flag of the session scope.
        std::function<void(bool)> setProtectedReturnPending;
    };

    // When Kid Mode holds this phone: signs the parent's cloud user out and fails when one is
    // still signed in afterwards, then carries the stored protected-return flag into the
    // session scope. Otherwise it does nothing. Every failure reaches the caller; a missing
    // preferences store or cloud session is refused (MissingLinksError) before anything runs.
    static QCoro::Task<void> isolateOnStartup(Dependencies dependencies);
};

} // namespace tessaly::family
