/*
 * Talks to the identity service and turns its loosely shaped JSON into typed answers. IdentityApi
 * settles the base address once, then each instance call fills RequestOptions, goes through
 * IdentityApiClient::request and judges the status itself; request() deals with the stored token,
 * the time limit and an expired session. Both classes reach the same stored identity token through
 * IdentityAuthStore, so resolveFirebaseSession must have saved one, or another sign-in must have,
 * before a call that keeps requireAuth true. healthCheck stands apart and uses the bare transport,
 * without token or gate.
 */
#include "app/api/identity_api.h"

#include "app/api/error_bodies.h"
#include "app/api/identity_config.h"
#include "app/api/session_reporting.h"
#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/http/http_transport.h"
#include "app/core/json_text.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace tessaly::api {
namespace {

using json::firstText;
using json::textOf;

const Json* present(const Json& map, json::Keys keys) {
    return json::find(map, keys);
}

QString firstTrimmed(const Json& map, json::Keys keys) {
    return firstText(map, keys).trimmed();
}

// A complete first and last name beats a ready display name: "Ana" and "Diaz" give "Ana Diaz" even
// when displayName is "AD". With only first_name "Ana", the pair fails and the second search works
// through its single fields, with email as the last resort.
std::optional<QString> meDisplayName(const Json& map) {
    const QString first = firstTrimmed(map, {"first_name", "firstName", "given_name", "givenName"});
    const QString last =
        firstTrimmed(map, {"surname", "last_name", "lastName", "family_name", "familyName"});
    if (!first.isEmpty() && !last.isEmpty())
        return first + u' ' + last;
    const QString name =
        firstTrimmed(map, {"displayName", "display_name", "fullName", "full_name", "guardianName",
                           "guardian_name", "parentName", "parent_name", "name", "username",
                           "nickname", "first_name", "email"});
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Accepts a count written as an integer, a fraction or text. 12 and "12" give 12, and 12.9 is cut
// to 12; "12.5", true and a null pointer give none, so an unreadable count stays distinct from 0.
std::optional<qint64> looseInt(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return json::asWhole<qint64>(*value);
    if (value->is_number()) {
        // A count beyond the integers is none the service meant.
        const double d = value->get<double>();
        // Converting a double outside the range of qint64 is undefined behaviour, so the limit
        // sits just below 2^63, about 9.22e18. NaN needs the separate test because it compares
        // false with every limit.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    if (value->is_string()) {
        bool ok = false;
        const qint64 n = json::toQString(*value).toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> optionalText(const Json& map, const char* key) {
    const Json* v = present(map, {key});
    return v ? std::optional<QString>(textOf(*v)) : std::nullopt;
}

// The callers put their own "Bearer " in front, so a stored prefix would otherwise appear twice.
// Trimming comes first because the pattern matches only at the very start: " bearer abc " becomes
// "abc", while "bearerabc" has no space after the word and stays as it is.
QString stripBearer(QString token) {
    token = token.trimmed();
    static const QRegularExpression prefix(QStringLiteral("^bearer "),
                                           QRegularExpression::CaseInsensitiveOption);
    token.remove(prefix);
    return token.trimmed();
}

bool is2xx(int status) {
    return status >= 200 && status <= 299;
}

} // namespace

PlayerSummary PlayerSummary::fromJson(const Json& map) {
    PlayerSummary p;
    // The map must be a JSON object, since value() throws on any other kind; MeResponse::fromJson
    // filters the player entries before calling this.
    p.id = textOf(map.value("id", Json()));
    p.firstName = optionalText(map, "first_name");
    p.handle = optionalText(map, "handle");
    if (const Json* profile = present(map, {"profile"}); profile && profile->is_object())
        p.profile = *profile;
    p.xp = looseInt(present(map, {"xp"}));
    p.gamesPlayed = looseInt(present(map, {"games_played"}));
    p.bestScore = looseInt(present(map, {"best_score"}));
    return p;
}

MeResponse MeResponse::fromJson(const Json& map) {
    MeResponse me;
    // Anything but an object is read as an empty one, so the fields keep their defaults. The copy
    // is const, and operator[] on a const object must not be given a missing key, which is why
    // contains() comes before each lookup.
    const Json body = map.is_object() ? map : Json::object();
    // Only a real JSON true counts; the text "true" or the number 1 leaves this false.
    me.hasGuardian = body.contains("hasGuardian") && body["hasGuardian"].is_boolean() &&
                     body["hasGuardian"].get<bool>();
    if (const Json* u = present(body, {"username"})) {
        const QString name = textOf(*u).trimmed();
        if (!name.isEmpty())
            me.username = name;
    }
    if (body.contains("roles") && body["roles"].is_array())
        for (const Json& role : body["roles"])
            me.roles << textOf(role);
    const bool flag = body.contains("isAffiliated") && body["isAffiliated"].is_boolean() &&
                      body["isAffiliated"].get<bool>();
    bool affiliated = flag;
    // A false flag does not settle the matter: isAffiliated false with activeCentreId "c7" still
    // gives true, and failing that, one matching role is enough.
    if (!affiliated) {
        const Json* centre = present(body, {"activeCentreId", "active_centre_id", "centreId"});
        affiliated = centre && !textOf(*centre).trimmed().isEmpty();
    }
    if (!affiliated) {
        for (const QString& role : me.roles) {
            // Normalised for the comparison only, so " Affiliated " matches while me.roles keeps
            // the text as received.
            const QString r = role.trimmed().toLower();
            if (r == u"affiliated" || r == u"affiliated_parent" || r == u"affiliatedparent")
                affiliated = true;
        }
    }
    me.isAffiliated = affiliated;
    me.displayName = meDisplayName(body);
    // The nested user object is consulted only when the top level yields no name at all.
    if (!me.displayName && body.contains("user") && body["user"].is_object())
        me.displayName = meDisplayName(body["user"]);
    if (body.contains("players") && body["players"].is_array())
        for (const Json& player : body["players"])
            if (player.is_object())
                me.players << PlayerSummary::fromJson(player);
    return me;
}

UsernameCheckResponse UsernameCheckResponse::fromJson(const Json& map) {
    UsernameCheckResponse r;
    r.available = map.is_object() && map.contains("available") && map["available"].is_boolean() &&
                  map["available"].get<bool>();
    if (map.is_object() && map.contains("suggestions") && map["suggestions"].is_array())
        for (const Json& s : map["suggestions"])
            r.suggestions << textOf(s);
    return r;
}

IdentityAuthStore::IdentityAuthStore(std::shared_ptr<TokenStore> tokens)
    : tokens_(std::move(tokens)) {
    // Refused here so that the methods below can use tokens_ without a null check.
    if (!tokens_)
        throw std::invalid_argument("IdentityAuthStore needs a token store");
}

QString IdentityAuthStore::tokenKey() const {
    return token_keys::identityParentToken;
}

QCoro::Task<void> IdentityAuthStore::saveToken(QString token) {
    return tokens_->saveIdentityParentToken(std::move(token));
}

QCoro::Task<std::optional<QString>> IdentityAuthStore::readToken() {
    return tokens_->readIdentityParentToken();
}

QCoro::Task<void> IdentityAuthStore::clearToken() {
    return tokens_->clearIdentityParentToken();
}

// The slash is added first, so "me" and "/me" both give "/v1/me". The health names are matched
// whole, while a query stays attached to its path: "/usernames/check?u=ana" becomes
// "/v1/usernames/check?u=ana".
QString resolveIdentityUrlPath(const QString& path) {
    QString p = path.startsWith(u'/') ? path : u'/' + path;
    if (p == u"/health")
        return QStringLiteral("/healthz");
    if (p == u"/healthz" || p.startsWith(QStringLiteral("/v1/")))
        return p;
    return QStringLiteral("/v1") + p;
}

http::Headers buildIdentityHeaders(const std::optional<QString>& token) {
    http::Headers h;
    h.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    h.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    const QString value = token.value_or(QString()).trimmed();
    if (!value.isEmpty())
        h.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + stripBearer(value));
    return h;
}

IdentityApiClient::IdentityApiClient(IdentityClientOptions options, QString baseUrl)
    : options_(std::move(options)), baseUrl_(std::move(baseUrl)) {
    if (!options_.tokens || !options_.gate)
        throw std::invalid_argument("IdentityApiClient needs a token store and the validity gate");
    auth_ = std::make_shared<IdentityAuthStore>(options_.tokens);
    BackendConfig reporting = options_.config;
    // The authenticated client gets a config that names the address really in use, which can be
    // the host store's override instead of the default in options_.config.
    reporting.identityBaseUrl = baseUrl_;
    http_ =
        std::make_shared<TessalyAuthenticatedClient>(options_.transport, options_.gate, reporting);
}

QUrl IdentityApiClient::urlFor(const QString& path) const {
    const QString resolved = resolveIdentityUrlPath(path);
    QString base = baseUrl_.trimmed();
    if (base.endsWith(u'/'))
        base.chop(1);
    // Keeps the version from appearing twice: base "<host>/v1/" with path "/me" loses its slash,
    // then its "/v1", and joins "/v1/me" to give "<host>/v1/me".
    if (base.endsWith(QStringLiteral("/v1")) && resolved.startsWith(QStringLiteral("/v1/")))
        base.chop(3);
    return QUrl(base + resolved);
}

QCoro::Task<http::HttpResponse> IdentityApiClient::request(QString method, QString path,
                                                           RequestOptions options) {
    const QUrl url = urlFor(path);
    http::Headers headers;
    headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    for (const auto& [name, value] : options.headers.entries())
        headers.set(name, value);

    QString sent;
    if (options.requireAuth) {
        const QString stored = (co_await auth_->readToken()).value_or(QString());
        if (stored.trimmed().isEmpty())
            throw TessalyException(QStringLiteral("IDENTITY_NOT_LOGGED_IN"));
        // Kept exactly as read, prefix and spaces included, because the 401 step compares it with
        // another raw read. A stripped copy would not match a stored "Bearer abc", and the token
        // would stay.
        sent = stored;
        headers.set(QStringLiteral("Authorization"),
                    QStringLiteral("Bearer ") + stripBearer(stored));
    }

    const QString verb = method.toUpper();
    // A body given with GET is dropped. POST and PUT may also go out without one, since the body
    // is written only when it is present.
    const bool withBody = verb == u"POST" || verb == u"PUT" || (verb == u"DELETE" && options.body);
    if (verb != u"GET" && verb != u"POST" && verb != u"PUT" && verb != u"DELETE")
        throw TessalyException(QStringLiteral("Unsupported method: ") + method);

    http::HttpRequest r;
    r.method = verb;
    r.path = url.toString(QUrl::FullyEncoded);
    r.headers = headers;
    if (withBody && options.body)
        r.body = json::dump(*options.body);
    r.responseType = http::ResponseType::Text;
    r.timeouts = {options_.timeout, options_.timeout, options_.timeout};

    auto client = http_;
    QCoro::Task<http::HttpResponse> exchange = client->send(std::move(r));
    http::HttpResponse response;
    try {
        // Two clocks run with the same limit: this one over the whole exchange and the transport's
        // own per phase. Whichever fires first, the caller sees the same
        // IdentityRequestTimeoutException, with the limit in whole seconds, so 1500 ms is reported
        // as 1.
        response = co_await async::withTimeout(std::move(exchange), options_.timeout, path);
    } catch (const StepTimeoutException&) {
        throw IdentityRequestTimeoutException(
            path, int(std::chrono::duration_cast<std::chrono::seconds>(options_.timeout).count()));
    } catch (const http::HttpError& e) {
        if (e.kind() == http::FailureKind::ConnectionTimeout ||
            e.kind() == http::FailureKind::ReceiveTimeout ||
            e.kind() == http::FailureKind::SendTimeout)
            throw IdentityRequestTimeoutException(
                path,
                int(std::chrono::duration_cast<std::chrono::seconds>(options_.timeout).count()));
        // Failures other than the three timeouts reach the caller unchanged.
        throw;
    }

    // A call with requireAuth false gets its 401 back as an ordinary response and leaves the
    // stored identity token alone, since that token was not the one sent.
    if (options.requireAuth && response.statusCode == 401) {
        // A newer sign-in's token is never cleared by a stale answer.
        const auto again = co_await auth_->readToken();
        if (again && *again == sent)
            co_await auth_->clearToken();
        throw IdentitySessionExpiredException(options_.mode);
    }
    co_return response;
}

IdentityApi::IdentityApi(IdentityClientOptions options) : options_(std::move(options)) {
    // Checked first because the host is used right below. A missing token store or gate is refused
    // later, by the constructors of IdentityAuthStore and IdentityApiClient.
    if (!options_.host)
        throw MissingLinksError(QStringLiteral("IdentityApi needs the identity host store"));
    // The override is read synchronously, so even the run's first client sees it.
    options_.host->ensureLoaded();
    auth_ = std::make_shared<IdentityAuthStore>(options_.tokens);
    // Read once, after ensureLoaded, and then fixed: a later change of the override reaches only
    // an IdentityApi built after it.
    const QString base = identityBaseUrl(options_.config.identityBaseUrl, *options_.host);
    client_ = std::make_unique<IdentityApiClient>(options_, base);
}

Json IdentityApi::decodeMap(const QByteArray& body) {
    const auto parsed = json::parse(body);
    // throwIdentityFormatError has to throw, because parsed is dereferenced right after. An array
    // is an error here, whereas GatewayClient::decodeMap turns it into an empty object.
    if (!parsed)
        throwIdentityFormatError();
    if (!parsed->is_object())
        throw TessalyException(QStringLiteral("Invalid response"));
    return *parsed;
}

QCoro::Task<Json> IdentityApi::resolveFirebaseSession(QString deviceId, QString displayName,
                                                      QString firebaseIdToken) {
    Json body{{"accountType", "parent"}};
    // Blank values are left out of the body instead of being sent as empty text.
    if (!deviceId.trimmed().isEmpty())
        body["deviceId"] = json::toStd(deviceId.trimmed());
    if (!displayName.trimmed().isEmpty())
        body["displayName"] = json::toStd(displayName.trimmed());
    IdentityApiClient::RequestOptions o;
    o.body = body;
    // The Firebase token travels as a plain header with requireAuth off, so no stored identity
    // token is needed and a 401 surfaces as IdentityApiException below, not as an expired session.
    o.headers = buildIdentityHeaders(firebaseIdToken);
    o.requireAuth = false;
    const http::HttpResponse response =
        co_await client_->request(QStringLiteral("POST"), QStringLiteral("/v1/app/session"), o);
    if (!is2xx(response.statusCode))
        throw IdentityApiException(response.statusCode,
                                   QStringLiteral("Firebase session resolve failed: %1 (%2)")
                                       .arg(response.statusCode)
                                       .arg(identityErrorMessage(response.raw)));
    Json map = decodeMap(response.raw);
    const Json* jwt = present(map, {"tessalyJwt"});
    if (!jwt)
        jwt = present(map, {"token"});
    const QString token = jwt ? textOf(*jwt).trimmed() : QString();
    // Tested before either save, so an answer without a token leaves the stored session as it was.
    if (token.isEmpty())
        throw TessalyException(QStringLiteral("Firebase session resolve response missing token"));
    co_await options_.tokens->saveFirebaseSession(token);
    // This is the copy that request() reads for calls with requireAuth on; the save before it
    // records the Firebase session separately.
    co_await auth_->saveToken(token);
    co_return map;
}

QCoro::Task<MeResponse> IdentityApi::me() {
    const QString gateway = (co_await options_.tokens->readToken()).value_or(QString()).trimmed();
    IdentityApiClient::RequestOptions o;
    // The gateway token is preferred and sent as a plain header, so its refusal does not clear the
    // identity token. Without one, requireAuth stays on: a missing identity token then throws
    // IDENTITY_NOT_LOGGED_IN, and a 401 throws IdentitySessionExpiredException.
    if (!gateway.isEmpty()) {
        o.headers = buildIdentityHeaders(gateway);
        o.requireAuth = false;
    }
    const http::HttpResponse response =
        co_await client_->request(QStringLiteral("GET"), QStringLiteral("/me"), o);
    if (is2xx(response.statusCode)) {
        const MeResponse me = MeResponse::fromJson(decodeMap(response.raw));
        co_return me;
    }
    const QString text = QStringLiteral("Identity /me failed: %1").arg(response.statusCode);
    // 401 and 403 carry their status, so a caller can tell a refused account from a failing
    // service; a 500 arrives as a plain TessalyException.
    if (response.statusCode == 401 || response.statusCode == 403)
        throw IdentityApiException(response.statusCode, text);
    throw TessalyException(text);
}

QCoro::Task<void> IdentityApi::setUsername(QString username) {
    IdentityApiClient::RequestOptions o;
    o.body = Json{{"username", json::toStd(username)}};
    const http::HttpResponse response =
        co_await client_->request(QStringLiteral("POST"), QStringLiteral("/me/username"), o);
    // Only 200 is success here, not the whole 200-299 range; a 204 goes to the refusal handling
    // too.
    if (response.statusCode == 200)
        co_return;
    throwUsernameRefusal(response.statusCode, response.raw);
}

QCoro::Task<UsernameCheckResponse> IdentityApi::checkUsername(QString name) {
    IdentityApiClient::RequestOptions o;
    o.requireAuth = false;
    // Encoding keeps the name one value: "a&b" is sent as "a%26b". The encoded form is pure ASCII,
    // so fromLatin1 loses nothing.
    const QString path =
        QStringLiteral("/usernames/check?u=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    const http::HttpResponse response = co_await client_->request(QStringLiteral("GET"), path, o);
    if (!is2xx(response.statusCode))
        throw TessalyException(
            QStringLiteral("Username check failed: %1").arg(response.statusCode));
    const UsernameCheckResponse answer = UsernameCheckResponse::fromJson(decodeMap(response.raw));
    co_return answer;
}

QCoro::Task<void> IdentityApi::attachGuardianMapping(QString guardianSlug) {
    IdentityApiClient::RequestOptions o;
    o.body = Json{{"guardianSlug", json::toStd(guardianSlug)}};
    const http::HttpResponse response = co_await client_->request(
        QStringLiteral("POST"), QStringLiteral("/mappings/guardian/attach"), o);
    // A 401 never gets this far, because request() has already thrown for it; other refusals, such
    // as 403, end here.
    if (!is2xx(response.statusCode))
        throw TessalyException(
            QStringLiteral("Attach guardian mapping failed: %1").arg(response.statusCode));
}

QCoro::Task<bool> IdentityApi::healthCheck(IdentityClientOptions options) {
    try {
        // Without the run's host store the check asks the default address.
        const QString& base = options.config.identityBaseUrl;
        const QString origin =
            identityOrigin(options.host ? identityBaseUrl(base, *options.host) : base);
        auto transport =
            options.transport ? options.transport : std::make_shared<http::HttpTransport>();
        http::HttpRequest r;
        r.method = QStringLiteral("GET");
        r.path = origin + QStringLiteral("/healthz");
        r.responseType = http::ResponseType::Text;
        r.timeouts = {options.healthTimeout, options.healthTimeout, options.healthTimeout};
        // Sent on the transport directly, so no token is read and the validity gate does not see
        // the answer.
        QCoro::Task<http::HttpResponse> send = transport->send(std::move(r));
        const http::HttpResponse response = co_await async::withTimeout(
            std::move(send), options.healthTimeout, QStringLiteral("identity health"));
        const bool healthy = is2xx(response.statusCode);
        co_return healthy;
    } catch (...) {
        co_return false;
    }
}

} // namespace tessaly::api
