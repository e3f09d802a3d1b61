#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::api {

// Where the identity service lives. The default is a build setting; a stored override
// (identity_base_url_override, never written by the application) is read once per run and only
// taken when it is a safe address: https with a host, or http to a loopback host. A preference
// must not be able to send the cloud ID token or the gateway bearer anywhere else. The
// composition root makes one store for the run and hands it to every identity client.
class IdentityHostStore {
public:
    static inline const QString kOverrideKey = QStringLiteral("identity_base_url_override");

    // Refuses a missing preferences store (MissingLinksError).
    explicit IdentityHostStore(std::function<Preferences&()> preferences);

    // Starts the one read of this store; later calls do nothing.
    void ensureLoaded();
    // The override text read, when the read has completed and found one.
    std::optional<QString> override() const;

private:
    std::function<Preferences&()> preferences_;
    bool started_ = false;
    std::optional<QString> value_;
};

// True for an address the service once lived at (https, no port, query, fragment or user
// information, a listed host and a path of "", "/", "/v1" or "/v1/").
bool isPreviousProductionHost(const QString& url, const QStringList& previousHosts);
// Whether an override text may replace the default at all.
bool isAcceptableIdentityOverride(const QString& url);

// The identity base URL: an accepted override, else the given default.
QString identityBaseUrl(const QString& defaultUrl, const IdentityHostStore& host);
QString identityBaseUrl(const QString& defaultUrl, const std::optional<QString>& override,
                        const QStringList& previousHosts);
// The base trimmed, without a final "/v1".
QString identityOrigin(const QString& baseUrl);

// The build's retired identity hosts.
QStringList previousIdentityHosts();

} // namespace tessaly::api
