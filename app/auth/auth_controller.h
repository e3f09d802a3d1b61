#pragma once

#include "app/auth/auth_tokens.h"
#include "app/auth/jwt_claim_validator.h"
#include "app/auth/token_storage.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

namespace tessaly {

// Holds the JWT pair; changed() fires when an operation has finished.
class AuthController : public QObject {
    Q_OBJECT
public:
    AuthController(AuthConfig config, TokenStorage storage, Clock clock = systemClock());
    ~AuthController() override;

    bool isAuthenticated() const;
    bool isLoading() const { return loading_; }
    const std::optional<AuthTokens>& tokens() const { return tokens_; }
    TokenStorage& storage() { return storage_; }

    // Checks the access token's claims first: a failing check throws and changes nothing.
    QCoro::Task<void> setTokens(AuthTokens tokens);
    QCoro::Task<void> signOut();
    QCoro::Task<void> initFromStorage();

Q_SIGNALS:
    void changed();

private:
    TokenStorage storage_;
    JwtClaimValidator validator_;
    Clock clock_;
    std::optional<AuthTokens> tokens_;
    bool loading_ = true;
};

} // namespace tessaly
