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

// The file's name inside the data folder.
inline constexpr const char* kCloudConfigFileName = "cloud_config.json";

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

// The data folder beside the running program.
QString defaultDataFolder();

} // namespace tessaly::plugins
