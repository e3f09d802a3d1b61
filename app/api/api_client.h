#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/http/http_client.h"
#include "app/core/json.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tessaly::api {

// The legacy centre back-end's client (JSON under a base ending in "/api"). It also serves the
// gateway origin, where protected requests carry the gateway bearer instead of the legacy one.
// Refusals become ApiException, AuthExpiredException or InvalidCredentialsException; a 401 of a
// protected gateway request and a cancellation pass unchanged.
class ApiClient {
public:
    struct Options {
        BackendConfig config; // the back-end addresses
        SessionLinks links;   // all three, or the client refuses to be built
        http::Timeouts timeouts{std::chrono::seconds(15), std::chrono::seconds(15),
                                std::chrono::seconds(15)};
        // Run when the legacy session expired and no gateway session remains.
        std::function<void()> onUnauthorized;
        std::shared_ptr<http::HttpTransport> transport;
    };

    struct PostOptions {
        QVariantMap extra;
        http::Headers headers;
        std::optional<std::chrono::milliseconds> sendTimeout;
        std::optional<std::chrono::milliseconds> receiveTimeout;
        std::function<bool(int)> validateStatus;
    };

    ApiClient(QString baseUrl, Options options);

    http::HttpClient& client() { return *client_; }
    const BackendConfig& config() const { return config_; }

    // POST of the body as JSON text. A failure is logged (without the body) and passed on.
    QCoro::Task<http::HttpResponse> postJson(QString path, Json body, PostOptions options = {});
    // Keeps a legacy bearer.
    QCoro::Task<void> setToken(QString token);

    static inline const QString kSessionExpired =
        QStringLiteral("Session expired. Please log in again.");
    static inline const QString kLegacyUnavailable =
        QStringLiteral("Legacy Corvanta session unavailable for this request.");
    static inline const QString kRequestFailed =
        QStringLiteral("Request failed. Please try again.");

private:
    BackendConfig config_;
    std::shared_ptr<BearerSource> tokens_;
    std::unique_ptr<http::HttpClient> client_;
};

} // namespace tessaly::api
