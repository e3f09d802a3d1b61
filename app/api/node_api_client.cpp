#include "app/api/node_api_client.h"

#include "app/api/api_errors.h"
#include "app/api/device_stamp.h"
#include "app/api/error_bodies.h"
#include "app/api/session_reporting.h"
#include "app/services/device/device_id_service.h"

namespace tessaly::api {
namespace {

class NodeStampAndBearer : public http::Interceptor {
public:
    explicit NodeStampAndBearer(std::shared_ptr<BearerSource> tokens)
        : tokens_(std::move(tokens)) {}

    QCoro::Task<http::RequestStep> onRequest(http::HttpRequest request) override {
        const QString deviceId = co_await DeviceIdService::getDeviceId();
        stampDevice(request, deviceId);
        if (!request.flag(QStringLiteral("skipNodeAuth"))) {
            const QString token =
                (co_await tokens_->ensureNodeTokenFromMainToken()).value_or(QString());
            if (token.isEmpty()) {
                http::HttpError missing(http::FailureKind::BadResponse,
                                        NodeApiClient::kSessionMissing, request);
                co_return http::RequestStep::reject(missing.withError(std::make_exception_ptr(
                    ApiException(401, NodeApiClient::kSessionMissing, std::nullopt,
                                 http::FailureKind::BadResponse))));
            }
            request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
        }
        co_return http::RequestStep::next(std::move(request));
    }

private:
    std::shared_ptr<BearerSource> tokens_;
};

class NodeErrorMapper : public http::Interceptor {
public:
    QCoro::Task<http::ErrorStep> onError(http::HttpError error) override {
        std::optional<int> status;
        std::optional<Json> body;
        QByteArray raw;
        if (const auto& response = error.response()) {
            status = response->statusCode;
            body = response->data;
            raw = response->raw;
        }
        const QString message = nodeErrorMessage(status, body, raw, error.request().path);
        co_return http::ErrorStep::next(error.withError(
            std::make_exception_ptr(ApiException(status, message, body, error.kind()))));
    }
};

} // namespace

NodeApiClient::NodeApiClient(Options options) {
    options.links.require(QStringLiteral("NodeApiClient"));
    tokens_ = options.links.tokens;
    http::BaseOptions base;
    base.baseUrl = options.config.gatewayApiBase() + QStringLiteral("/app");
    base.timeouts = options.timeouts;
    base.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    base.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (options.connectionIdleTimeout)
        base.connectionIdleTimeout = std::chrono::seconds(60);
    client_ = std::make_unique<http::HttpClient>(base, options.transport);
    client_->addInterceptor(
        std::make_shared<TessalySessionInterceptor>(options.links.gate, options.config));
    client_->addInterceptor(std::make_shared<NodeStampAndBearer>(tokens_));
    client_->addInterceptor(std::make_shared<NodeErrorMapper>());
}

QCoro::Task<http::HttpResponse> NodeApiClient::getJson(QString path) {
    co_return co_await client_->get(std::move(path));
}

QCoro::Task<http::HttpResponse> NodeApiClient::postJson(QString path, Json body) {
    co_return co_await client_->post(std::move(path), json::dump(body));
}

QCoro::Task<http::HttpResponse> NodeApiClient::patchJson(QString path, Json body) {
    co_return co_await client_->patch(std::move(path), json::dump(body));
}

} // namespace tessaly::api
