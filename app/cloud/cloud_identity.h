#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::app::cloud {

// The signed-in cloud user as the document store sees it: whose copies the device cache may
// answer, and the bearer for each request. The sign-in client implements it.
class CloudIdentity {
public:
    virtual ~CloudIdentity() = default;
    // Empty when nobody is signed in.
    virtual QString currentUserId() const = 0;
    // A current ID token, refreshed first when it is close to expiry (or when forceRefresh).
    // Throws CloudException ("unauthenticated") when nobody is signed in.
    virtual QCoro::Task<QString> idToken(bool forceRefresh = false) = 0;
};

} // namespace tessaly::app::cloud
