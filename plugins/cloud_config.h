#pragma once

#include <QString>
#include <QUrl>

namespace tessaly::plugins {

// Where the cloud sign-in and document services are, read at run time from the data folder's
// cloud configuration file. Without a file there is no configuration and the cloud stays off.
struct CloudConfig {
    QString projectId;
    QString apiKey;
    // Sign-in (accounts) origin; the token refresh origin defaults to the public one, or to the
    // sign-in origin when that was overridden (one local server answers both).
    QUrl authOrigin = QUrl(QStringLiteral("https://identitytoolkit.googleapis.com"));
    QUrl tokenOrigin = QUrl(QStringLiteral("https://securetoken.googleapis.com"));
    QUrl firestoreOrigin = QUrl(QStringLiteral("https://firestore.googleapis.com"));
};

} // namespace tessaly::plugins
