/*
 * Reads the centre a sign-in left in the preferences and picks from it the key, and the older
 * keys, under which that centre's welcome is remembered.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/signed_in_centre.h"

#include "app/core/preferences.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"

namespace tessaly::institution {

SignedInCentre signedInCentre(const Preferences& preferences) {
    const auto text = [&preferences](const QString& key) {
        return preferences.getString(key).value_or(QString()).trimmed();
    };
    return {text(session_keys::franchiseSlug), text(session::ActiveTenantStore::kCentreKey),
            text(session_keys::franchiseName)};
}

WelcomeKeys welcomeKeys(const QString& routeCentreId, const SignedInCentre& centre) {
    if (routeCentreId.isEmpty())
        return {};
    WelcomeKeys out{centre.slug.isEmpty() ? routeCentreId : centre.slug, {}};
    // With route id 7, slug north and profile id 7, the key is north and earlier holds 7 once.
    // Without a slug the key is 7 and earlier stays empty.
    for (const QString& other : {routeCentreId, centre.id})
        if (!other.isEmpty() && other != out.key && !out.earlier.contains(other))
            out.earlier << other;
    return out;
}

} // namespace tessaly::institution
