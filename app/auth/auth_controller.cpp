/*
 * Keeps the token pair in memory and in storage, and emits changed() once both have been dealt
 * with. setTokens checks the claims first, while a pair restored from storage is tested for expiry
 * only.
 */
#include "app/auth/auth_controller.h"

namespace tessaly {

AuthController::AuthController(AuthConfig config, TokenStorage storage, Clock clock)
    : storage_(std::move(storage)), validator_(std::move(config), clock),
      clock_(clock ? std::move(clock) : systemClock()) {}

AuthController::~AuthController() = default;

bool AuthController::isAuthenticated() const {
    return tokens_ && !tokens_->isExpired(clock_());
}

QCoro::Task<void> AuthController::setTokens(AuthTokens tokens) {
    validator_.validate(tokens.accessToken);
    // Stored first, so a failed write leaves the controller as it was.
    co_await storage_.writeTokens(tokens);
    tokens_ = std::move(tokens);
    Q_EMIT changed();
}

QCoro::Task<void> AuthController::signOut() {
    // Memory is cleared before the wait, so code running meanwhile already sees a signed-out
    // controller.
    tokens_.reset();
    co_await storage_.clear();
    Q_EMIT changed();
}

QCoro::Task<void> AuthController::initFromStorage() {
    // A pair already in memory wins over the stored one.
    if (!tokens_) {
        auto stored = co_await storage_.readTokens();
        if (stored && stored->isExpired(clock_()))
            co_await storage_.clear();
        else
            tokens_ = std::move(stored);
    }
    loading_ = false;
    Q_EMIT changed();
}

} // namespace tessaly
