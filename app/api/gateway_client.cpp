/*
 * Sends GET, POST and PATCH calls to the gateway and decodes its answers. The public verbs funnel
 * into request(), which reads the token and device id afresh, builds the address, bounds the
 * exchange in time and throws on a status outside 200-299, so the decoders see only successful
 * bodies. getProfile and getStudentSettingsSnapshot build on getJson. The token is not cached
 * here, so it can change between two awaits, and getProfile checks for that.
 */
#include "app/api/gateway_client.h"

#include "app/api/api_errors.h"
#include "app/api/device_stamp.h"
#include "app/api/json_shapes.h"
#include "app/api/path_segment.h"
#include "app/auth/gateway_bearer.h"
#include "app/core/async.h"
#include "app/services/device/device_id_service.h"

#include <QUrlQuery>

namespace tessaly::api {
namespace {

// Reads the middle part of a three-part token as base64url JSON. "a.b" has two parts and gives
// none, as do a stray character in the payload, text that is not JSON and JSON that is not an
// object.
std::optional<Json> claimsOf(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    auto claims = json::parse(*decoded);
    if (!claims || !claims->is_object())
        return std::nullopt;
    return claims;
}

QString claimText(const Json& claims, const char* key) {
    const auto it = claims.find(key);
    return it != claims.end() && it->is_string() ? json::toQString(*it) : QString();
}

} // namespace

GatewayClient::GatewayClient(Options options) : options_(std::move(options)) {
    // Runs before links.gate is handed on, so no HTTP client is built on incomplete links.
    options_.links.require(QStringLiteral("GatewayClient"));
    http_ = std::make_shared<TessalyAuthenticatedClient>(options_.transport, options_.links.gate,
                                                         options_.config);
}

QCoro::Task<std::optional<QString>> GatewayClient::resolveToken() {
    // The readers capture their own copy of tokens instead of this, so they do not depend on the
    // client while the task is suspended.
    auto tokens = options_.links.tokens;
    GatewayTokenReader readMain = [tokens] { return tokens->readToken(); };
    GatewayTokenReader readNode = [tokens] { return tokens->readNodeToken(); };
    auto choice =
        readGatewayBearer(GatewayBearerRule::MainFirst, std::move(readMain), std::move(readNode));
    co_return co_await std::move(choice);
}

QUrl GatewayClient::buildUrl(const QString& path,
                             const QList<QPair<QString, QString>>& query) const {
    QString relative = path.startsWith(u'/') ? path.mid(1) : path;
    QString base = options_.config.gatewayApiBase();
    if (!base.endsWith(u'/'))
        base += u'/';
    // The base ends in a slash by now. With "<host>/v1/" and "/api/profile" the last three
    // characters go, giving "<host>/api/profile"; "/app/bootstrap" keeps the base and gives
    // "<host>/v1/app/bootstrap".
    if (relative.startsWith(QStringLiteral("api/")) && base.endsWith(QStringLiteral("/v1/")))
        base.chop(3);
    QUrl url(base + relative, QUrl::StrictMode);
    if (!query.isEmpty()) {
        // Starts from any query already written into the path. Each listed pair replaces items of
        // the same name, so a key listed twice ends with its last value.
        QUrlQuery merged(url);
        for (const auto& [key, value] : query) {
            // Encoded first so that a delimiter inside a value stays data: "a&b" is added as
            // "a%26b" and does not start a new item.
            merged.removeAllQueryItems(QString::fromUtf8(QUrl::toPercentEncoding(key)));
            merged.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                                QString::fromUtf8(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(merged.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<http::HttpResponse> GatewayClient::request(QString method, QString path,
                                                       bool includeAuth,
                                                       QList<QPair<QString, QString>> query,
                                                       std::optional<Json> body) {
    // Stays empty when includeAuth is false. With includeAuth true but no token found, the request
    // still goes out, only without an Authorization header.
    std::optional<QString> token;
    if (includeAuth)
        token = co_await resolveToken();
    const QString deviceId = (co_await DeviceIdService::getDeviceId()).trimmed();

    QList<QPair<QString, QString>> finalQuery = query;
    if (!deviceId.isEmpty()) {
        for (const QString& key : kDeviceKeys) {
            // A device key the caller put in the query list keeps the caller's value; only the
            // absent ones are filled in.
            const bool given = std::any_of(query.begin(), query.end(),
                                           [&](const auto& q) { return q.first == key; });
            if (!given)
                finalQuery.append({key, deviceId});
        }
    }

    const QString verb = method.toUpper();
    // Compared in upper case, so "get" passes, while PUT and DELETE are refused before anything is
    // sent.
    if (verb != u"GET" && verb != u"POST" && verb != u"PATCH")
        throw TessalyException(QStringLiteral("Unsupported method: ") + method);

    http::HttpRequest r;
    r.method = verb;
    r.path = buildUrl(path, finalQuery).toString(QUrl::FullyEncoded);
    r.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    r.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    if (token && !token->isEmpty())
        r.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    stampDeviceHeaders(r, deviceId);
    if (body)
        r.body = json::dump(*body);
    r.responseType = http::ResponseType::Text;
    // The phases share the exchange's limit, so a hung request is also aborted on the wire.
    r.timeouts = {options_.timeout, options_.timeout, options_.timeout};

    // This share of the HTTP client lives in the coroutine frame, so the client lasts through the
    // exchange even if http_ is released during the wait.
    auto client = http_;
    const QString label = verb + u' ' + path;
    QCoro::Task<http::HttpResponse> exchange = client->send(std::move(r));
    http::HttpResponse response =
        co_await async::withTimeout(std::move(exchange), options_.timeout, label);
    if (response.statusCode < 200 || response.statusCode > 299)
        throw GatewayHttpException(response.statusCode, verb, path,
                                   QString::fromUtf8(response.raw));
    co_return response;
}

QCoro::Task<http::HttpResponse>
GatewayClient::get(QString path, QList<QPair<QString, QString>> query, bool includeAuth) {
    co_return co_await request(QStringLiteral("GET"), std::move(path), includeAuth,
                               std::move(query), std::nullopt);
}

QCoro::Task<http::HttpResponse> GatewayClient::post(QString path, Json body, bool includeAuth) {
    co_return co_await request(QStringLiteral("POST"), std::move(path), includeAuth, {},
                               std::move(body));
}

QCoro::Task<http::HttpResponse> GatewayClient::patch(QString path, Json body, bool includeAuth) {
    co_return co_await request(QStringLiteral("PATCH"), std::move(path), includeAuth, {},
                               std::move(body));
}

Json GatewayClient::decodeMap(const QByteArray& text) {
    if (text.trimmed().isEmpty())
        return Json::object();
    const auto value = json::parse(text);
    if (!value)
        throw TessalyException(QStringLiteral("The gateway answer is not valid JSON."));
    // Valid JSON of another kind, such as "[1,2]", becomes an empty object; only text that cannot
    // be parsed throws.
    return value->is_object() ? *value : Json::object();
}

Json GatewayClient::decodeListOrItems(const QByteArray& text) {
    if (text.trimmed().isEmpty())
        return Json::array();
    const auto value = json::parse(text);
    if (!value)
        throw TessalyException(QStringLiteral("The gateway answer is not valid JSON."));
    if (value->is_array())
        return mapElements(*value);
    if (value->is_object()) {
        // Tried in this order, passing over a key whose value is no array: with "items" null and
        // "data" a list, the data list is used. An object such as {"total":3} matches nothing and
        // ends as an empty array.
        for (const char* key : {"items", "data", "students", "results", "rows"}) {
            const auto it = value->find(key);
            if (it != value->end() && it->is_array())
                return mapElements(*it);
        }
    }
    return Json::array();
}

QCoro::Task<Json> GatewayClient::getJson(QString path, QList<QPair<QString, QString>> query,
                                         bool includeAuth) {
    const http::HttpResponse response =
        co_await get(std::move(path), std::move(query), includeAuth);
    co_return decodeMap(response.raw);
}

QCoro::Task<Json> GatewayClient::getJsonList(QString path, QList<QPair<QString, QString>> query) {
    const http::HttpResponse response = co_await get(std::move(path), std::move(query), true);
    co_return decodeListOrItems(response.raw);
}

QCoro::Task<Json> GatewayClient::getProfile() {
    const QString token = (co_await resolveToken()).value_or(QString()).trimmed();
    if (token.isEmpty())
        throw StateError(QStringLiteral("Missing tessalyJwt for /api/profile request"));
    // A token that cannot be read as claims becomes an empty object, so its loginMode is empty and
    // it takes the "/api/profile" route below.
    const Json claims = claimsOf(token).value_or(Json::object());
    if (claimText(claims, "loginMode") != u"firebase")
        co_return co_await getJson(QStringLiteral("/api/profile"));

    Json bootstrap = co_await getJson(QStringLiteral("/app/bootstrap"));
    // getJson resolves the token on its own, so a sign-in during the wait could pair one account's
    // bootstrap with another's claims. Comparing a second read with the first turns that into an
    // error.
    const QString again = (co_await resolveToken()).value_or(QString()).trimmed();
    if (again != token)
        throw StateError(QStringLiteral("Account changed while loading the Tessaly profile."));
    const QString tenant = bootstrap.contains("tenantId") && bootstrap["tenantId"].is_string()
                               ? json::toQString(bootstrap["tenantId"])
                               : QString();
    const QString uid = claimText(claims, "uid");
    // Tenant "t1" in the answer against "t2" in the token throws. So does a token without a
    // tenantId, because its claim reads as empty text.
    if (tenant.isEmpty() || tenant != claimText(claims, "tenantId") || uid.isEmpty())
        throw StateError(
            QStringLiteral("The verified profile did not match the signed-in account."));
    Json profile = bootstrap;
    // These fields replace whatever the bootstrap carried under the same names. centreId is
    // written even when absent, as null, so the key always exists.
    profile["uid"] = uid.toStdString();
    profile["loginMode"] = "firebase";
    profile["activeTenantId"] = tenant.toStdString();
    profile["tenantIds"] = Json::array({tenant.toStdString()});
    profile["centreId"] = bootstrap.contains("centreId") ? bootstrap["centreId"] : Json();
    if (bootstrap.contains("parentDisplayName") && !bootstrap["parentDisplayName"].is_null())
        profile["displayName"] = bootstrap["parentDisplayName"];
    co_return profile;
}

QCoro::Task<std::optional<GatewayStudentSettingsSnapshot>>
GatewayClient::getStudentSettingsSnapshot(QString studentSlug) {
    const QString slug = studentSlug.trimmed();
    if (slug.isEmpty())
        co_return std::nullopt;
    try {
        const Json answer =
            co_await getJson(QStringLiteral("/app/student-settings/") + pathSegment(slug));
        const auto settings = answer.find("settings");
        // An answer without a settings object counts as a failure, the same as a refused status or
        // a timeout caught below.
        if (settings == answer.end() || !settings->is_object())
            co_return std::nullopt;
        GatewayStudentSettingsSnapshot snapshot;
        snapshot.settings = *settings;
        // A timestamp that is missing, fractional or unreadable leaves updatedAtMs at 0, and the
        // settings are still returned.
        if (const Json* at = json::find(answer, {"updatedAtMs", "settingsUpdatedAtMs"});
            at && (at->is_number_integer() || at->is_number_unsigned() || at->is_string()))
            snapshot.updatedAtMs = json::asInt(*at).value_or(0);
        co_return snapshot;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace tessaly::api
