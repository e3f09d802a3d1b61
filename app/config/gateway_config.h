#pragma once

#include <QString>
#include <optional>

namespace tessaly::config {

// The back-end addresses of this build. Tests point them at 127.0.0.1 with setOverride.
struct BackendUrls {
    QString apiBaseUrl;       // legacy centre back-end, ends in "/api"
    QString gatewayBaseUrl;   // gateway and identity origin, no path
    QString identityBaseUrl;  // default identity service address
    QString legacyWebBaseUrl; // the legacy centre web site, no path; empty: the API base's

    static BackendUrls fromBuild();
    // The override when one is set, else the build's values.
    static BackendUrls current();
    static void setOverride(std::optional<BackendUrls> urls);
};

struct GatewayConfig {
    // The gateway origin without one trailing "/", with "/v1" appended unless it ends in it.
    // Computed on each read so an override applies at once.
    static QString baseUrl();
    static QString baseUrlFor(const QString& origin);
};

// The legacy centre web site without a trailing "/": the setting, else the legacy API base
// without its "/api".
QString legacyWebBaseUrl(const BackendUrls& urls);

// The WhatsApp number the enrolment help texts name.
QString enrolmentHelpNumber();

// The host of the reading centre's web site.
QString centreWebsiteHost();

} // namespace tessaly::config
