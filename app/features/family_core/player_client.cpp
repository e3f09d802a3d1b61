/*
 * Talks to the player services for a child's device: it reads the home, starts a lesson and pairs
 * the device. The repositories fix a base path and reuse the family client's requests, while
 * pairing goes straight to an HTTP transport. Pairing runs in a strict order: check the input,
 * refuse a device that already holds a token, clean up locally, note the scope revision, redeem
 * the secret, and recheck before the token is saved. The claims of that token later give the key
 * under which a home is cached.
 */
#include "app/features/family_core/player_client.h"

#include "app/auth/token_store.h"
#include "app/config/gateway_config.h"
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/family_repository_internal.h"
#include "app/services/scope_changes.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace tessaly::family {

namespace {

using State = FamilyRepository::State;

FamilyRepositoryOptions familyOnBasePath(FamilyRepositoryOptions options, QString basePath) {
    options.basePath = std::move(basePath);
    return options;
}

FamilyCall playerPostOf(Json body) {
    FamilyCall call;
    call.body = std::move(body);
    return call;
}

QCoro::Task<Json> readPlayerHome(std::shared_ptr<State> s) {
    const QString path = QStringLiteral("/home");
    const QString label = FamilyRepository::stage(path, false);
    auto first = familyJsonRequest(s, path, {}, label);
    Json home = co_await std::move(first);
    // The first answer predates the new account, so the home has to be read again after the
    // create. The second answer is returned untested, so one call makes at most three requests and
    // cannot loop.
    if (needsHomeRewardsAccount(home)) {
        auto create =
            familyJsonRequest(s, QStringLiteral("/home-rewards-v1"), playerPostOf(Json::object()),
                              QStringLiteral("player.home_rewards"));
        co_await std::move(create);
        auto again = familyJsonRequest(s, path, {}, label);
        home = co_await std::move(again);
    }
    co_return home;
}

bool isTenPairingDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{10}$"));
    return digits.match(text).hasMatch();
}

// The one exchange of pairing, aborted after its time-out.
QCoro::Task<http::HttpResponse> sendPairing(std::shared_ptr<http::HttpTransport> transport,
                                            http::HttpRequest request,
                                            std::chrono::milliseconds limit) {
    // The owner lives in the coroutine frame and deletes the cancel object when the exchange ends.
    // That also drops the pending timer, whose context is the cancel object, so a late time-out
    // fires on nothing. If the limit passes first, the timer deletes the cancel object and the
    // request tied to it is aborted.
    auto owner = std::make_unique<QObject>();
    QPointer<QObject> cancel = new QObject(owner.get());
    request.cancelOn = cancel;
    QTimer::singleShot(limit, cancel.data(), [cancel] {
        if (cancel)
            cancel->deleteLater();
    });
    auto sent = transport->send(std::move(request));
    http::HttpResponse response = co_await std::move(sent);
    co_return response;
}

// Steps after the clean-up; any failure that is no FamilyRequestException is the offline text.
QCoro::Task<void> redeemPairing(std::shared_ptr<http::HttpTransport> transport, QString url,
                                QString secret, QString deviceName, int revision) {
    http::HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = url;
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    Json body = Json::object();
    body["secret"] = json::str(secret);
    body["deviceName"] = json::str(deviceName);
    body["deviceId"] = json::str(QUuid::createUuid().toString(QUuid::WithoutBraces));
    request.body = std::move(body);
    request.responseType = http::ResponseType::Bytes;
    // Accepts any status, so that a refusal comes back as a response and the check below can
    // choose its text: 429 gives the too-many text, while 403 or even 201 gives the unavailable
    // one.
    request.validateStatus = [](int) { return true; };
    auto sent = sendPairing(transport, std::move(request), std::chrono::seconds(15));
    const http::HttpResponse response = co_await std::move(sent);
    if (response.statusCode != 200) {
        debugLog(QStringLiteral("[family] POST /player/pair failed: status ") +
                 QString::number(response.statusCode));
        throw FamilyRequestException(response.statusCode == 429 ? client_text::kPairTooMany
                                                                : client_text::kPairUnavailable,
                                     response.statusCode);
    }
    const auto decoded = json::parse(response.raw);
    if (!decoded || !decoded->is_object() || !json::member(*decoded, "token").is_string())
        throw FamilyFormatError(QStringLiteral("pairing answer without a token"));
    const QString token = json::toQString(json::member(*decoded, "token"));
    // A sign-in could have happened while the exchange was waiting. The token is saved only if it
    // reads as a player credential, the scope revision has not moved since the clean-up and no
    // other token has appeared; otherwise it could overwrite another session.
    auto readCurrent = TessalySessionAuth::currentToken();
    const std::optional<QString> current = co_await std::move(readCurrent);
    if (!playerCredential(token) || SessionScopeChanges::revision() != revision ||
        (current && !current->isEmpty()))
        throw FamilyRequestException(client_text::kPairSessionChanged);
    TokenStore tokens;
    auto save = tokens.saveToken(token);
    co_await std::move(save);
    TessalySessionAuth::instance().requireStartupValidation();
}

QCoro::Task<void> pairDevice(QString code, QString deviceName, PairPlayerOptions options) {
    const std::optional<QString> secret = pairingSecret(code);
    const QString name = deviceName.trimmed();
    // The length is counted in code points, not UTF-16 units: a name of 31 emoji outside the basic
    // plane has 62 units but counts as 31 and passes. The secret must be tested here because it is
    // dereferenced further down.
    if (!secret || name.isEmpty() || name.toUcs4().size() > 60)
        throw FamilyRequestException(client_text::kPairInput);
    // Tested before the clean-up, so that a pairing refused here leaves the signed-in session
    // alone.
    auto readCurrent = TessalySessionAuth::currentToken();
    const std::optional<QString> current = co_await std::move(readCurrent);
    if (current && !current->isEmpty())
        throw FamilyRequestException(client_text::kPairSignedIn);

    if (options.clearLocal) {
        auto clear = options.clearLocal();
        co_await std::move(clear);
    } else {
        auto clear = LocalSessionCleanup::clearAuthSession();
        co_await std::move(clear);
    }
    // Read after the clean-up, so a revision step made by the clean-up itself does not count as a
    // session change in redeemPairing.
    const int revision = SessionScopeChanges::revision();
    // A client of the caller's stays theirs; one made here ends with this call.
    auto transport = options.client ? options.client : std::make_shared<http::HttpTransport>();
    const QString base =
        options.gatewayBaseUrl ? options.gatewayBaseUrl() : config::GatewayConfig::baseUrl();
    std::exception_ptr failure;
    try {
        auto redeemed = redeemPairing(transport, base + QStringLiteral("/player/pair"), *secret,
                                      name, revision);
        co_await std::move(redeemed);
    } catch (const FamilyRequestException&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLog(QStringLiteral("[family] POST /player/pair failed: ") + logErrorText(failure));
        throw FamilyRequestException(client_text::kPairOffline);
    }
}

} // namespace

PlayerRepository::PlayerRepository(FamilyRepositoryOptions options)
    : FamilyRepository(familyOnBasePath(std::move(options), QStringLiteral("/player"))) {}

QCoro::Task<Json> PlayerRepository::home() {
    // The coroutine takes its own share of the state, so a read under way does not depend on this
    // repository object staying alive.
    return readPlayerHome(state_);
}

QCoro::Task<Json> PlayerRepository::startLesson(QString assignmentId) {
    Json body = Json::object();
    body["assignmentId"] = json::str(assignmentId);
    return request(QStringLiteral("/lesson/start"), std::nullopt, std::move(body));
}

ChildRewardsRepository::ChildRewardsRepository(bool homePlayer, FamilyRepositoryOptions options)
    : FamilyRepository(familyOnBasePath(std::move(options),
                                        homePlayer ? QStringLiteral("/app/arcade/home-players-v1")
                                                   : QStringLiteral("/app/arcade/students"))) {}

namespace {
QCoro::Task<std::optional<QString>> readPlayerCacheKey() {
    auto read = TessalySessionAuth::currentToken();
    const std::optional<QString> token = co_await std::move(read);
    if (!token)
        co_return std::nullopt;
    const std::optional<Json> claims = playerCredential(*token);
    if (!claims)
        co_return std::nullopt;
    const Json& tenant = json::member(*claims, "tenantId");
    const Json& player = json::member(*claims, "playerId");
    if (!tenant.is_string() || !player.is_string())
        co_return std::nullopt;
    // With tenant "t1" and player "p2" the key is "player_home:t1:p2", which keeps the homes of
    // different children on one device apart.
    co_return QStringLiteral("player_home:") + json::toQString(tenant) + u':' +
        json::toQString(player);
}
} // namespace

QCoro::Task<std::optional<QString>> playerCacheKey() {
    return readPlayerCacheKey();
}

std::optional<Json> cachedPlayerHome(const QString& key, const Preferences& preferences) {
    // A store that throws, text that does not parse and JSON that is no object all give none, so
    // the caller can go on as if nothing were cached.
    try {
        const std::optional<QString> text = preferences.getString(key);
        if (!text)
            return std::nullopt;
        auto decoded = json::parse(text->toUtf8());
        if (!decoded || !decoded->is_object())
            return std::nullopt;
        return decoded;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Json> cachedPlayerHome(const QString& key) {
    try {
        // The overload catches its own failures; the handler here is for Preferences::instance()
        // throwing.
        return cachedPlayerHome(key, Preferences::instance());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> pairingSecret(const QString& input) {
    // Trimming takes off the ends only, so "12345 67890" is refused. It also matters for the
    // patterns, since $ would accept a final newline.
    const QString text = input.trimmed();
    if (isTenPairingDigits(text))
        return text;
    static const QRegularExpression qr(QStringLiteral("^tessaly-player:v1:([a-f0-9]{64})$"));
    const auto match = qr.match(text);
    if (match.hasMatch())
        return match.captured(1);
    return std::nullopt;
}

QCoro::Task<void> pairPlayer(QString code, QString deviceName, PairPlayerOptions options) {
    return pairDevice(std::move(code), std::move(deviceName), std::move(options));
}

} // namespace tessaly::family
