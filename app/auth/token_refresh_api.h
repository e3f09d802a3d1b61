#pragma once

#include "app/auth/auth_tokens.h"
#include "app/auth/jwt_claim_validator.h"

#include <QCoro/QCoroTask>

namespace tessaly {

namespace http {
class HttpClient;
}

namespace auth_flags {
// The request carries no bearer and a 401 to it starts no refresh.
inline const QString skipToken = QStringLiteral("auth_skip_token");
// The request repeats one that failed with 401; a second 401 starts no refresh.
inline const QString retried = QStringLiteral("authRetried");
} // namespace auth_flags

// Renews the JWT pair through the legacy back-end's refresh endpoint.
class TokenRefreshApi {
public:
    TokenRefreshApi(http::HttpClient& client, JwtClaimValidator validator,
                    Clock clock = systemClock());

    // Throws the client's HttpError, SessionStateError "Auth response missing tokens", or
    // JwtClaimException for a new access token that fails its checks.
    QCoro::Task<AuthTokens> refresh(QString refreshToken);

    // The answer's tokens and expiry; an unreadable "expires_at" gives five minutes.
    static AuthTokens mapTokens(const Json& body, const QDateTime& now);

private:
    http::HttpClient& client_;
    JwtClaimValidator validator_;
    Clock clock_;
};

} // namespace tessaly
