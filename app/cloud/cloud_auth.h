#pragma once

#include "app/cloud/cloud_identity.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly::app::cloud {

// The signed-in cloud user.
struct CloudUser {
    QString uid;
    QString email;       // empty for a custom-token account without one
    QString displayName; // empty when none is set
};

// The cloud sign-in as the features use it. Every failure is a CloudException whose code is the
// sign-in service's kind ("wrong-password", "user-not-found", "email-already-in-use",
// "network-request-failed", ...). A sign-in replaces any user signed in before.
class CloudAuth : public CloudIdentity {
public:
    // Takes back the user an earlier run left signed in on this device. Never fails.
    virtual QCoro::Task<void> restore() = 0;
    // None when the service answered without a user.
    virtual QCoro::Task<std::optional<CloudUser>> signInWithEmailAndPassword(QString email,
                                                                             QString password) = 0;
    virtual QCoro::Task<std::optional<CloudUser>>
    createUserWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<std::optional<CloudUser>> signInWithCustomToken(QString token) = 0;
    // Of the current user; "unauthenticated" when nobody is signed in.
    virtual QCoro::Task<void> updateDisplayName(QString displayName) = 0;
    virtual QCoro::Task<void> sendPasswordResetEmail(QString email) = 0;
    virtual std::optional<CloudUser> currentUser() const = 0;
    // Forgets the user on this device; the service is not asked.
    virtual QCoro::Task<void> signOut() = 0;
};

} // namespace tessaly::app::cloud
