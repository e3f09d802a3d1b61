/*
 * Confirms that a sign-in service bundle is completely wired, so that a forgotten entry shows up
 * by name at the check and not in the middle of a sign-in.
 */
#include "app/features/sign_in/auth_services.h"

#include <stdexcept>

namespace tessaly::screens {

void AuthServices::check() const {
    // Tests whether each pointer or function is set, without calling it. An entry added to
    // AuthServices must be added here too. cloudAuth is left out because it may be null.
    const std::pair<bool, const char*> required[] = {
        {bool(postLogin), "postLogin"},
        {bool(coordinator), "coordinator"},
        {bool(identityApi), "identityApi"},
        {bool(bootstrap), "bootstrap"},
        {bool(sessionStorage), "sessionStorage"},
        {bool(sessionNotifier), "sessionNotifier"},
        {bool(preferences), "preferences"},
        {bool(purgeCentreCache), "purgeCentreCache"},
        {bool(drainOutbox), "drainOutbox"},
        {bool(registerDeviceToken), "registerDeviceToken"},
        {bool(deviceId), "deviceId"},
        {bool(setAffiliated), "setAffiliated"},
        {bool(clearSavedSignIn), "clearSavedSignIn"},
        {bool(sessionRejected), "sessionRejected"},
        {bool(currentGatewayToken), "currentGatewayToken"},
        {bool(validateCachedSession), "validateCachedSession"},
        {bool(readIdentityToken), "readIdentityToken"},
        {bool(saveIdentityToken), "saveIdentityToken"},
        {bool(googleSignIn), "googleSignIn"},
        {bool(appVersion), "appVersion"},
        {bool(reportError), "reportError"},
    };
    // Goes in list order: with coordinator and deviceId both unset, the message is "AuthServices
    // needs coordinator".
    for (const auto& [present, name] : required)
        if (!present)
            throw std::invalid_argument(std::string("AuthServices needs ") + name);
}

} // namespace tessaly::screens
