#include "app/features/family/kid_mode/shared_phone_session.h"

#include "app/core/log.h"
#include "app/core/preferences.h"

namespace tessaly::family {
namespace {
// Kid Mode's own flags in the preferences store.
const QString kLocked = QStringLiteral("family_shared_phone_locked_v1");
const QString kReturnPending = QStringLiteral("family_shared_phone_return_pending_v1");
} // namespace

QCoro::Task<void> NoCloudSignIn::signOut() {
    debugLog(QStringLiteral("[family] cloud sign-in is not built yet: no parent cloud user to sign out"));
    co_return;
}

QCoro::Task<void> SharedPhoneSession::isolateOnStartup(Dependencies deps) {
    Preferences& prefs = deps.preferences ? *deps.preferences : Preferences::instance();
    if (prefs.getBool(kLocked) != true)
        co_return;
    co_await deps.cloud->signOut();
    if (deps.cloud->hasSignedInUser())
        throw SharedPhoneIsolationError();
    if (deps.setProtectedReturnPending)
        deps.setProtectedReturnPending(prefs.getBool(kReturnPending) == true);
}

} // namespace tessaly::family
