#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace tessaly::http {

using std::chrono::milliseconds;

// Header names compare without regard to case; the first spelling set is the one sent.
class Headers {
public:
    std::optional<QString> value(const QString& name) const;
    bool contains(const QString& name) const { return value(name).has_value(); }
    void set(const QString& name, const QString& value); // replaces any value
    void setIfAbsent(const QString& name, const QString& value);
    void remove(const QString& name);
    const QList<QPair<QString, QString>>& entries() const { return entries_; }

private:
    QList<QPair<QString, QString>> entries_;
};

struct Timeouts {
    std::optional<milliseconds> connect; // until the request is on the wire
    std::optional<milliseconds> send;    // between upload progress events
    std::optional<milliseconds> receive; // between response events
};

enum class ResponseType { Json, Text, Bytes };

// No body, a JSON value (sent as JSON), or raw bytes sent as they are.
using Body = std::variant<std::monostate, Json, QByteArray>;

struct HttpRequest {
    QString method = QStringLiteral("GET");
    QString baseUrl; // joined with path unless path is an absolute URL
    QString path;
    QList<QPair<QString, QString>> query; // added to the URL in order
    Headers headers;
    Body body;
    // Flags that travel with the request and are never sent (skipAuth, authRetried, ...).
    QVariantMap extra;
    Timeouts timeouts;
    // How long the connection this request used may stay idle for reuse; the platform's default
    // when none.
    std::optional<std::chrono::seconds> connectionIdleTimeout;
    ResponseType responseType = ResponseType::Json;
    // Statuses the caller accepts as success; others become a BadResponse error.
    std::function<bool(int)> validateStatus;
    // The transport aborts the request when this object is destroyed (set by the client).
    QPointer<QObject> cancelOn;

    QUrl url() const;                     // base + path + query
    bool flag(const QString& name) const; // an extra that is the boolean true
    bool hasQuery(const QString& name) const;
    bool bodyIsMap() const;
};

struct HttpResponse {
    int statusCode = 0;
    Headers headers;
    QByteArray raw;
    Json data; // decoded JSON, the text as a Json string when it is not JSON, null when empty
    HttpRequest request;
};

enum class FailureKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadResponse,
    Cancel,
    ConnectionError,
    Unknown
};

// Headers that carry a credential (Authorization, cookies, tokens, keys).
bool isCredentialHeader(const QString& name);

// A failed request: the kind, the request, the response when there is one, and optionally the
// typed error a client chose for it (ApiException, ...), which callers rethrow. The request it
// keeps has no credential headers; the client's own hooks may still ask which bearer was sent
// (sentCredential), and the client forgets it before the error leaves it. Its text is log detail:
// users see the generic text.
class HttpError : public TessalyException {
public:
    HttpError(FailureKind kind, QString message, HttpRequest request,
              std::optional<HttpResponse> response = std::nullopt);

    // The value of a credential header the request carried, while the error is inside the
    // client's chain; none once it has left.
    std::optional<QString> sentCredential(const QString& name) const;
    // The request as it was sent, credentials included, for a hook that repeats it.
    HttpRequest sentRequest() const;
    HttpError withoutCredentials() const;

    FailureKind kind() const { return kind_; }
    const HttpRequest& request() const { return request_; }
    const std::optional<HttpResponse>& response() const { return response_; }
    std::optional<int> statusCode() const;

    std::exception_ptr error() const { return error_; }
    HttpError withError(std::exception_ptr error) const;
    // Throws the chosen typed error when there is one, else this error.
    [[noreturn]] void rethrow() const;

private:
    FailureKind kind_;
    HttpRequest request_;
    std::optional<HttpResponse> response_;
    std::exception_ptr error_;
    Headers sentCredentials_;
};

QString failureKindName(FailureKind kind);

} // namespace tessaly::http
