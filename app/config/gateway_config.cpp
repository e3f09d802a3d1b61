/*
 * Supplies the back-end addresses and brings them to the form that paths are appended to. An
 * override, once set, replaces the build's values as a whole and applies to the next read, since
 * nothing is cached.
 */
#include "app/config/gateway_config.h"

#include "app/config/build_settings.h"

namespace tessaly::config {
namespace {
std::optional<BackendUrls>& overrideSlot() {
    static std::optional<BackendUrls> slot;
    return slot;
}
} // namespace

BackendUrls BackendUrls::fromBuild() {
    return {QString::fromUtf8(build::kApiBaseUrl), QString::fromUtf8(build::kGatewayBaseUrl),
            QString::fromUtf8(build::kIdentityBaseUrl),
            QString::fromUtf8(build::kLegacyWebBaseUrl)};
}

BackendUrls BackendUrls::current() {
    return overrideSlot() ? *overrideSlot() : fromBuild();
}

// Passing nullopt removes the override, and current() returns to the build's values.
void BackendUrls::setOverride(std::optional<BackendUrls> urls) {
    overrideSlot() = std::move(urls);
}

QString GatewayConfig::baseUrl() {
    return baseUrlFor(BackendUrls::current().gatewayBaseUrl);
}

QString GatewayConfig::baseUrlFor(const QString& origin) {
    QString base = origin;
    if (base.endsWith(u'/'))
        base.chop(1);
    // Both "host/" and "host/v1/" end up as "host/v1".
    if (!base.endsWith(QStringLiteral("/v1")))
        base += QStringLiteral("/v1");
    return base;
}

QString legacyWebBaseUrl(const BackendUrls& urls) {
    QString web = urls.legacyWebBaseUrl.trimmed();
    if (web.isEmpty()) {
        web = urls.apiBaseUrl.trimmed();
        // Slashes go first, or "host/api/" would not match "/api" below; it becomes "host/api",
        // then "host".
        while (web.endsWith(u'/'))
            web.chop(1);
        if (web.endsWith(QStringLiteral("/api")))
            web.chop(4);
    }
    while (web.endsWith(u'/'))
        web.chop(1);
    return web;
}

QString enrolmentHelpNumber() {
    return QString::fromUtf8(build::kEnrolmentHelpNumber);
}

QString centreWebsiteHost() {
    return QString::fromUtf8(build::kCentreWebsiteHost);
}

} // namespace tessaly::config
