#include "app/features/family/kid_mode/shared_phone_session.h"

#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/family/shared_phone_vault.h"

namespace tessaly::family {

QCoro::Task<void> NoCloudSignIn::signOut() {
    debugLog(QStringLiteral(
        "[family] cloud sign-in is not built yet: no parent cloud user to sign out"));
    co_return;
}

QCoro::Task<void> SharedPhoneSession::isolateOnStartup(Dependencies deps) {
    Preferences& prefs = deps.preferences ? *deps.preferences : Preferences::instance();
    if (prefs.getBool(shared_phone_keys::locked) != true)
        co_return;
    co_await deps.cloud->signOut();
    if (deps.cloud->hasSignedInUser())
        throw SharedPhoneIsolationError();
    if (deps.setProtectedReturnPending)
        deps.setProtectedReturnPending(prefs.getBool(shared_phone_keys::returnPending) == true);
}

} // namespace tessaly::family
