#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/http/http_client.h"
#include "app/services/client_build_attribution.h"

#include <QUrl>
#include <memory>
#include <optional>

namespace tessaly::api {

// A request to the gateway or identity back-end that is not an authentication or password call.
bool isTessalyProtectedRequest(const QUrl& url, const BackendConfig& config);

// The token of an "Authorization" value that starts with "Bearer ", trimmed; else none.
std::optional<QString> tessalyBearer(const std::optional<QString>& headerValue);

// Shows the outcome of a protected request made with a bearer to the validity gate: a 401 is a
// rejection to confirm, anything else an observation. Other requests are not reported.
QCoro::Task<void> observeTessalyResponse(SessionGateLink& gate, QUrl url,
                                         std::optional<QString> authorization,
                                         std::optional<int> statusCode, BackendConfig config);

// A request excluded from session reports by skipAuth, skipNodeAuth or auth_skip_token.
bool isExcludedFromSessionReports(const http::HttpRequest& request);

// Installed first on every interceptor client of the gateway: adds the User-Agent to protected
// requests and reports their outcomes to the gate before the caller sees them.
class TessalySessionInterceptor : public http::Interceptor {
public:
    TessalySessionInterceptor(std::shared_ptr<SessionGateLink> gate, BackendConfig config,
                              ClientBuildAttribution* attribution = nullptr);

    QCoro::Task<http::RequestStep> onRequest(http::HttpRequest request) override;
    QCoro::Task<http::ResponseStep> onResponse(http::HttpResponse response) override;
    QCoro::Task<http::ErrorStep> onError(http::HttpError error) override;

private:
    std::shared_ptr<SessionGateLink> gate_;
    BackendConfig config_;
    ClientBuildAttribution* attribution_;
};

// Wraps a plain client (no interceptors of its own): the same User-Agent and reports, for every
// request it sends, whatever its flags.
class TessalyAuthenticatedClient {
public:
    TessalyAuthenticatedClient(std::shared_ptr<http::HttpTransport> inner,
                               std::shared_ptr<SessionGateLink> gate, BackendConfig config,
                               ClientBuildAttribution* attribution = nullptr);

    // Answers whatever status came back; throws HttpError only when no response arrived.
    QCoro::Task<http::HttpResponse> send(http::HttpRequest request);
    void close() { inner_.reset(); }

private:
    std::shared_ptr<http::HttpTransport> inner_;
    std::shared_ptr<SessionGateLink> gate_;
    BackendConfig config_;
    ClientBuildAttribution* attribution_;
};

} // namespace tessaly::api
