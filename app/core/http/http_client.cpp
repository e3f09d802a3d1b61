/*
 * Carries a request through the interceptors' request hooks, the transport, the status check and
 * then the response or error hooks. run drives this path; the client's verbs build a request from
 * the base options and hand it over. The coroutines on the path share a ClientState by shared_ptr,
 * so a request in flight can outlive its HttpClient without touching it. The destructor marks that
 * state closed, and the mark is checked after each hook and after the send. A ClientHandle reaches
 * the same path through a weak pointer.
 */
#include "app/core/http/http_client.h"

namespace tessaly::http {

// The base hooks pass on what they get, so an interceptor overrides just the stages it needs.
QCoro::Task<RequestStep> Interceptor::onRequest(HttpRequest request) {
    co_return RequestStep::next(std::move(request));
}

QCoro::Task<ResponseStep> Interceptor::onResponse(HttpResponse response) {
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpError error) {
    co_return ErrorStep::next(std::move(error));
}

namespace detail {

struct ClientState {
    BaseOptions options;
    std::shared_ptr<HttpTransport> transport;
    std::vector<std::shared_ptr<Interceptor>> interceptors;
    // Destroyed with the client: the transport aborts the replies that watch it.
    std::unique_ptr<QObject> lifetime = std::make_unique<QObject>();
    // Needed beside lifetime, because a hook's wait is not aborted and the chain would otherwise
    // carry on after the client is gone.
    bool closed = false;
};

} // namespace detail

namespace {

using detail::ClientState;

HttpError cancelled(const HttpRequest& request) {
    return HttpError(FailureKind::Cancel,
                     QStringLiteral("Request cancelled: the client was closed"), request);
}

// Whatever leaves the client carries no credential of the request.
[[noreturn]] void fail(const HttpError& error) {
    // Stripped at this last point, so the error hooks before it still get the failure with its
    // request as it was passed on.
    error.withoutCredentials().rethrow();
}

QCoro::Task<HttpResponse> runErrorHooks(std::shared_ptr<ClientState> state, HttpError error) {
    // By index with a fresh size check, because addInterceptor may grow the vector while a hook
    // waits, which would invalidate iterators. The copied pointer keeps the hook alive meanwhile.
    for (size_t i = 0; i < state->interceptors.size(); ++i) {
        std::shared_ptr<Interceptor> hook = state->interceptors[i];
        ErrorStep step = co_await hook->onError(std::move(error));
        if (state->closed)
            throw cancelled(HttpRequest{});
        // A recovered answer ends the loop at once: neither the later error hooks nor the response
        // hooks see it.
        if (auto* answer = std::get_if<HttpResponse>(&step.outcome)) {
            HttpResponse out = std::move(*answer);
            co_return out;
        }
        error = std::move(std::get<HttpError>(step.outcome));
        if (step.stop)
            break;
    }
    fail(error);
}

QCoro::Task<HttpResponse> runResponseHooks(std::shared_ptr<ClientState> state,
                                           HttpResponse response) {
    for (size_t i = 0; i < state->interceptors.size(); ++i) {
        std::shared_ptr<Interceptor> hook = state->interceptors[i];
        ResponseStep step = co_await hook->onResponse(std::move(response));
        if (state->closed)
            throw cancelled(HttpRequest{});
        if (auto* next = std::get_if<HttpResponse>(&step.outcome)) {
            response = std::move(*next);
            continue;
        }
        auto& failure = std::get<HttpError>(step.outcome);
        // runErrorHooks starts at the first interceptor again: with three, a rejection by the
        // second is offered to the first, the second and the third in turn.
        if (step.runFollowing) {
            auto rest = runErrorHooks(state, std::move(failure));
            co_return co_await std::move(rest);
        }
        fail(failure);
    }
    co_return response;
}

QCoro::Task<HttpResponse> run(std::shared_ptr<ClientState> state, HttpRequest request) {
    if (state->closed)
        throw cancelled(request);
    // Request hooks, in order.
    for (size_t i = 0; i < state->interceptors.size(); ++i) {
        std::shared_ptr<Interceptor> hook = state->interceptors[i];
        RequestStep step = co_await hook->onRequest(std::move(request));
        // The request was moved into the hook, so the cancellation carries an empty one.
        if (state->closed)
            throw cancelled(HttpRequest{});
        if (auto* next = std::get_if<HttpRequest>(&step.outcome)) {
            request = std::move(*next);
            continue;
        }
        if (auto* answer = std::get_if<HttpResponse>(&step.outcome)) {
            // An answer from a request hook skips the transport and the status check, so a 404
            // given here does not become an error by itself.
            if (step.runFollowing) {
                auto rest = runResponseHooks(state, std::move(*answer));
                co_return co_await std::move(rest);
            }
            HttpResponse out = std::move(*answer);
            co_return out;
        }
        auto& failure = std::get<HttpError>(step.outcome);
        if (step.runFollowing) {
            auto rest = runErrorHooks(state, std::move(failure));
            co_return co_await std::move(rest);
        }
        fail(failure);
    }

    request.cancelOn = state->lifetime.get();
    std::shared_ptr<HttpTransport> transport = state->transport;
    std::optional<HttpError> failure;
    std::optional<HttpResponse> response;
    // A coroutine cannot co_await inside a catch block, so the failure is stored and the error
    // hooks run after it. Other exception types leave run without passing the hooks.
    try {
        response = co_await transport->send(request);
    } catch (const HttpError& e) {
        failure = e;
    }
    request.cancelOn = nullptr;
    // Checked before failure, so that a closed client ends the request as cancelled, whatever the
    // transport reported.
    if (state->closed)
        throw cancelled(request).withoutCredentials();
    if (failure) {
        auto rest = runErrorHooks(state, std::move(*failure));
        co_return co_await std::move(rest);
    }

    const int status = response->statusCode;
    // Without a rule of the request's own, 204 is accepted while 304 is a failure; so is 302, as
    // HttpTransport does not follow redirects.
    const bool accepted =
        request.validateStatus ? request.validateStatus(status) : (status >= 200 && status < 300);
    if (!accepted) {
        HttpError bad(FailureKind::BadResponse,
                      QStringLiteral("The server answered %1: %2 %3")
                          .arg(status)
                          .arg(request.method,
                               request.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)),
                      request, std::move(*response));
        auto rest = runErrorHooks(state, std::move(bad));
        co_return co_await std::move(rest);
    }
    auto rest = runResponseHooks(state, std::move(*response));
    co_return co_await std::move(rest);
}

} // namespace

HttpClient::HttpClient(BaseOptions options, std::shared_ptr<HttpTransport> transport)
    : state_(std::make_shared<ClientState>()) {
    state_->options = std::move(options);
    state_->transport = transport ? std::move(transport) : std::make_shared<HttpTransport>();
}

HttpClient::~HttpClient() {
    // Set first, so that whatever the destruction of lifetime sets off already finds the state
    // closed.
    state_->closed = true;
    // Reset by hand: a waiting request holds the state, so lifetime would otherwise live on with
    // it and the abort would not come.
    state_->lifetime.reset();
}

BaseOptions& HttpClient::options() {
    return state_->options;
}
const BaseOptions& HttpClient::options() const {
    return state_->options;
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    state_->interceptors.push_back(std::move(interceptor));
}

const std::vector<std::shared_ptr<Interceptor>>& HttpClient::interceptors() const {
    return state_->interceptors;
}

ClientHandle HttpClient::handle() const {
    return ClientHandle(state_);
}

// Copies the base options, so later changes to them reach new requests only. fetch adds none: a
// request built by hand enters the chain with just what it holds.
HttpRequest HttpClient::newRequest(const QString& method, const QString& path) const {
    const BaseOptions& o = state_->options;
    HttpRequest r;
    r.method = method;
    r.baseUrl = o.baseUrl;
    r.path = path;
    r.headers = o.headers;
    r.timeouts = o.timeouts;
    r.responseType = o.responseType;
    r.connectionIdleTimeout = o.connectionIdleTimeout;
    return r;
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
    // The frame keeps the state, never this client.
    return run(state_, std::move(request));
}

QCoro::Task<HttpResponse> ClientHandle::fetch(HttpRequest request) const {
    std::shared_ptr<ClientState> state = state_.lock();
    // Another request in flight can keep the state alive after the client is gone, so a successful
    // lock is not enough.
    if (!state || state->closed)
        throw cancelled(request).withoutCredentials();
    auto task = run(std::move(state), std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QList<QPair<QString, QString>> query,
                                          QVariantMap extra) {
    HttpRequest r = newRequest(QStringLiteral("GET"), path);
    r.query = std::move(query);
    r.extra = std::move(extra);
    return run(state_, std::move(r));
}

namespace {
HttpRequest withBody(HttpRequest r, Body body, QVariantMap extra) {
    r.body = std::move(body);
    r.extra = std::move(extra);
    return r;
}
} // namespace

QCoro::Task<HttpResponse> HttpClient::post(QString path, Body body, QVariantMap extra) {
    return run(state_, withBody(newRequest(QStringLiteral("POST"), path), std::move(body),
                                std::move(extra)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, Body body, QVariantMap extra) {
    return run(state_, withBody(newRequest(QStringLiteral("PUT"), path), std::move(body),
                                std::move(extra)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, Body body, QVariantMap extra) {
    return run(state_, withBody(newRequest(QStringLiteral("PATCH"), path), std::move(body),
                                std::move(extra)));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, Body body, QVariantMap extra) {
    return run(state_, withBody(newRequest(QStringLiteral("DELETE"), path), std::move(body),
                                std::move(extra)));
}

} // namespace tessaly::http
