#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly {

// Push-token registration. Push messages are not supported on the desktop, so only the local
// bookkeeping that a sign-out and the next sign-in rely on exists here.
class DeviceTokenService {
public:
    static DeviceTokenService& instance();

    bool pushSupported() const { return false; }
    bool stopped() const { return stopped_; }
    int generation() const { return generation_; }

    // Marks the service stopped and starts a new generation, so a registration still under way
    // cannot complete for the account that is signing out.
    QCoro::Task<void> stopForLogout();

    // After a sign-in: the service is enabled again for the new account. Without push support
    // there is no token to register, so it completes at once.
    QCoro::Task<void> registerAfterLogin();

    // The notification-tap counter and the tapped notification's data ("type", "assignmentId",
    // "tenantId", "recipientUid"). Without push messages no tap arrives: the counter stays 0
    // and nothing is ever pending.
    int tapCount() const { return tapCount_; }
    const std::optional<QVariantMap>& pendingTap() const { return pendingTap_; }
    void clearPendingTap() { pendingTap_.reset(); }

    // Whether a tap belongs to the scope: a JSON list [user id, tenant id, ...] whose tenant is
    // the tap's "tenantId" and, when the tap names a "recipientUid", whose user is that one.
    // False on any malformed input.
    static bool tapMatchesScope(const QVariantMap& tap, const std::optional<QString>& scope);

private:
    int tapCount_ = 0;
    std::optional<QVariantMap> pendingTap_;
    bool stopped_ = false;
    int generation_ = 0;
};

} // namespace tessaly
