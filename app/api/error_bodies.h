#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tessaly::api {

// The clients' readers of an error answer's body (the decoded JSON, or its bytes). They never
// fail, except where one throws the error that the answer stands for.

// A member as a message: a string as it is, a number or boolean as usual, anything else as its
// JSON text.
QString errorBodyText(const Json& value);

// The legacy back-end's refusal as its client reads it.
struct LegacyRefusal {
    QString message; // "message", else "error", else ApiClient::kRequestFailed
    std::optional<QString> code;
    bool tokenExpired = false;   // the code is BAD_TOKEN, or the message says the session ended
    bool badCredentials = false; // the message says the login was wrong
};
LegacyRefusal readLegacyRefusal(const std::optional<Json>& body);

// The message of a failed call of the gateway's application API: the body's "message", else its
// "error"; a 404 without a JSON object body on a path the older gateway lacks says the feature is
// unavailable; else that the request failed.
QString nodeErrorMessage(std::optional<int> status, const std::optional<Json>& body,
                         const QByteArray& raw, const QString& path);

// The identity service's message for a failed answer: the JSON object's "message", else its
// "error"; "unknown_error" for an empty body; else the body itself.
QString identityErrorMessage(const QByteArray& raw);

// The identity service did not answer JSON.
[[noreturn]] void throwIdentityFormatError();

// A username change the identity service refused (any status but 200): UsernameTakenException
// with the suggestions for 409, IdentityApiException with the body's "error", else a
// TessalyException naming the status.
[[noreturn]] void throwUsernameRefusal(int status, const QByteArray& raw);

// The server's own message in a failed login's JSON object body ("message", "error", "detail",
// "reason", the first not blank), else the failure's own, trimmed. For the log.
QString loginServerMessage(const std::optional<Json>& body, const QString& fallback);

} // namespace tessaly::api
