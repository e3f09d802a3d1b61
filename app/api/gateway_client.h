#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/api/session_reporting.h"
#include "app/core/json.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tessaly::api {

struct GatewayStudentSettingsSnapshot {
    Json settings = Json::object();
    qint64 updatedAtMs = 0;
};

// The light REST client of the gateway for profile, learner, guardian, centre and settings reads.
// Paths beginning "/api/" address the host root, the others the "/v1" API. Answers outside
// 200-299 throw GatewayHttpException; a late exchange throws StepTimeoutException.
class GatewayClient {
public:
    struct Options {
        BackendConfig config; // the back-end addresses
        SessionLinks links;   // all three, or the client refuses to be built
        std::chrono::milliseconds timeout = std::chrono::seconds(15); // the whole exchange
        std::shared_ptr<http::HttpTransport> transport;
    };

    explicit GatewayClient(Options options);

    QCoro::Task<http::HttpResponse> get(QString path, QList<QPair<QString, QString>> query = {},
                                        bool includeAuth = true);
    QCoro::Task<Json> getJson(QString path, QList<QPair<QString, QString>> query = {},
                              bool includeAuth = true);
    QCoro::Task<Json> getJsonList(QString path, QList<QPair<QString, QString>> query = {});
    QCoro::Task<http::HttpResponse> post(QString path, Json body, bool includeAuth = true);
    QCoro::Task<http::HttpResponse> patch(QString path, Json body, bool includeAuth = true);
    QCoro::Task<Json> getProfile();
    // Never throws: none on any failure.
    QCoro::Task<std::optional<GatewayStudentSettingsSnapshot>>
    getStudentSettingsSnapshot(QString studentSlug);

    // The address of a path: "/api/..." at the host root, anything else below "/v1".
    QUrl buildUrl(const QString& path, const QList<QPair<QString, QString>>& query) const;

    static Json decodeMap(const QByteArray& text);
    static Json decodeListOrItems(const QByteArray& text);

private:
    QCoro::Task<std::optional<QString>> resolveToken();
    QCoro::Task<http::HttpResponse> request(QString method, QString path, bool includeAuth,
                                            QList<QPair<QString, QString>> query,
                                            std::optional<Json> body);

    Options options_;
    std::shared_ptr<TessalyAuthenticatedClient> http_;
};

} // namespace tessaly::api
