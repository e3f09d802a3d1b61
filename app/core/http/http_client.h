#pragma once

#include "app/core/http/http_transport.h"
#include "app/core/http/http_types.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <variant>
#include <vector>

namespace tessaly::http {

struct BaseOptions {
    QString baseUrl;
    Timeouts timeouts;
    Headers headers;
    ResponseType responseType = ResponseType::Json;
    std::optional<std::chrono::seconds> connectionIdleTimeout;
};

// What a request hook decides: go on with the (possibly changed) request, answer it without
// the network, or fail it.
struct RequestStep {
    std::variant<HttpRequest, HttpResponse, HttpError> outcome;
    bool runFollowing = false; // for answers and failures: let the later hooks see them
    static RequestStep next(HttpRequest r) { return {std::move(r)}; }
    static RequestStep resolve(HttpResponse r, bool runFollowing = false) {
        return {std::move(r), runFollowing};
    }
    static RequestStep reject(HttpError e, bool runFollowing = false) {
        return {std::move(e), runFollowing};
    }
};

struct ResponseStep {
    std::variant<HttpResponse, HttpError> outcome;
    bool runFollowing = false;
    static ResponseStep next(HttpResponse r) { return {std::move(r)}; }
    static ResponseStep reject(HttpError e, bool runFollowing = false) {
        return {std::move(e), runFollowing};
    }
};

struct ErrorStep {
    std::variant<HttpError, HttpResponse> outcome;
    bool stop = false; // a failure that skips the later error hooks
    static ErrorStep next(HttpError e) { return {std::move(e)}; }
    static ErrorStep resolve(HttpResponse r) { return {std::move(r)}; }
    static ErrorStep reject(HttpError e) { return {std::move(e), true}; }
};

class HttpClient;
class ClientHandle;

// One link of a client's chain. Hooks run in the order the interceptors were added.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<RequestStep> onRequest(HttpRequest request);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpError error);
};

namespace detail {
struct ClientState;
}

// An HTTP client with base options and an interceptor chain. Answers outside the accepted
// statuses (200-299 unless the request says otherwise) fail with a BadResponse HttpError.
// A request in flight keeps the transport and the chain alive; when the client is destroyed
// meanwhile, the request ends with a Cancel HttpError and no further hook runs.
class HttpClient {
public:
    explicit HttpClient(BaseOptions options, std::shared_ptr<HttpTransport> transport = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    BaseOptions& options();
    const BaseOptions& options() const;
    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>>& interceptors() const;

    // A handle that outlives the client safely: for hooks that repeat a request.
    ClientHandle handle() const;

    // A request with the base options filled in.
    HttpRequest newRequest(const QString& method, const QString& path) const;

    // Runs the request through the chain. Throws HttpError.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, QList<QPair<QString, QString>> query = {},
                                  QVariantMap extra = {});
    QCoro::Task<HttpResponse> post(QString path, Body body = {}, QVariantMap extra = {});
    QCoro::Task<HttpResponse> put(QString path, Body body = {}, QVariantMap extra = {});
    QCoro::Task<HttpResponse> patch(QString path, Body body = {}, QVariantMap extra = {});
    QCoro::Task<HttpResponse> del(QString path, Body body = {}, QVariantMap extra = {});

private:
    std::shared_ptr<detail::ClientState> state_;
};

// Refers to a client without keeping it: fetch fails with a Cancel HttpError once it is gone.
class ClientHandle {
public:
    ClientHandle() = default;
    explicit ClientHandle(std::weak_ptr<detail::ClientState> state) : state_(std::move(state)) {}
    QCoro::Task<HttpResponse> fetch(HttpRequest request) const;

private:
    std::weak_ptr<detail::ClientState> state_;
};

} // namespace tessaly::http
