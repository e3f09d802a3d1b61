#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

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

// The data folder's back-end configuration file. Besides the cloud keys below it may hold the
// legacy, gateway and identity addresses (read by the application); a file without the cloud
// keys leaves the cloud off without a warning.
inline constexpr const char* kCloudConfigFileName = "backend.json";

// localhost, or an address of 127.0.0.0/8 or ::1: the only hosts plain http may reach.
bool isLoopbackHost(const QString& host);

// A configuration as read: none with an empty problem when there is no file; none with the
// reason when the file was refused. The reason names keys, never values.
struct CloudConfigRead {
    std::optional<CloudConfig> config;
    QString problem;
};

// {"projectId", "apiKey", optional "authOrigin", "firestoreOrigin", "tokenOrigin"}. Origins are
// https, or http to a loopback host, without path, query or user info.
CloudConfigRead parseCloudConfig(const QByteArray& text);
CloudConfigRead readCloudConfigFile(const QString& dataFolder);

// The file of the data folder, or none; a refused file writes one warning with its reason.
std::optional<CloudConfig> loadCloudConfig(const QString& dataFolder);

// The run's data folder (userDataFolder).
QString defaultDataFolder();

} // namespace tessaly::plugins
