#pragma once

#include <QString>

namespace tessaly::api {

// The back-end addresses the HTTP clients build on: the application's configured addresses by
// default; tests hand in addresses on 127.0.0.1.
struct BackendConfig {
    QString legacyBaseUrl;   // the legacy centre back-end, ends in "/api"
    QString gatewayBaseUrl;  // the gateway and identity origin, no path
    QString identityBaseUrl; // the identity service's base URL

    // The build settings, or their override while one is set.
    static BackendConfig current();

    // The gateway base URL with one trailing "/" removed, followed by "/v1" unless present.
    QString gatewayApiBase() const;
    // The gateway base URL without its "/v1" (and without a trailing "/").
    QString gatewayOrigin() const;
};

} // namespace tessaly::api
