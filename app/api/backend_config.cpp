#include "app/api/backend_config.h"

namespace tessaly::api {
namespace {

QString withoutTrailingSlash(QString url) {
    if (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace

const BackendConfig& BackendConfig::fromBuild() {
    static const BackendConfig build{QStringLiteral(TESSALY_BUILD_API_BASE_URL),
                                     QStringLiteral(TESSALY_BUILD_GATEWAY_BASE_URL),
                                     QStringLiteral(TESSALY_BUILD_IDENTITY_BASE_URL)};
    return build;
}

QString BackendConfig::gatewayApiBase() const {
    const QString base = withoutTrailingSlash(gatewayBaseUrl.trimmed());
    return base.endsWith(QStringLiteral("/v1")) ? base : base + QStringLiteral("/v1");
}

QString BackendConfig::gatewayOrigin() const {
    QString base = withoutTrailingSlash(gatewayBaseUrl.trimmed());
    if (base.endsWith(QStringLiteral("/v1")))
        base.chop(3);
    return withoutTrailingSlash(base);
}

} // namespace tessaly::api
