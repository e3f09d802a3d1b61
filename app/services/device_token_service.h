#pragma once

#include <QCoro/QCoroTask>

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

private:
    bool stopped_ = false;
    int generation_ = 0;
};

} // namespace tessaly
