#include "app/api/gateway_api_client.h"

#include "app/api/device_stamp.h"
#include "app/api/session_reporting.h"
#include "app/services/device/device_id_service.h"

namespace tessaly::api {
namespace {

class StampAndBearer : public http::Interceptor {
public:
    explicit StampAndBearer(std::shared_ptr<BearerSource> tokens) : tokens_(std::move(tokens)) {}

    QCoro::Task<http::RequestStep> onRequest(http::HttpRequest request) override {
        const QString deviceId = co_await DeviceIdService::getDeviceId();
        stampDeviceHeaders(request, deviceId);
        stampDeviceQuery(request, deviceId);
        if (!request.flag(QStringLiteral("skipAuth"))) {
            const QString token =
                (co_await tokens_->ensureNodeTokenFromMainToken()).value_or(QString()).trimmed();
            if (token.isEmpty())
                request.headers.remove(QStringLiteral("Authorization"));
            else
                request.headers.set(QStringLiteral("Authorization"),
                                    QStringLiteral("Bearer ") + token);
        }
        co_return http::RequestStep::next(std::move(request));
    }

private:
    std::shared_ptr<BearerSource> tokens_;
};

} // namespace

GatewayApiClient::GatewayApiClient(Options options) {
    options.links.require(QStringLiteral("GatewayApiClient"));
    tokens_ = options.links.tokens;
    http::BaseOptions base;
    base.baseUrl = options.config.gatewayApiBase();
    base.timeouts = options.timeouts;
    base.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    base.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    client_ = std::make_unique<http::HttpClient>(base, options.transport);
    client_->addInterceptor(
        std::make_shared<TessalySessionInterceptor>(options.links.gate, options.config));
    client_->addInterceptor(std::make_shared<StampAndBearer>(tokens_));
}

QCoro::Task<Json> GatewayApiClient::getMap(QString path) {
    const http::HttpResponse response = co_await client_->get(std::move(path));
    co_return asMap(response.data);
}

QCoro::Task<Json> GatewayApiClient::postMap(QString path, Json body, bool skipAuth) {
    QVariantMap extra;
    if (skipAuth)
        extra.insert(QStringLiteral("skipAuth"), true);
    const http::HttpResponse response =
        co_await client_->post(std::move(path), std::move(body), std::move(extra));
    co_return asMap(response.data);
}

QCoro::Task<Json> GatewayApiClient::getList(QString path, QList<QPair<QString, QString>> query) {
    const http::HttpResponse response = co_await client_->get(std::move(path), std::move(query));
    const Json& data = response.data;
    if (data.is_array())
        co_return mapElements(data);
    if (data.is_object()) {
        // "data" counts only when "items" is absent.
        if (const Json* items = json::find(data, {"items"}))
            co_return mapElements(*items);
        if (const Json* inner = json::find(data, {"data"}))
            co_return mapElements(*inner);
    }
    co_return Json::array();
}

QCoro::Task<Json> GatewayApiClient::getStudents(QString centreId) {
    QList<QPair<QString, QString>> query{{QStringLiteral("centreId"), centreId}};
    co_return co_await getList(QStringLiteral("/app/students"), std::move(query));
}

QCoro::Task<bool> GatewayApiClient::hasStoredToken() {
    const std::optional<QString> token = co_await tokens_->readToken();
    const bool stored = !token.value_or(QString()).trimmed().isEmpty();
    co_return stored;
}

} // namespace tessaly::api
