#include "app/api/backend_config.h"

#include "app/config/gateway_config.h"

namespace tessaly::api {
namespace {

QString withoutTrailingSlash(QString url) {
    if (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace

BackendConfig BackendConfig::current() {
    const config::BackendUrls urls = config::BackendUrls::current();
    // The identity override is applied by each identity client through the run's host store;
    // it is read only when the first client is made, after these addresses are fixed.
    return {urls.apiBaseUrl, urls.gatewayBaseUrl, urls.identityBaseUrl};
}

QString BackendConfig::gatewayApiBase() const {
    return config::GatewayConfig::baseUrlFor(gatewayBaseUrl.trimmed());
}

QString BackendConfig::gatewayOrigin() const {
    QString base = withoutTrailingSlash(gatewayBaseUrl.trimmed());
    if (base.endsWith(QStringLiteral("/v1")))
        base.chop(3);
    return withoutTrailingSlash(base);
}

} // namespace tessaly::api
