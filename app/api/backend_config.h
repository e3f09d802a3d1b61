#pragma once

#include <QString>

namespace tessaly::api {

// The back-end addresses the HTTP clients build on. The defaults are the build settings; tests
// hand in addresses on 127.0.0.1.
struct BackendConfig {
    QString legacyBaseUrl;   // the legacy centre back-end, ends in "/api"
    QString gatewayBaseUrl;  // the gateway and identity origin, no path
    QString identityBaseUrl; // the identity service's base URL

    static const BackendConfig& fromBuild();

    // The gateway base URL with one trailing "/" removed, followed by "/v1" unless present.
    QString gatewayApiBase() const;
    // The gateway base URL without its "/v1" (and without a trailing "/").
    QString gatewayOrigin() const;
};

} // namespace tessaly::api
