#pragma once

#include "app/auth/auth_controller.h"
#include "app/auth/token_refresh_api.h"
#include "app/auth/token_storage.h"
#include "app/core/async.h"
#include "app/core/http/http_client.h"

namespace tessaly {

// Attaches the JWT access token to the requests of the client it is installed on, renews a token
// that is about to expire, and repeats a request once after a 401. At most one refresh runs at a
// time; every request that needs one meanwhile shares its result. A failed refresh never reaches
// the caller: the request goes on without a bearer or ends with its own 401, and the controller
// is signed out.
class AuthInterceptor : public http::Interceptor {
public:
    AuthInterceptor(http::HttpClient& client, TokenStorage storage, TokenRefreshApi& refreshApi,
                    AuthController& controller, AuthConfig config, Clock clock = systemClock());

    QCoro::Task<http::RequestStep> onRequest(http::HttpRequest request) override;
    QCoro::Task<http::ErrorStep> onError(http::HttpError error) override;

private:
    QCoro::Task<std::optional<AuthTokens>> currentTokens(std::optional<AuthTokens> given);
    // Fresh tokens for a request that used staleAccess: the stored ones when a refresh already
    // replaced it, else the outcome of the one refresh in flight.
    QCoro::Task<std::optional<AuthTokens>> refreshTokens(std::optional<QString> staleAccess);
    QCoro::Task<std::optional<AuthTokens>> startRefresh(QString refreshToken);
    QCoro::Task<AuthTokens> runRefresh(QString refreshToken);

    http::ClientHandle client_;
    TokenStorage storage_;
    TokenRefreshApi& refreshApi_;
    AuthController& controller_;
    AuthConfig config_;
    Clock clock_;
    // The refresh under way; every caller meanwhile waits for the same outcome.
    struct Flight {
        async::Gate done;
        std::optional<AuthTokens> tokens;
        std::exception_ptr error;
    };
    std::shared_ptr<Flight> inFlight_;
};

} // namespace tessaly
