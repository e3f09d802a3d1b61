#include "app/api/auth_api.h"

#include "app/api/api_errors.h"
#include "app/api/error_bodies.h"
#include "app/core/json_text.h"
#include "app/core/log.h"

#include <QRegularExpression>

namespace tessaly::api {
namespace {

QString textOf(const Json* value) {
    return value ? json::textOf(*value) : QString();
}

// The first candidate whose trimmed text is not empty.
QString firstNonEmpty(std::initializer_list<QString> values) {
    for (const QString& v : values) {
        if (!v.trimmed().isEmpty())
            return v.trimmed();
    }
    return {};
}

QString field(const Json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it == object.end() ? QString() : textOf(&*it);
}

// A key counts as present when it holds a non-null value, even an empty one.
std::optional<QString> firstPresent(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return textOf(&*it).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> combinedName(const Json& object) {
    const QString first =
        firstPresent(object, {"name", "first_name", "firstName", "given_name", "givenName"})
            .value_or(QString());
    const QString last =
        firstPresent(object, {"surname", "last_name", "lastName", "family_name", "familyName"})
            .value_or(QString());
    if (!first.isEmpty() && !last.isEmpty())
        return first + u' ' + last;
    const QString single = firstPresent(object, {"display_name", "displayName", "full_name",
                                                 "fullName", "guardian_name", "parent_name",
                                                 "guardian_full_name", "parent_full_name", "name"})
                               .value_or(QString());
    if (!single.isEmpty())
        return single;
    return std::nullopt;
}

struct Failure {
    std::exception_ptr error;
    std::optional<int> status;
    std::optional<Json> body;
    QString message;
};

bool goesOn(const std::optional<int>& status) {
    if (!status)
        return true;
    static const QList<int> next{301, 302, 307, 308, 400, 401, 403, 404, 405, 408, 422, 429};
    return next.contains(*status) || *status >= 500;
}

} // namespace

AuthSession AuthSession::fromLoginResponse(const Json& r, const QString& email) {
    const Json user =
        r.is_object() && r.contains("user") && r["user"].is_object() ? r["user"] : Json::object();
    AuthSession s;
    s.role = firstNonEmpty({field(r, "role"), field(user, "role"), field(r, "platformRole"),
                            field(user, "platformRole")});
    s.franchiseSlug =
        firstNonEmpty({field(r, "franchise_slug"), field(r, "franchiseSlug"), field(r, "centreId"),
                       field(user, "franchise_slug"), field(user, "franchiseSlug"),
                       field(user, "franchiseId"), field(user, "centreId")});
    s.userSlug = firstNonEmpty({field(r, "user_slug"), field(r, "userSlug"),
                                field(user, "user_slug"), field(user, "userSlug"),
                                field(user, "guardian_slug"), field(user, "guardianSlug")});
    s.guardianId =
        firstNonEmpty({field(r, "guardianId"), field(r, "guardian_id"), field(r, "user_slug"),
                       field(r, "userSlug"), field(user, "guardianId"), field(user, "guardian_id"),
                       field(user, "guardian_slug"), field(user, "guardianSlug"), s.userSlug});
    s.franchiseName = firstNonEmpty({field(r, "franchise_name"), field(r, "franchiseName"),
                                     field(user, "franchise_name"), field(user, "franchiseName")});
    s.displayName = AuthApi::readDisplayName(r, email);

    const Json* slugs = r.is_object() ? json::find(r, {"studentSlugs", "student_slugs"}) : nullptr;
    if (slugs && slugs->is_array()) {
        for (const Json& item : *slugs) {
            const QString text = textOf(&item).trimmed();
            if (!text.isEmpty())
                s.studentSlugs.append(text);
        }
    }
    const Json* linked =
        r.is_object() ? json::find(r, {"linkedStudents", "linked_students"}) : nullptr;
    if (linked && linked->is_array()) {
        for (const Json& item : *linked) {
            if (item.is_object())
                s.linkedStudents.push_back(item);
        }
    }
    const Json* token = r.is_object() ? json::find(r, {"tessalyJwt", "token"}) : nullptr;
    s.token = textOf(token);
    return s;
}

QString AuthApi::readDisplayName(const Json& response, const QString& email) {
    std::vector<const Json*> candidates{&response};
    auto child = [](const Json* parent, const char* key) -> const Json* {
        if (!parent || !parent->is_object())
            return nullptr;
        const auto it = parent->find(key);
        return it == parent->end() ? nullptr : &*it;
    };
    for (const char* key : {"user", "profile", "guardian", "parent", "data"})
        candidates.push_back(child(&response, key));
    const Json* data = child(&response, "data");
    for (const char* key : {"user", "guardian", "parent"})
        candidates.push_back(child(data, key));
    for (const Json* candidate : candidates) {
        if (!candidate || !candidate->is_object())
            continue;
        if (auto name = combinedName(*candidate))
            return *name;
    }

    const QString local = email.section(u'@', 0, 0).trimmed();
    if (local.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[._-]+"));
    QStringList pieces;
    for (const QString& piece : local.split(separators)) {
        const QString p = piece.trimmed();
        if (!p.isEmpty())
            pieces.append(p.left(1).toUpper() + p.mid(1));
    }
    return pieces.isEmpty() ? local : pieces.join(u' ');
}

AuthApi::AuthApi(std::shared_ptr<ApiClient> client, std::shared_ptr<BearerSource> tokens)
    : AuthApi(std::move(client), std::move(tokens), Options{}) {}

AuthApi::AuthApi(std::shared_ptr<ApiClient> client, std::shared_ptr<BearerSource> tokens,
                 Options options)
    : client_(std::move(client)), tokens_(std::move(tokens)), options_(options) {}

QStringList AuthApi::loginUrls() const {
    const BackendConfig& config = client_->config();
    QString legacy = config.legacyBaseUrl;
    if (legacy.endsWith(u'/'))
        legacy.chop(1);
    const QString origin = config.gatewayOrigin();
    const QStringList candidates{origin + QStringLiteral("/v1/auth/login"),
                                 legacy + QStringLiteral("/auth/login"),
                                 origin + QStringLiteral("/auth/login")};
    QStringList urls;
    for (const QString& url : candidates) {
        if (!urls.contains(url))
            urls.append(url);
    }
    return urls;
}

QCoro::Task<AuthSession> AuthApi::login(QString deviceId, QString deviceLabel, QString email,
                                        QString password) {
    Json body{{"email", email.trimmed().toStdString()},
              {"password", password.toStdString()},
              {"device_name", deviceLabel.toStdString()},
              {"deviceName", deviceLabel.toStdString()}};
    const std::string id = deviceId.trimmed().toStdString();
    if (!id.empty()) {
        for (const char* key : {"deviceId", "device_id", "deviceUuid", "device_uuid"})
            body[key] = id;
    }

    ApiClient::PostOptions post;
    post.extra.insert(QStringLiteral("skipAuth"), true);
    post.sendTimeout = options_.timeout;
    post.receiveTimeout = options_.timeout;

    std::optional<Failure> authorisation;
    std::optional<Failure> last;
    const QStringList urls = loginUrls();
    for (const QString& url : urls) {
        Failure failure;
        bool failed = false;
        try {
            const http::HttpResponse response = co_await client_->postJson(url, body, post);
            AuthSession session = AuthSession::fromLoginResponse(response.data, email);
            if (!session.token.isEmpty()) {
                co_await persistSessionToken(session.token);
                co_return session;
            }
            const QString missing = QStringLiteral("Invalid auth response: missing tessalyJwt");
            failure = {std::make_exception_ptr(ApiException(std::nullopt, missing)), std::nullopt,
                       std::nullopt, missing};
            failed = true;
        } catch (const InvalidCredentialsException& e) {
            failure = {std::current_exception(), 401, std::nullopt, e.message()};
            failed = true;
        } catch (const ApiException& e) {
            failure = {std::current_exception(), e.statusCode(), e.body(), e.message()};
            failed = true;
        } catch (const AuthExpiredException& e) {
            failure = {std::current_exception(), std::nullopt, std::nullopt, e.message()};
            failed = true;
        } catch (const http::HttpError& e) {
            std::optional<Json> errorBody;
            if (e.response())
                errorBody = e.response()->data;
            failure = {std::current_exception(), e.statusCode(), errorBody, e.message()};
            failed = true;
        }
        // Anything else (such as the token store refusing a rejected token) ends the login.
        if (!failed)
            continue;
        debugLog(QStringLiteral("Login failed: ") + url + QStringLiteral(" status=") +
                 (failure.status ? QString::number(*failure.status) : QStringLiteral("null")) +
                 QStringLiteral(" message=") + loginServerMessage(failure.body, failure.message) +
                 QStringLiteral(" error=") + failure.message);
        if (failure.status == 401 || failure.status == 403)
            authorisation = failure;
        last = failure;
        if (!goesOn(failure.status))
            std::rethrow_exception(failure.error);
    }
    if (authorisation)
        std::rethrow_exception(authorisation->error);
    if (last)
        std::rethrow_exception(last->error);
    throw ApiException(std::nullopt, QStringLiteral("No auth endpoint available."));
}

QCoro::Task<void> AuthApi::persistSessionToken(QString token) {
    const QString trimmed = token.trimmed();
    if (trimmed.split(u'.').size() == 3) {
        co_await tokens_->writeMainToken(trimmed);
        co_await tokens_->saveNodeToken(trimmed);
        co_await tokens_->clearCorvantaToken();
    } else {
        co_await client_->setToken(trimmed);
    }
}

} // namespace tessaly::api
