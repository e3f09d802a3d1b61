#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tessaly {

struct ClearAuthSessionOptions {
    bool clearIdentityTokens = true;
    bool preserveSharedParent = false;
};

// The preferences store refused the re-authentication barrier, so the sign-out cannot hold.
class SignOutNotRecordedException : public TessalyException {
public:
    SignOutNotRecordedException()
        : TessalyException(QStringLiteral("The re-authentication barrier could not be written"),
                           NotForUsers{}) {}
};

// The local sign-out: raises the re-authentication barrier, stops push registration and then
// clears every local trace of the session in a fixed order. Each clearing step stands alone: one
// that fails is logged and the next one still runs.
class LocalSessionCleanup {
public:
    using Step = std::function<QCoro::Task<void>()>;

    // Clean-up steps owned by other parts, handed in once by the entry point: the cloud sign-in,
    // the JWT module, the active tenant and the affiliation flag. An unset step fails as not handed
    // in (and the sign-out goes on), except the JWT one: without a JWT module there is nothing to
    // sign out.
    struct Collaborators {
        Step signOutCloudAuth;
        Step signOutJwt;
        Step clearActiveTenant;
        Step clearAffiliation;
    };
    static void setCollaborators(Collaborators collaborators);
    static Collaborators collaborators();

    static QCoro::Task<void> clearAuthSession(ClearAuthSessionOptions options = {});
    // The full sign-out: the server log-out wrapped around clearAuthSession.
    static QCoro::Task<void> clear();
    static QCoro::Task<void> suppressAutoRestoreOnce();
};

} // namespace tessaly
