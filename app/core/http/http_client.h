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
};

// What a request hook decides: go on with the (possibly changed) request, answer it without
// the network, or fail it.
struct RequestStep {
    std::variant<HttpRequest, HttpResponse, HttpError> outcome;
    bool runFollowing = false; // for answers and failures: let the later hooks see them
    static RequestStep next(HttpRequest r) { return {std::move(r)}; }
    static RequestStep resolve(HttpResponse r, bool runFollowing = false) { return {std::move(r), runFollowing}; }
    static RequestStep reject(HttpError e, bool runFollowing = false) { return {std::move(e), runFollowing}; }
};

struct ResponseStep {
    std::variant<HttpResponse, HttpError> outcome;
    bool runFollowing = false;
    static ResponseStep next(HttpResponse r) { return {std::move(r)}; }
    static ResponseStep reject(HttpError e, bool runFollowing = false) { return {std::move(e), runFollowing}; }
};

struct ErrorStep {
    std::variant<HttpError, HttpResponse> outcome;
    bool stop = false; // a failure that skips the later error hooks
    static ErrorStep next(HttpError e) { return {std::move(e)}; }
    static ErrorStep resolve(HttpResponse r) { return {std::move(r)}; }
    static ErrorStep reject(HttpError e) { return {std::move(e), true}; }
};

class HttpClient;

// One link of a client's chain. Hooks run in the order the interceptors were added.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<RequestStep> onRequest(HttpRequest request);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpError error);
};

// An HTTP client with base options and an interceptor chain. Answers outside the accepted
// statuses (200-299 unless the request says otherwise) fail with a BadResponse HttpError.
class HttpClient {
public:
    explicit HttpClient(BaseOptions options, std::shared_ptr<HttpTransport> transport = nullptr);

    BaseOptions& options() { return options_; }
    const BaseOptions& options() const { return options_; }
    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return interceptors_; }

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
    QCoro::Task<HttpResponse> runErrorHooks(HttpError error, size_t from = 0);
    QCoro::Task<HttpResponse> runResponseHooks(HttpResponse response);

    BaseOptions options_;
    std::shared_ptr<HttpTransport> transport_;
    std::vector<std::shared_ptr<Interceptor>> interceptors_;
};

} // namespace tessaly::http
