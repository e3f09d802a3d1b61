#include "app/api/error_bodies.h"

#include "app/api/api_client.h"
#include "app/api/identity_api.h"
#include "app/core/json_text.h"

namespace tessaly::api {

QString errorBodyText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (auto text = json::asString(value))
        return *text;
    return QString::fromUtf8(json::dump(value));
}

LegacyRefusal readLegacyRefusal(const std::optional<Json>& body) {
    LegacyRefusal read;
    read.message = ApiClient::kRequestFailed;
    if (body && body->is_object()) {
        if (const Json* m = json::find(*body, {"message"}))
            read.message = errorBodyText(*m);
        else if (const Json* e = json::find(*body, {"error"}))
            read.message = errorBodyText(*e);
        if (const Json* c = json::find(*body, {"code"}))
            read.code = errorBodyText(*c);
    }
    const QString lower = read.message.toLower();
    read.tokenExpired = read.code == u"BAD_TOKEN" ||
                        lower.contains(QStringLiteral("session expired")) ||
                        lower.contains(QStringLiteral("expired token")) ||
                        lower.contains(QStringLiteral("invalid token"));
    read.badCredentials = lower.contains(QStringLiteral("invalid credentials")) ||
                          lower.contains(QStringLiteral("wrong password")) ||
                          lower.contains(QStringLiteral("email and password"));
    return read;
}

QString nodeErrorMessage(std::optional<int> status, const std::optional<Json>& body,
                         const QByteArray& raw, const QString& path) {
    if (body && body->is_object()) {
        if (const Json* m = json::find(*body, {"message"}))
            return errorBodyText(*m);
        if (const Json* e = json::find(*body, {"error"}))
            return errorBodyText(*e);
    } else if (status == 404) {
        if (QString::fromUtf8(raw).contains(QStringLiteral("/v1/app/")) ||
            path.contains(QStringLiteral("/schedule")) ||
            path.contains(QStringLiteral("/catchup-assignments")) ||
            path.contains(QStringLiteral("/students")))
            return QStringLiteral("Feature unavailable on this backend.");
    }
    return QStringLiteral("Node request failed. Please try again.");
}

QString identityErrorMessage(const QByteArray& raw) {
    if (raw.isEmpty())
        return QStringLiteral("unknown_error");
    const auto parsed = json::parse(raw);
    if (parsed && parsed->is_object()) {
        if (const Json* m = json::find(*parsed, {"message"}))
            return json::textOf(*m);
        if (const Json* e = json::find(*parsed, {"error"}))
            return json::textOf(*e);
    }
    return QString::fromUtf8(raw);
}

void throwIdentityFormatError() {
    throw TessalyException(QStringLiteral("FormatException: the answer is not valid JSON"));
}

void throwUsernameRefusal(int status, const QByteArray& raw) {
    if (status == 409) {
        QStringList suggestions;
        const auto parsed = json::parse(raw);
        if (parsed && parsed->is_object() && parsed->contains("suggestions")) {
            const Json& list = (*parsed)["suggestions"];
            if (!list.is_null() && !list.is_array())
                throw TessalyException(
                    QStringLiteral("TypeError: the suggestions of a taken username are no list"));
            if (list.is_array())
                for (const Json& s : list)
                    suggestions << json::textOf(s);
        }
        throw UsernameTakenException(suggestions);
    }
    if (!raw.trimmed().isEmpty()) {
        const auto parsed = json::parse(raw);
        if (!parsed)
            throwIdentityFormatError();
        if (parsed->is_object() && parsed->contains("error"))
            throw IdentityApiException(status, json::textOf((*parsed)["error"]));
    }
    throw TessalyException(QStringLiteral("Set username failed: %1").arg(status));
}

QString loginServerMessage(const std::optional<Json>& body, const QString& fallback) {
    if (body && body->is_object()) {
        for (const char* key : {"message", "error", "detail", "reason"}) {
            const auto it = body->find(key);
            const QString text = it == body->end() ? QString() : json::textOf(*it).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return fallback.trimmed();
}

} // namespace tessaly::api
