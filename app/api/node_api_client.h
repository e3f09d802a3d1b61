#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/http/http_client.h"
#include "app/core/json.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tessaly::api {

// The transport of the gateway's application API below "<gateway>/v1/app". Every failure reaches
// the caller as ApiException; without a bearer a request fails with 401 "App session missing."
// before anything is sent (unless it carries skipNodeAuth).
class NodeApiClient {
public:
    struct Options {
        BackendConfig config; // the back-end addresses
        SessionLinks links;   // all three, or the client refuses to be built
        http::Timeouts timeouts{std::chrono::seconds(15), std::chrono::seconds(15),
                                std::chrono::seconds(30)};
        // When set, idle connections are kept for at most 60 seconds.
        bool connectionIdleTimeout = false;
        std::shared_ptr<http::HttpTransport> transport;
    };

    explicit NodeApiClient(Options options);

    // For direct calls; they pass through the same interceptors.
    http::HttpClient& client() { return *client_; }
    const std::shared_ptr<BearerSource>& tokenStore() const { return tokens_; }

    QCoro::Task<http::HttpResponse> getJson(QString path);
    // The body is encoded as JSON text before sending, so it carries no device keys.
    QCoro::Task<http::HttpResponse> postJson(QString path, Json body);
    QCoro::Task<http::HttpResponse> patchJson(QString path, Json body);

    static inline const QString kSessionMissing = QStringLiteral("App session missing.");

private:
    std::shared_ptr<BearerSource> tokens_;
    std::unique_ptr<http::HttpClient> client_;
};

} // namespace tessaly::api
