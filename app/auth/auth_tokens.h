#pragma once

#include "app/core/json.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>

namespace tessaly {

// The time source of the authentication module; tests hand in a fixed clock.
using Clock = std::function<QDateTime()>;
inline Clock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

struct AuthTokens {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;

    bool isExpired(const QDateTime& now) const { return now > expiresAt; }
    bool willExpireSoon(std::chrono::seconds margin, const QDateTime& now) const {
        return now > expiresAt.addSecs(-margin.count());
    }
    Json toJson() const;
};

// ISO-8601 as stored and sent; read back with or without a zone.
QString isoText(const QDateTime& time);
std::optional<QDateTime> parseIsoDateTime(const QString& text);

struct AuthConfig {
    QString issuer;
    QString audience = QStringLiteral("tessaly_app");
    int clockSkewSeconds = 90;

    std::chrono::seconds clockSkew() const { return std::chrono::seconds(clockSkewSeconds); }

    // The configuration in use: the gateway origin as issuer.
    static AuthConfig dev();
    // The URI's origin (scheme, host and port); the text unchanged when it is no such URI.
    static QString issuerFromBase(const QString& base);
};

} // namespace tessaly
