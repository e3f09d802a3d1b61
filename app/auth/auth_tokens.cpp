/*
 * Converts token times to and from text and derives the issuer that access tokens must name. The
 * validator compares that issuer with the iss claim exactly, so a change in how the origin is
 * built can make it refuse tokens.
 */
#include "app/auth/auth_tokens.h"

#include "app/config/gateway_config.h"

#include <QUrl>

namespace tessaly {

QString isoText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Text without a zone is read as local time; text with one is converted to it.
std::optional<QDateTime> parseIsoDateTime(const QString& text) {
    const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toLocalTime();
}

Json AuthTokens::toJson() const {
    return Json{{"accessToken", json::toStd(accessToken)},
                {"refreshToken", json::toStd(refreshToken)},
                {"expiresAt", json::toStd(isoText(expiresAt))}};
}

AuthConfig AuthConfig::dev() {
    AuthConfig c;
    c.issuer = issuerFromBase(config::BackendUrls::current().gatewayBaseUrl);
    return c;
}

QString AuthConfig::issuerFromBase(const QString& base) {
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme().isEmpty() && url.authority().isEmpty()))
        return base;
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    // port() gives -1 when the base names none. An https base with port 443 loses the port, one
    // with 8443 keeps it, and any path is dropped.
    const int port = url.port();
    const bool defaultPort =
        (url.scheme() == u"https" && port == 443) || (url.scheme() == u"http" && port == 80);
    if (port != -1 && !defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

} // namespace tessaly
