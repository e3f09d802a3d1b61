#include "app/services/device_token_service.h"

namespace tessaly {

DeviceTokenService& DeviceTokenService::instance() {
    static DeviceTokenService service;
    return service;
}

QCoro::Task<void> DeviceTokenService::stopForLogout() {
    stopped_ = true;
    ++generation_;
    // Without push support there is no retry timer, pending tap or push token to revoke.
    co_return;
}

QCoro::Task<void> DeviceTokenService::registerAfterLogin() {
    // The generation stays: it only moves on a sign-out, so a registration begun before one
    // can still tell it is stale.
    stopped_ = false;
    co_return;
}

} // namespace tessaly
