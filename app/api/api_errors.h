#pragma once

#include "app/core/errors.h"
#include "app/core/http/http_types.h"
#include "app/core/json.h"

#include <optional>

namespace tessaly::api {

// An operation found the session or its own state unusable ("Account changed", ...).
class StateError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The server refused a request that must not end the session, or the request could not be made.
class ApiException : public TessalyException {
public:
    ApiException(std::optional<int> statusCode, QString message,
                 std::optional<Json> body = std::nullopt,
                 std::optional<http::FailureKind> failureKind = std::nullopt)
        : TessalyException(std::move(message)), statusCode_(statusCode), body_(std::move(body)),
          failureKind_(failureKind) {}

    std::optional<int> statusCode() const { return statusCode_; }
    const std::optional<Json>& body() const { return body_; }
    // How the request failed (time-out, no connection, bad response, ...), when it was sent.
    std::optional<http::FailureKind> failureKind() const { return failureKind_; }

private:
    std::optional<int> statusCode_;
    std::optional<Json> body_;
    std::optional<http::FailureKind> failureKind_;
};

// The session is no longer valid and no bearer can be sent.
class AuthExpiredException : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// A login or registration answered 401 with a bad-credentials message.
class InvalidCredentialsException : public TessalyException {
public:
    InvalidCredentialsException()
        : TessalyException(QStringLiteral(
              "User not recognised by our system, or email and password is wrong.")) {}
};

// A gateway answer outside 200-299.
class GatewayHttpException : public TessalyException {
public:
    GatewayHttpException(int statusCode, QString method, QString path, QString body);

    QString logDetail() const override; // without the body

    int statusCode() const { return statusCode_; }
    const QString& method() const { return method_; }
    const QString& path() const { return path_; }
    const QString& body() const { return body_; }

private:
    int statusCode_;
    QString method_;
    QString path_;
    QString body_;
};

// A request refused before sending because it could not be built safely (an id that is not one
// path segment, ...). Callers see it as a bad request, never as a network failure to retry.
class InvalidRequestException : public ApiException {
public:
    explicit InvalidRequestException(QString message) : ApiException(400, std::move(message)) {}
};

} // namespace tessaly::api
