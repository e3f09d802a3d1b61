#include "app/api/session_reporting.h"

#include <QRegularExpression>

namespace tessaly::api {
namespace {

struct Origin {
    QString scheme;
    QString host;
    int port = -1;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> originOf(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
    return Origin{scheme, url.host().toLower(), url.port(fallback)};
}

std::optional<Origin> originOf(const QString& text) {
    return originOf(QUrl(text.trimmed()));
}

const QString kUserAgent = QStringLiteral("User-Agent");

} // namespace

bool isTessalyProtectedRequest(const QUrl& url, const BackendConfig& config) {
    const auto origin = originOf(url);
    if (!origin)
        return false;
    const bool known = origin == originOf(config.gatewayBaseUrl) ||
                       origin == originOf(config.gatewayApiBase()) ||
                       origin == originOf(config.identityBaseUrl);
    if (!known)
        return false;
    static const QRegularExpression unprotected(QStringLiteral("/(auth|password)(/|$)|password"));
    return !unprotected.match(url.path()).hasMatch();
}

std::optional<QString> tessalyBearer(const std::optional<QString>& headerValue) {
    const QString value = headerValue.value_or(QString());
    if (!value.startsWith(QStringLiteral("Bearer ")))
        return std::nullopt;
    return value.mid(7).trimmed();
}

QCoro::Task<void> observeTessalyResponse(SessionGateLink& gate, QUrl url,
                                         std::optional<QString> authorization,
                                         std::optional<int> statusCode, BackendConfig config) {
    const auto bearer = tessalyBearer(authorization);
    if (!bearer || !statusCode)
        co_return;
    if (!isTessalyProtectedRequest(url, config))
        co_return;
    if (*statusCode == 401)
        co_await gate.confirmRejection(*bearer);
    else
        co_await gate.observe(*statusCode, *bearer);
}

bool isExcludedFromSessionReports(const http::HttpRequest& request) {
    return request.flag(QStringLiteral("skipAuth")) ||
           request.flag(QStringLiteral("skipNodeAuth")) ||
           request.flag(QStringLiteral("auth_skip_token"));
}

TessalySessionInterceptor::TessalySessionInterceptor(std::shared_ptr<SessionGateLink> gate,
                                                     BackendConfig config,
                                                     ClientBuildAttribution* attribution)
    : gate_(std::move(gate)), config_(std::move(config)),
      attribution_(attribution ? attribution : &ClientBuildAttribution::instance()) {}

QCoro::Task<http::RequestStep> TessalySessionInterceptor::onRequest(http::HttpRequest request) {
    if (isTessalyProtectedRequest(request.url(), config_)) {
        // The first requests of a run may go out before the version is read.
        if (const auto agent = attribution_->cachedUserAgent();
            agent && !request.headers.contains(kUserAgent))
            request.headers.set(kUserAgent, *agent);
    }
    co_return http::RequestStep::next(std::move(request));
}

QCoro::Task<http::ResponseStep> TessalySessionInterceptor::onResponse(http::HttpResponse response) {
    if (!isExcludedFromSessionReports(response.request))
        co_await observeTessalyResponse(
            *gate_, response.request.url(),
            response.request.headers.value(QStringLiteral("Authorization")), response.statusCode,
            config_);
    co_return http::ResponseStep::next(std::move(response));
}

QCoro::Task<http::ErrorStep> TessalySessionInterceptor::onError(http::HttpError error) {
    if (error.response() && !isExcludedFromSessionReports(error.request()))
        co_await observeTessalyResponse(*gate_, error.request().url(),
                                        error.sentCredential(QStringLiteral("Authorization")),
                                        error.response()->statusCode, config_);
    co_return http::ErrorStep::next(std::move(error));
}

TessalyAuthenticatedClient::TessalyAuthenticatedClient(std::shared_ptr<http::HttpTransport> inner,
                                                       std::shared_ptr<SessionGateLink> gate,
                                                       BackendConfig config,
                                                       ClientBuildAttribution* attribution)
    : inner_(inner ? std::move(inner) : std::make_shared<http::HttpTransport>()),
      gate_(std::move(gate)), config_(std::move(config)),
      attribution_(attribution ? attribution : &ClientBuildAttribution::instance()) {}

QCoro::Task<http::HttpResponse> TessalyAuthenticatedClient::send(http::HttpRequest request) {
    if (!inner_)
        throw http::HttpError(http::FailureKind::Cancel, QStringLiteral("The client is closed."),
                              request);
    const QUrl url = request.url();
    if (isTessalyProtectedRequest(url, config_)) {
        if (const auto agent = attribution_->cachedUserAgent();
            agent && !request.headers.contains(kUserAgent))
            request.headers.set(kUserAgent, *agent);
    }
    const auto authorization = request.headers.value(QStringLiteral("Authorization"));
    // A caller may give up on the exchange (a step time-out) and drop this client meanwhile.
    auto inner = inner_;
    auto gate = gate_;
    const BackendConfig config = config_;
    http::HttpResponse response = co_await inner->send(std::move(request));
    co_await observeTessalyResponse(*gate, url, authorization, response.statusCode, config);
    co_return response;
}

} // namespace tessaly::api
