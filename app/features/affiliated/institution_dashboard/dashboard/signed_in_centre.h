#pragma once

#include <QString>
#include <QStringList>

namespace tessaly {
class Preferences;
}

namespace tessaly::institution {

// The centre the sign-in stored with the session (its slug and name) and the centre id the
// account's profile gave, each trimmed; empty where nothing is stored.
struct SignedInCentre {
    QString slug;
    QString id;
    QString name;
};
SignedInCentre signedInCentre(const Preferences& preferences);

// Where the first-run welcome of a centre is remembered. A sign-in opens the dashboard on the
// centre's id and a restart on its slug, so the stored slug is the one key both know; a welcome
// done under the route's or the profile's centre id before stays done. No key (and so no
// welcome) without a route centre.
struct WelcomeKeys {
    QString key;
    QStringList earlier;
};
WelcomeKeys welcomeKeys(const QString& routeCentreId, const SignedInCentre& centre);

} // namespace tessaly::institution
