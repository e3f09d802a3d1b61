/*
 * Trades a refresh token for a new pair in one POST. The answer goes through mapTokens, which
 * works out an absolute expiry from the clock, and the new access token is then validated before
 * the caller gets anything to store.
 */
#include "app/auth/token_refresh_api.h"

#include "app/auth/session_errors.h"
#include "app/core/http/http_client.h"

namespace tessaly {

TokenRefreshApi::TokenRefreshApi(http::HttpClient& client, JwtClaimValidator validator, Clock clock)
    : client_(client), validator_(std::move(validator)),
      clock_(clock ? std::move(clock) : systemClock()) {}

AuthTokens TokenRefreshApi::mapTokens(const Json& body, const QDateTime& now) {
    // An answer that is not an object is treated as an empty one and so ends in the missing tokens
    // error below.
    const Json map = body.is_object() ? body : Json::object();
    AuthTokens tokens;
    if (const Json* at = json::find(map, {"expires_at"})) {
        const auto parsed = parseIsoDateTime(json::asString(*at).value_or(QString()));
        tokens.expiresAt = parsed ? *parsed : now.addSecs(300);
    } else {
        // Used only without "expires_at". Both 3600 and " 3600 " give an hour from now; an absent
        // or unreadable value stays 0, so the token counts as expiring at once.
        qint64 seconds = 0;
        if (const Json* in = json::find(map, {"expires_in"})) {
            if (in->is_number_integer())
                seconds = json::asWhole<qint64>(*in).value_or(0);
            else if (in->is_string())
                seconds = json::toQString(*in).trimmed().toLongLong();
        }
        tokens.expiresAt = now.addSecs(seconds);
    }
    if (const Json* v = json::find(map, {"access_token", "accessToken"}))
        tokens.accessToken = json::asString(*v).value_or(QString());
    if (const Json* v = json::find(map, {"refresh_token", "refreshToken"}))
        tokens.refreshToken = json::asString(*v).value_or(QString());
    if (tokens.accessToken.isEmpty() || tokens.refreshToken.isEmpty())
        throw SessionStateError(QStringLiteral("Auth response missing tokens"));
    return tokens;
}

QCoro::Task<AuthTokens> TokenRefreshApi::refresh(QString refreshToken) {
    http::HttpRequest request =
        client_.newRequest(QStringLiteral("POST"), QStringLiteral("/auth/token/refresh"));
    Json body = Json::object();
    body["refresh_token"] = json::toStd(refreshToken);
    request.body = std::move(body);
    request.extra.insert(auth_flags::skipToken, true);
    const http::HttpResponse response = co_await client_.fetch(std::move(request));
    AuthTokens tokens = mapTokens(response.data, clock_());
    // A throw here discards the whole pair, the refresh token included.
    validator_.validate(tokens.accessToken);
    co_return tokens;
}

} // namespace tessaly
