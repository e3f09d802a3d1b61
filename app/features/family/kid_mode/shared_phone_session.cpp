/*
 * Keeps a parent's cloud sign-in from surviving start-up on a phone locked to Kid Mode. The
 * start-up step works through ParentCloudSession, so it runs the same way with a configured cloud
 * or with none.
 */
#include "app/features/family/kid_mode/shared_phone_session.h"

#include "app/api/session_links.h"
#include "app/cloud/cloud_auth.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/services/shared_phone_vault.h"

#include <stdexcept>

namespace tessaly::family {

QCoro::Task<void> NoCloudSignIn::signOut() {
    debugLog(QStringLiteral("[family] no cloud is configured: no parent cloud user to sign out"));
    co_return;
}

CloudParentSession::CloudParentSession(std::shared_ptr<app::cloud::CloudAuth> auth)
    : auth_(std::move(auth)) {
    if (!auth_)
        throw std::invalid_argument("the parent's cloud session needs the cloud sign-in");
}

QCoro::Task<void> CloudParentSession::signOut() {
    // The local copy keeps the sign-in object alive until the sign-out ends, even if this session
    // is destroyed meanwhile.
    auto auth = auth_;
    auto signOut = auth->signOut();
    co_await std::move(signOut);
}

bool CloudParentSession::hasSignedInUser() const {
    return auth_->currentUser().has_value();
}

QCoro::Task<void> SharedPhoneSession::isolateOnStartup(Dependencies deps) {
    if (!deps.preferences || !deps.cloud)
        throw api::MissingLinksError(
            QStringLiteral("SharedPhoneSession needs the preferences store and the cloud session"));
    Preferences& prefs = *deps.preferences;
    // Only a stored true counts as locked.
    if (prefs.getBool(shared_phone_keys::locked) != true)
        co_return;
    co_await deps.cloud->signOut();
    // Checked after the awaited sign-out, since its return alone does not prove that the user is
    // gone. Throwing here also keeps the return flag from being passed on.
    if (deps.cloud->hasSignedInUser())
        throw SharedPhoneIsolationError();
    if (deps.setProtectedReturnPending)
        deps.setProtectedReturnPending(prefs.getBool(shared_phone_keys::returnPending) == true);
}

} // namespace tessaly::family
