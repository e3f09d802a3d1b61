#pragma once

#include "app/auth/auth_tokens.h"
#include "app/core/errors.h"

namespace tessaly {

class JwtClaimException : public TessalyException {
public:
    explicit JwtClaimException(const QString& message)
        : TessalyException(message), printed_(QStringLiteral("JwtClaimException: ") + message) {}
    const QString& printed() const { return printed_; }

private:
    QString printed_;
};

// Checks expiry, issuer, audience and timing of an access token, allowing the clock skew.
class JwtClaimValidator {
public:
    explicit JwtClaimValidator(AuthConfig config, Clock clock = systemClock());
    // Throws JwtClaimException, or JwtFormatException when the token does not decode.
    void validate(const QString& accessToken) const;

private:
    AuthConfig config_;
    Clock clock_;
};

} // namespace tessaly
