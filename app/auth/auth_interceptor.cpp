/*
 * Outgoing requests pass through onRequest, which adds the bearer, and failures through onError,
 * which answers a first 401 with new tokens and one repeat. Both rely on refreshTokens, which
 * joins the refresh held in inFlight_, returns a pair that is already newer, or begins a refresh
 * through startRefresh. Waiters hold the Flight by shared pointer, so its tokens or error stay
 * readable after inFlight_ has been cleared. Requests flagged skipToken bypass all of this.
 */
#include "app/auth/auth_interceptor.h"

namespace tessaly {
namespace {

QString bearer(const AuthTokens& tokens) {
    return QStringLiteral("Bearer ") + tokens.accessToken;
}

} // namespace

AuthInterceptor::AuthInterceptor(http::HttpClient& client, TokenStorage storage,
                                 TokenRefreshApi& refreshApi, AuthController& controller,
                                 AuthConfig config, Clock clock)
    : client_(client.handle()), storage_(std::move(storage)), refreshApi_(refreshApi),
      controller_(controller), config_(std::move(config)),
      clock_(clock ? std::move(clock) : systemClock()) {}

// Storage is the last resort, for when the controller holds no pair in memory.
QCoro::Task<std::optional<AuthTokens>>
AuthInterceptor::currentTokens(std::optional<AuthTokens> given) {
    if (given)
        co_return given;
    if (controller_.tokens())
        co_return controller_.tokens();
    co_return co_await storage_.readTokens();
}

// setTokens validates before it stores, so a refreshed token with wrong claims throws here and
// becomes the error of the whole flight.
QCoro::Task<AuthTokens> AuthInterceptor::runRefresh(QString refreshToken) {
    AuthTokens fresh = co_await refreshApi_.refresh(refreshToken);
    co_await controller_.setTokens(fresh);
    co_return fresh;
}

QCoro::Task<std::optional<AuthTokens>>
AuthInterceptor::refreshTokens(std::optional<QString> staleAccess) {
    std::shared_ptr<Flight> flight = inFlight_;
    if (!flight) {
        const std::optional<AuthTokens> current = co_await currentTokens(std::nullopt);
        if (!current)
            co_return std::nullopt;
        // With a rotating refresh token, only the newest one is accepted: never refresh again
        // for a request whose token another refresh has already replaced.
        if (staleAccess && current->accessToken != *staleAccess)
            co_return current;
        flight = inFlight_; // the read may have waited while another request started one
        if (!flight)
            co_return co_await startRefresh(current->refreshToken);
    }
    co_await flight->done.wait();
    if (flight->error)
        std::rethrow_exception(flight->error);
    // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the shared result.
    std::optional<AuthTokens> result = flight->tokens;
    co_return result;
}

QCoro::Task<std::optional<AuthTokens>> AuthInterceptor::startRefresh(QString refreshToken) {
    // Nothing suspends between this test and the assignment to inFlight_, so callers on one thread
    // cannot both begin a refresh.
    std::shared_ptr<Flight> flight = inFlight_;
    if (!flight) {
        flight = std::make_shared<Flight>();
        inFlight_ = flight;
        try {
            flight->tokens = co_await runRefresh(refreshToken);
        } catch (...) {
            flight->error = std::current_exception();
        }
        // The outcome is stored before the gate opens, because waiters read it as soon as they
        // resume.
        flight->done.open();
        if (inFlight_ == flight)
            inFlight_.reset();
    } else {
        co_await flight->done.wait();
    }
    if (flight->error)
        std::rethrow_exception(flight->error);
    // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the shared result.
    std::optional<AuthTokens> result = flight->tokens;
    co_return result;
}

QCoro::Task<http::RequestStep> AuthInterceptor::onRequest(http::HttpRequest request) {
    if (request.flag(auth_flags::skipToken))
        co_return http::RequestStep::next(std::move(request));
    // C++ forbids co_await inside a catch handler, so the failure is only noted there and the
    // sign-out runs afterwards.
    bool failed = false;
    try {
        std::optional<AuthTokens> tokens = co_await currentTokens(std::nullopt);
        if (!tokens)
            co_return http::RequestStep::next(std::move(request));
        // With the default skew of 90 seconds, a token expiring at 12:00:00 is renewed for
        // requests made after 11:58:30.
        if (tokens->willExpireSoon(config_.clockSkew(), clock_())) {
            const std::optional<AuthTokens> fresh = co_await refreshTokens(tokens->accessToken);
            if (fresh)
                tokens = fresh;
        }
        // The bearer goes on a copy, so the original request is still whole for the last return if
        // something here throws.
        http::HttpRequest withBearer = request;
        withBearer.headers.set(QStringLiteral("Authorization"), bearer(*tokens));
        co_return http::RequestStep::next(std::move(withBearer));
    } catch (...) {
        failed = true;
    }
    if (failed)
        co_await controller_.signOut();
    co_return http::RequestStep::next(std::move(request));
}

QCoro::Task<http::ErrorStep> AuthInterceptor::onError(http::HttpError error) {
    const http::HttpRequest& failed = error.request();
    if (error.statusCode() != 401 || failed.flag(auth_flags::skipToken) ||
        failed.flag(auth_flags::retried))
        co_return http::ErrorStep::next(std::move(error));
    try {
        // The token that was really sent decides whether it is stale. Without a bearer header it
        // stays empty, and the comparison in refreshTokens is skipped.
        std::optional<QString> sent;
        if (const auto header = error.sentCredential(QStringLiteral("Authorization"));
            header && header->startsWith(QStringLiteral("Bearer ")))
            sent = header->mid(7);
        const std::optional<AuthTokens> fresh = co_await refreshTokens(sent);
        if (fresh) {
            http::HttpRequest retry = error.sentRequest();
            retry.headers.set(QStringLiteral("Authorization"), bearer(*fresh));
            // The flag makes the test at the top pass a second 401 through, which limits the
            // repeats to one.
            retry.extra.insert(auth_flags::retried, true);
            retry.validateStatus = nullptr;
            http::HttpResponse response = co_await client_.fetch(std::move(retry));
            co_return http::ErrorStep::resolve(std::move(response));
        }
    } catch (...) {
        // The first 401 is what the caller sees; the refresh or the repeat failing adds nothing.
    }
    // Reached when no tokens were found as well as when the refresh or the repeat threw.
    co_await controller_.signOut();
    co_return http::ErrorStep::next(std::move(error));
}

} // namespace tessaly
