#include "app/session/tessaly_logout.h"

#include "app/auth/jwt_utils.h"
#include "app/core/async.h"
#include "app/core/http/http_client.h"
#include "app/core/log.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

namespace tessaly {
namespace {

QCoro::Task<void> post(std::shared_ptr<http::HttpClient> client, http::HttpRequest request) {
    co_await client->fetch(std::move(request));
}

} // namespace

TessalyLogout::TessalyLogout() : TessalyLogout(Options{}) {}

TessalyLogout::TessalyLogout(Options options) : options_(std::move(options)) {
    if (options_.endpoint.isEmpty())
        options_.endpoint = buildGatewayApiBase() + QStringLiteral("/auth/logout");
    if (!options_.tokenReader)
        options_.tokenReader = [] { return TessalySessionAuth::currentToken(); };
}

// Takes copies: after the time limit the call may outlive the log-out that started it.
QCoro::Task<void> TessalyLogout::signOutOnServer(Options options) {
    const auto token = co_await options.tokenReader();
    if (!token || !isThreePartToken(*token))
        co_return;
    auto client = std::make_shared<http::HttpClient>(http::BaseOptions{});
    http::HttpRequest request = client->newRequest(QStringLiteral("POST"), options.endpoint);
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    request.timeouts = {options.timeout, options.timeout, options.timeout};
    QCoro::Task<void> call = post(std::move(client), std::move(request));
    co_await std::move(call);
}

QCoro::Task<void> TessalyLogout::run(std::function<QCoro::Task<void>()> cleanup) {
    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    try {
        QCoro::Task<void> server = signOutOnServer(options_);
        co_await async::withTimeout(std::move(server), options_.timeout,
                                    QStringLiteral("server logout"));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[logout] server logout skipped: ") + QString::fromUtf8(e.what()));
    }
    try {
        co_await cleanup();
    } catch (...) {
        SessionScopeChanges::endCredentialChange({.signedOut = true});
        throw;
    }
    SessionScopeChanges::endCredentialChange({.signedOut = true});
}

} // namespace tessaly
