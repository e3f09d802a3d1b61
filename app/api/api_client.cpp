#include "app/api/api_client.h"

#include "app/api/api_errors.h"
#include "app/api/device_stamp.h"
#include "app/api/error_bodies.h"
#include "app/api/session_reporting.h"
#include "app/core/log.h"
#include "app/services/device/device_id_service.h"

namespace tessaly::api {
namespace {

bool skipsAuth(const http::HttpRequest& r) {
    return r.flag(QStringLiteral("skipAuth")) || r.flag(QStringLiteral("auth_skip_token"));
}

bool isThreePart(const QString& token) {
    return token.split(u'.').size() == 3;
}

// Shared by the request and error steps of one client.
struct LegacyContext {
    BackendConfig config;
    SessionLinks links;
    std::function<void()> onUnauthorized;

    QCoro::Task<bool> hasGatewaySession() {
        const std::optional<QString> node = co_await links.tokens->readNodeToken();
        if (!node.value_or(QString()).trimmed().isEmpty())
            co_return true;
        const std::optional<QString> main = co_await links.tokens->readToken();
        const bool present = !main.value_or(QString()).trimmed().isEmpty();
        co_return present;
    }

    // A legacy expiry only ends the session when no gateway session is left, and only if no
    // other sign-in or sign-out overtook it meanwhile.
    QCoro::Task<void> handleAuthExpiry() {
        const int revision = links.scope->revision();
        const bool requiresLogin = co_await links.gate->secondarySessionEndedRequiresLogin();
        if (!requiresLogin)
            co_return;
        auto settled = [&] {
            return links.scope->revision() == revision &&
                   !links.scope->credentialChangeInProgress();
        };
        if (!settled())
            co_return;
        co_await links.tokens->clearCorvantaToken();
        if (settled() && onUnauthorized)
            onUnauthorized();
    }
};

class LegacyInterceptor : public http::Interceptor {
public:
    explicit LegacyInterceptor(std::shared_ptr<LegacyContext> context)
        : context_(std::move(context)) {}

    QCoro::Task<http::RequestStep> onRequest(http::HttpRequest request) override {
        auto context = context_;
        const QString deviceId = co_await DeviceIdService::getDeviceId();
        stampDevice(request, deviceId);
        if (skipsAuth(request)) {
            request.headers.remove(QStringLiteral("Authorization"));
            co_return http::RequestStep::next(std::move(request));
        }
        const QString mainToken = (co_await context->links.tokens->readToken()).value_or(QString());
        const QString legacyToken =
            (co_await context->links.tokens->readCorvantaToken()).value_or(QString());
        QString bearer;
        if (isTessalyProtectedRequest(request.url(), context->config)) {
            bearer = (co_await context->links.tokens->ensureNodeTokenFromMainToken())
                         .value_or(QString());
        } else if (!legacyToken.isEmpty()) {
            bearer = legacyToken;
        } else if (!mainToken.isEmpty() && !isThreePart(mainToken)) {
            bearer = mainToken;
        }
        if (bearer.isEmpty()) {
            request.headers.remove(QStringLiteral("Authorization"));
            const bool gatewaySession = co_await context->hasGatewaySession();
            if (gatewaySession) {
                http::HttpError refused(http::FailureKind::BadResponse,
                                        ApiClient::kLegacyUnavailable, request);
                co_return http::RequestStep::reject(refused.withError(
                    std::make_exception_ptr(ApiException(428, ApiClient::kLegacyUnavailable))));
            }
            co_await context->handleAuthExpiry();
            http::HttpError expired(http::FailureKind::BadResponse, ApiClient::kSessionExpired,
                                    request);
            co_return http::RequestStep::reject(expired.withError(
                std::make_exception_ptr(AuthExpiredException(ApiClient::kSessionExpired))));
        }
        request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + bearer);
        co_return http::RequestStep::next(std::move(request));
    }

    QCoro::Task<http::ErrorStep> onError(http::HttpError error) override {
        auto context = context_;
        if (error.kind() == http::FailureKind::Cancel)
            co_return http::ErrorStep::next(std::move(error));
        const std::optional<int> status = error.statusCode();
        std::optional<Json> body;
        if (error.response())
            body = error.response()->data;
        const LegacyRefusal refusal = readLegacyRefusal(body);
        const QString& message = refusal.message;
        const QString path = error.request().url().path();
        const bool authCall = path.contains(QStringLiteral("/auth/login")) ||
                              path.contains(QStringLiteral("/auth/register")) ||
                              path.contains(QStringLiteral("/auth/login-or-register"));
        const bool tokenExpired = refusal.tokenExpired;
        const bool badCredentials = refusal.badCredentials;
        const bool skip = skipsAuth(error.request());

        std::exception_ptr chosen;
        if (status == 401 && authCall && badCredentials) {
            chosen = std::make_exception_ptr(InvalidCredentialsException());
        } else if (status == 401 &&
                   isTessalyProtectedRequest(error.request().url(), context->config)) {
            // The validity gate, told by the session interceptor, decides about the gateway
            // session.
            co_return http::ErrorStep::next(std::move(error));
        } else if (skip || authCall || (status != 401 && (status == 403 || !tokenExpired))) {
            chosen = std::make_exception_ptr(ApiException(status, message, body, error.kind()));
        } else {
            co_await context->handleAuthExpiry();
            chosen = std::make_exception_ptr(AuthExpiredException(message));
        }
        co_return http::ErrorStep::next(error.withError(chosen));
    }

private:
    std::shared_ptr<LegacyContext> context_;
};

} // namespace

ApiClient::ApiClient(QString baseUrl, Options options) : config_(options.config) {
    options.links.require(QStringLiteral("ApiClient"));
    tokens_ = options.links.tokens;
    http::BaseOptions base;
    base.baseUrl = std::move(baseUrl);
    base.timeouts = options.timeouts;
    base.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    base.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    client_ = std::make_unique<http::HttpClient>(base, options.transport);
    client_->addInterceptor(
        std::make_shared<TessalySessionInterceptor>(options.links.gate, options.config));
    auto context = std::make_shared<LegacyContext>(
        LegacyContext{options.config, options.links, std::move(options.onUnauthorized)});
    client_->addInterceptor(std::make_shared<LegacyInterceptor>(std::move(context)));
}

QCoro::Task<http::HttpResponse> ApiClient::postJson(QString path, Json body, PostOptions options) {
    http::HttpRequest request = client_->newRequest(QStringLiteral("POST"), path);
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    for (const auto& [name, value] : options.headers.entries())
        request.headers.set(name, value);
    request.body = json::dump(body);
    request.extra = options.extra;
    request.responseType = http::ResponseType::Json;
    if (options.sendTimeout)
        request.timeouts.send = options.sendTimeout;
    if (options.receiveTimeout)
        request.timeouts.receive = options.receiveTimeout;
    if (options.validateStatus)
        request.validateStatus = options.validateStatus;
    try {
        co_return co_await client_->fetch(std::move(request));
    } catch (const std::exception& e) {
        // The error text names the request and the server's message; never the body or headers.
        debugLog(QStringLiteral("[api] POST ") + path + QStringLiteral(" failed: ") +
                 QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<void> ApiClient::setToken(QString token) {
    co_await tokens_->writeCorvantaToken(std::move(token));
}

} // namespace tessaly::api
