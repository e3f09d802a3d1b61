#pragma once

#include "app/api/backend_config.h"
#include "app/api/json_shapes.h"
#include "app/api/session_links.h"
#include "app/core/http/http_client.h"
#include "app/core/json.h"

#include <chrono>
#include <memory>

namespace tessaly::api {

// The gateway's application API below "<gateway>/v1": bootstrap, devices, sign-out, profile
// saves. Requests without a bearer go out unauthenticated; errors are the HTTP client's own.
class GatewayApiClient {
public:
    struct Options {
        BackendConfig config; // the back-end addresses
        SessionLinks links;   // all three, or the client refuses to be built
        http::Timeouts timeouts{std::chrono::seconds(20), std::chrono::seconds(20),
                                std::chrono::seconds(20)};
        std::shared_ptr<http::HttpTransport> transport;
    };

    explicit GatewayApiClient(Options options);

    http::HttpClient& client() { return *client_; }

    QCoro::Task<Json> getMap(QString path);
    QCoro::Task<Json> postMap(QString path, Json body, bool skipAuth = false);
    QCoro::Task<Json> getList(QString path, QList<QPair<QString, QString>> query = {});
    QCoro::Task<Json> getStudents(QString centreId);
    QCoro::Task<bool> hasStoredToken();

private:
    std::shared_ptr<BearerSource> tokens_;
    std::unique_ptr<http::HttpClient> client_;
};

} // namespace tessaly::api
