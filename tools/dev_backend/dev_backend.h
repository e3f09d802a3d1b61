#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

using Json = nlohmann::ordered_json;

struct DevBackendOptions {
    // Holds the state (accounts, signing key, sessions) and the cloud server's data file.
    QString dataFolder;
    quint16 port = 0;      // the legacy, gateway and identity calls; 0: any free port
    quint16 cloudPort = 0; // the cloud sign-in and document calls; 0: any free port
    quint16 pagePort = 0;  // the browser sign-in's https page; 0: any free port
    QString projectId = QStringLiteral("demo-tessaly");
    QString apiKey = QStringLiteral("local-api-key");
    int tokenLifetimeSeconds = 3600;
    // The spelling bee's narration (espeak-ng); off, the app hears the device voice.
    bool narration = true;
    // Request lines ("POST /v1/app/session 200") go here; never bodies or credentials.
    std::function<void(const QString&)> log;
    // The demo device's documents folder, where its older copy of a centre story is seeded;
    // empty: nothing is written on the device.
    QString deviceDocuments;
    // The stage content answers: "normal", "none", "nobank", "unauthorized" or "slow".
    QString arcadeContent = QStringLiteral("normal");
};

// One seeded account, as printed for a newcomer.
struct DevAccount {
    QString kind; // "centre staff" or "family"
    QString email;
    QString password;
    QString centreName;   // the centre of staff, the affiliated centre of a family
    QString signInChoice; // the account kind to pick on the sign-in screen (English title)
};

// The development back-end: the calls of the sign-in road on 127.0.0.1, with the cloud server
// inside it. Staff of two centres sign in through the legacy login and the token exchange; the
// family through the cloud sign-in and the identity session. State survives a restart.
class DevBackend {
public:
    explicit DevBackend(DevBackendOptions options);
    ~DevBackend();
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Loads or seeds the state and binds both ports on 127.0.0.1; false when a port is taken or
    // the data folder cannot be written.
    bool listen();
    QString origin() const;      // http://127.0.0.1:<port>: gateway and identity
    QString legacyBase() const;  // origin + "/api"
    QString cloudOrigin() const; // http://127.0.0.1:<cloudPort>
    QString pageOrigin() const;  // https://127.0.0.1:<pagePort>: the Google sign-in's page
    // The account the browser sign-in's page signs in.
    static QString googleEmail();
    QList<DevAccount> accounts() const;
    // The back-end configuration file the application reads from its data folder.
    Json appConfiguration() const;
    // Told of every gateway request as it arrives, with its Authorization header: for tests that
    // check whose credential a screen sent. Never logged.
    using RequestObserver = std::function<void(const QString& method, const QString& path,
                                               const QByteArray& authorization)>;
    void observeRequests(RequestObserver observer);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tessaly::devbackend
