#include "app/session/session_auth.h"

#include "app/api/session_links.h"
#include "app/auth/jwt_utils.h"
#include "app/auth/token_store.h"
#include "app/config/gateway_config.h"
#include "app/core/http/http_client.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/services/secure_store.h"
#include "app/services/shared_phone_vault.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_scope.h"

#ifndef TESSALY_BUILD_GATEWAY_ORIGIN
#define TESSALY_BUILD_GATEWAY_ORIGIN ""
#endif

namespace tessaly {
namespace {

std::unique_ptr<TessalySessionAuth>& currentGate() {
    static std::unique_ptr<TessalySessionAuth> gate;
    return gate;
}

bool countedChange() {
    return SessionScopeChanges::pendingCredentialChanges() > 0 ||
           SessionScopeChanges::protectedReturnPending();
}

} // namespace

QCoro::Task<void> ValidityGateLink::observe(int statusCode, QString token) {
    return TessalySessionAuth::instance().observe(statusCode, std::move(token));
}

QCoro::Task<void> ValidityGateLink::confirmRejection(QString token) {
    return TessalySessionAuth::instance().confirmRejection(std::move(token));
}

QCoro::Task<bool> ValidityGateLink::secondarySessionEndedRequiresLogin() {
    return TessalySessionAuth::instance().secondarySessionEndedRequiresLogin();
}

TokenStore::CredentialGate ValidityGateLink::credentialGate() {
    return {.rejects =
                [](const QString& token) {
                    return TessalySessionAuth::instance().rejectsCredential(token);
                },
            .stored =
                [](const QString& token) {
                    return TessalySessionAuth::instance().credentialStored(token);
                }};
}

QString buildGatewayOrigin() {
    return config::BackendUrls::current().gatewayBaseUrl;
}

QString buildGatewayApiBase() {
    return config::GatewayConfig::baseUrl();
}

TessalySessionAuth::TessalySessionAuth(Options options) : options_(std::move(options)) {
    if (!options_.tokenReader)
        options_.tokenReader = [] { return currentToken(); };
    if (!options_.sessionClearer)
        options_.sessionClearer = [] {
            return LocalSessionCleanup::clearAuthSession(
                {.clearIdentityTokens = true, .preserveSharedParent = false});
        };
    if (!options_.gatewayApiBase)
        options_.gatewayApiBase = [] { return buildGatewayApiBase(); };
}

TessalySessionAuth& TessalySessionAuth::instance() {
    if (!currentGate())
        currentGate() = std::make_unique<TessalySessionAuth>();
    return *currentGate();
}

void TessalySessionAuth::resetInstanceForTests(Options options) {
    currentGate() = std::make_unique<TessalySessionAuth>(std::move(options));
}

QCoro::Task<std::optional<QString>> TessalySessionAuth::currentToken() {
    TokenStore store;
    auto choice = store.gatewayBearer(GatewayBearerRule::InUse);
    co_return co_await std::move(choice);
}

QCoro::Task<std::optional<QString>> TessalySessionAuth::readCurrent() {
    co_return co_await options_.tokenReader();
}

bool TessalySessionAuth::rejectsCredential(const QString& token) const {
    return rejectedToken_ && *rejectedToken_ == token;
}

bool TessalySessionAuth::credentialStored(const QString& token) {
    if (rejectsCredential(token))
        return false;
    rejected_ = false;
    playerRejected_ = false;
    if (lastStoredToken_ != token) {
        lastStoredToken_ = token;
        ++generation_;
        validatedToken_.reset();
    }
    return true;
}

void TessalySessionAuth::requireStartupValidation() {
    validationRequired_ = true;
    validatedToken_.reset();
}

QCoro::Task<CachedSessionValidation> TessalySessionAuth::validateCachedSession() {
    const std::function<QCoro::Task<CachedSessionValidation>()> start = [this] {
        return validate();
    };
    co_return co_await inFlightValidation_.run(start);
}

QCoro::Task<CachedSessionValidation> TessalySessionAuth::validate() {
    if (SessionScopeChanges::protectedReturnPending())
        co_return CachedSessionValidation::offline;
    validationRequired_ = true;
    if (rejected_)
        co_return CachedSessionValidation::invalid;
    std::optional<QString> token;
    try {
        token = co_await readCurrent();
    } catch (...) {
        token.reset();
    }
    if (!token || token->isEmpty())
        co_return CachedSessionValidation::invalid;
    if (validatedToken_ == *token)
        co_return CachedSessionValidation::valid;
    const QString checked = *token;
    try {
        QString url = options_.gatewayApiBase();
        if (playerCredential(checked))
            url += QStringLiteral("/player/home");
        else
            url += QStringLiteral("/app/bootstrap");
        const int status = co_await serverStatus(url, checked);
        co_await observe(status, checked);
        const auto now = co_await readCurrent();
        if (!rejected_ && now == checked)
            co_return validatedToken_ == checked ? CachedSessionValidation::valid
                                                 : CachedSessionValidation::offline;
        co_return CachedSessionValidation::invalid;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[session-auth] session check failed: ") +
                 QString::fromUtf8(e.what()));
    } catch (...) {
        debugLog(QStringLiteral("[session-auth] session check failed: ") +
                 logErrorText(std::current_exception()));
    }
    co_return rejected_ ? CachedSessionValidation::invalid : CachedSessionValidation::offline;
}

namespace {
// Owns its client, so a check abandoned at the time limit can still finish safely.
QCoro::Task<int> fetchStatus(std::shared_ptr<http::HttpClient> client, http::HttpRequest request) {
    const http::HttpResponse response = co_await client->fetch(std::move(request));
    co_return response.statusCode;
}
} // namespace

QCoro::Task<int> TessalySessionAuth::serverStatus(QString url, QString token) {
    auto client = std::make_shared<http::HttpClient>(http::BaseOptions{});
    http::HttpRequest request = client->newRequest(QStringLiteral("GET"), url);
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.timeouts.connect = options_.validationTimeout;
    request.timeouts.send = options_.validationTimeout;
    request.timeouts.receive = options_.validationTimeout;
    // Every status is an answer here; only a missing answer is a failure.
    request.validateStatus = [](int) { return true; };
    QCoro::Task<int> check = fetchStatus(std::move(client), std::move(request));
    const QString label = QStringLiteral("gateway session check");
    const std::chrono::milliseconds limit = options_.validationTimeout;
    const int status = co_await async::withTimeout(std::move(check), limit, label);
    co_return status;
}

QCoro::Task<void> TessalySessionAuth::observe(int statusCode, QString token) {
    if (countedChange())
        co_return;
    const bool unauthorised = statusCode == 401;
    const bool success = statusCode >= 200 && statusCode <= 299;
    if (!unauthorised && !(success && validationRequired_))
        co_return;
    const int revision = SessionScopeChanges::revision();
    const int generation = generation_;
    std::optional<QString> now;
    try {
        now = co_await readCurrent();
    } catch (...) {
        co_return;
    }
    if (countedChange() || token.isEmpty() || now != token ||
        SessionScopeChanges::revision() != revision || generation_ != generation)
        co_return;

    if (success) {
        if (!rejected_ && !SessionScopeChanges::credentialChangeInProgress())
            validatedToken_ = token;
        co_return;
    }
    const auto running = inFlightRejection_;
    if (running) {
        co_await running->wait();
        co_return;
    }
    if (rejected_)
        co_return;
    rejected_ = true;
    playerRejected_ = playerCredential(token).has_value();
    rejectedToken_ = token;
    validatedToken_.reset();
    SessionScopeChanges::sessionChanged(false);
    auto gate = std::make_shared<async::Gate>();
    inFlightRejection_ = gate;
    std::exception_ptr failure;
    try {
        co_await options_.sessionClearer();
    } catch (...) {
        failure = std::current_exception();
    }
    Q_EMIT changed();
    gate->open();
    if (inFlightRejection_ == gate)
        inFlightRejection_.reset();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TessalySessionAuth::confirmRejection(QString token) {
    const int revision = SessionScopeChanges::revision();
    const int generation = generation_;
    if (rejected_ || SessionScopeChanges::pendingCredentialChanges() > 0)
        co_return;
    std::optional<QString> now;
    try {
        now = co_await readCurrent();
    } catch (...) {
        co_return;
    }
    if (token.isEmpty() || now != token || SessionScopeChanges::revision() != revision ||
        generation_ != generation || SessionScopeChanges::pendingCredentialChanges() > 0)
        co_return;
    validationRequired_ = true;
    validatedToken_.reset();
    co_await validateCachedSession();
}

QCoro::Task<bool> TessalySessionAuth::allowAuthoritativeWork(QString token) {
    if (rejected_ || SessionScopeChanges::credentialChangeInProgress())
        co_return false;
    if (!validationRequired_ || validatedToken_ == token)
        co_return true;
    const auto result = co_await validateCachedSession();
    co_return result == CachedSessionValidation::valid&& validatedToken_ == token &&
        !SessionScopeChanges::credentialChangeInProgress();
}

QCoro::Task<bool> TessalySessionAuth::secondarySessionEndedRequiresLogin() {
    if (rejected_ || SessionScopeChanges::credentialChangeInProgress())
        co_return false;
    const int revision = SessionScopeChanges::revision();
    const int generation = generation_;
    std::optional<QString> now;
    try {
        now = co_await readCurrent();
    } catch (...) {
        co_return false;
    }
    if (rejected_ || SessionScopeChanges::credentialChangeInProgress() ||
        SessionScopeChanges::revision() != revision || generation_ != generation)
        co_return false;
    co_return !now || now->isEmpty() || !isThreePartToken(*now);
}

std::optional<Json> playerCredential(const QString& token) {
    const auto claims = threePartClaims(token);
    if (!claims)
        return std::nullopt;
    auto isText = [&claims](const char* key, const char* expected) {
        const Json* v = json::find(*claims, {key});
        return v && v->is_string() && json::toQString(*v) == QLatin1String(expected);
    };
    const Json* uid = json::find(*claims, {"uid"});
    const auto playerId = claimText(*claims, "playerId");
    const Json* sessionId = json::find(*claims, {"sessionId"});
    const Json* tenantId = json::find(*claims, {"tenantId"});
    if (!isText("role", "player") || !isText("loginMode", "player-pairing") || !playerId || !uid ||
        !uid->is_string() || json::toQString(*uid) != QStringLiteral("player:") + *playerId ||
        !sessionId || !sessionId->is_string() || !tenantId || !tenantId->is_string())
        return std::nullopt;
    return claims;
}

QCoro::Task<bool> ChildSessionPolicy::isChildDevice() {
    try {
        const Preferences& p = Preferences::instance();
        if (p.getBool(shared_phone_keys::locked).value_or(false))
            co_return true;
        if (p.getBool(token_keys::reauthenticationRequired).value_or(false))
            co_return true;
        const QStringList keys{token_keys::mainToken, token_keys::nodeToken};
        for (const QString& key : keys) {
            const auto stored = co_await secureRead(defaultSecureStorage(), key);
            if (stored && playerCredential(*stored))
                co_return true;
        }
        co_return false;
    } catch (...) {
        co_return true;
    }
}

} // namespace tessaly
