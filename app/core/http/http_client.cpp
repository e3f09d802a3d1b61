#include "app/core/http/http_client.h"

namespace tessaly::http {

QCoro::Task<RequestStep> Interceptor::onRequest(HttpRequest request) {
    co_return RequestStep::next(std::move(request));
}

QCoro::Task<ResponseStep> Interceptor::onResponse(HttpResponse response) {
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpError error) {
    co_return ErrorStep::next(std::move(error));
}

HttpClient::HttpClient(BaseOptions options, std::shared_ptr<HttpTransport> transport)
    : options_(std::move(options)),
      transport_(transport ? std::move(transport) : std::make_shared<HttpTransport>()) {}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    interceptors_.push_back(std::move(interceptor));
}

HttpRequest HttpClient::newRequest(const QString& method, const QString& path) const {
    HttpRequest r;
    r.method = method;
    r.baseUrl = options_.baseUrl;
    r.path = path;
    r.headers = options_.headers;
    r.timeouts = options_.timeouts;
    r.responseType = options_.responseType;
    return r;
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
    // Request hooks, in order.
    for (const auto& interceptor : interceptors_) {
        RequestStep step = co_await interceptor->onRequest(std::move(request));
        if (auto* next = std::get_if<HttpRequest>(&step.outcome)) {
            request = std::move(*next);
            continue;
        }
        if (auto* answer = std::get_if<HttpResponse>(&step.outcome)) {
            if (step.runFollowing)
                co_return co_await runResponseHooks(std::move(*answer));
            co_return std::move(*answer);
        }
        auto& failure = std::get<HttpError>(step.outcome);
        if (step.runFollowing)
            co_return co_await runErrorHooks(std::move(failure));
        failure.rethrow();
    }

    std::optional<HttpError> failure;
    std::optional<HttpResponse> response;
    try {
        response = co_await transport_->send(request);
    } catch (const HttpError& e) {
        failure = e;
    }
    if (failure)
        co_return co_await runErrorHooks(std::move(*failure));

    const int status = response->statusCode;
    const bool accepted = request.validateStatus ? request.validateStatus(status)
                                                 : (status >= 200 && status < 300);
    if (!accepted) {
        HttpError bad(FailureKind::BadResponse,
                      QStringLiteral("The server answered %1: %2 %3")
                          .arg(status)
                          .arg(request.method, request.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)),
                      request, std::move(*response));
        co_return co_await runErrorHooks(std::move(bad));
    }
    co_return co_await runResponseHooks(std::move(*response));
}

QCoro::Task<HttpResponse> HttpClient::runResponseHooks(HttpResponse response) {
    for (const auto& interceptor : interceptors_) {
        ResponseStep step = co_await interceptor->onResponse(std::move(response));
        if (auto* next = std::get_if<HttpResponse>(&step.outcome)) {
            response = std::move(*next);
            continue;
        }
        auto& failure = std::get<HttpError>(step.outcome);
        if (step.runFollowing)
            co_return co_await runErrorHooks(std::move(failure));
        failure.rethrow();
    }
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::runErrorHooks(HttpError error, size_t from) {
    for (size_t i = from; i < interceptors_.size(); ++i) {
        ErrorStep step = co_await interceptors_[i]->onError(std::move(error));
        if (auto* answer = std::get_if<HttpResponse>(&step.outcome))
            co_return std::move(*answer);
        error = std::move(std::get<HttpError>(step.outcome));
        if (step.stop)
            break;
    }
    error.rethrow();
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QList<QPair<QString, QString>> query,
                                          QVariantMap extra) {
    HttpRequest r = newRequest(QStringLiteral("GET"), path);
    r.query = std::move(query);
    r.extra = std::move(extra);
    co_return co_await fetch(std::move(r));
}

namespace {
HttpRequest withBody(HttpRequest r, Body body, QVariantMap extra) {
    r.body = std::move(body);
    r.extra = std::move(extra);
    return r;
}
} // namespace

QCoro::Task<HttpResponse> HttpClient::post(QString path, Body body, QVariantMap extra) {
    co_return co_await fetch(withBody(newRequest(QStringLiteral("POST"), path), std::move(body), std::move(extra)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, Body body, QVariantMap extra) {
    co_return co_await fetch(withBody(newRequest(QStringLiteral("PUT"), path), std::move(body), std::move(extra)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, Body body, QVariantMap extra) {
    co_return co_await fetch(withBody(newRequest(QStringLiteral("PATCH"), path), std::move(body), std::move(extra)));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, Body body, QVariantMap extra) {
    co_return co_await fetch(withBody(newRequest(QStringLiteral("DELETE"), path), std::move(body), std::move(extra)));
}

} // namespace tessaly::http
