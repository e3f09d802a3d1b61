/*
 * Turns the platform's location state into a PermissionStatus. Both coroutines return what
 * current() finds at that moment, so a request gives the same answer as a status check.
 */
#include "plugins/permissions.h"

#ifdef _WIN32
#include "plugins/win32/location_consent.h"
#endif

#include <stdexcept>

namespace tessaly::plugins {

PlatformPermissions::PlatformPermissions(std::function<bool()> usableSource)
    : usableSource_(std::move(usableSource)) {
    // An empty function would otherwise throw only later, at the first status check.
    if (!usableSource_)
        throw std::invalid_argument("PlatformPermissions needs a position source check");
}

// A Windows refusal wins even with a usable source; an Unknown consent does not count as a
// refusal.
PermissionStatus PlatformPermissions::current() const {
#ifdef _WIN32
    // Nothing can prompt for it: a refusal is changed only in the privacy settings.
    if (win32::locationConsent() == win32::LocationConsent::Denied)
        return PermissionStatus::permanentlyDenied;
#endif
    return usableSource_() ? PermissionStatus::granted : PermissionStatus::denied;
}

QCoro::Task<PermissionStatus> PlatformPermissions::locationWhenInUseStatus() {
    const PermissionStatus status = current();
    co_return status;
}

QCoro::Task<PermissionStatus> PlatformPermissions::requestLocationWhenInUse() {
    const PermissionStatus status = current();
    co_return status;
}

} // namespace tessaly::plugins
