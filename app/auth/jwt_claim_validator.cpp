/*
 * Decodes an access token's claims and throws at the first one that fails, in the order expiry,
 * issuer, audience, not-before and issue time. Returning normally is the only sign of success.
 * Expiry, issuer and audience must be present; the last two are checked only when the token
 * carries them.
 */
#include "app/auth/jwt_claim_validator.h"

#include "app/auth/jwt_utils.h"

namespace tessaly {
namespace {

// Whole seconds since the epoch: an integer or the text of one; anything else counts as 0.
qint64 seconds(const Json& v) {
    if (v.is_number_integer())
        return json::asWhole<qint64>(v).value_or(0);
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = json::toQString(v).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

JwtClaimValidator::JwtClaimValidator(AuthConfig config, Clock clock)
    : config_(std::move(config)), clock_(clock ? std::move(clock) : systemClock()) {}

void JwtClaimValidator::validate(const QString& accessToken) const {
    const Json claims = JwtUtils::decodePayload(accessToken);
    const qint64 now = clock_().toSecsSinceEpoch();
    const qint64 skew = config_.clockSkewSeconds;

    // With now at 1000 and a skew of 90, an exp of 910 still passes and 909 is expired. An exp
    // that cannot be read counts as 0 and so fails as expired.
    const Json* exp = json::find(claims, {"exp"});
    if (!exp)
        throw JwtClaimException(QStringLiteral("Token missing expiration (exp) claim"));
    // The claims' side of each comparison stays unadded: a claim near the integer limits must
    // not overflow.
    if (seconds(*exp) < now - skew)
        throw JwtClaimException(QStringLiteral("Token is expired"));

    // A missing issuer is an empty optional, which never equals the configured text, so it is
    // refused and printed as "null".
    const auto iss = claimText(claims, "iss");
    if (iss != config_.issuer)
        throw JwtClaimException(QStringLiteral("Unexpected issuer: ") +
                                iss.value_or(QStringLiteral("null")));

    const Json* aud = json::find(claims, {"aud"});
    if (!aud)
        throw JwtClaimException(QStringLiteral("Token missing audience claim"));
    // In a list one matching entry is enough; an empty list is refused.
    if (aud->is_array()) {
        bool allowed = false;
        for (const Json& a : *aud)
            allowed = allowed || (a.is_string() && json::toQString(a) == config_.audience);
        if (!allowed)
            throw JwtClaimException(QStringLiteral("Audience not allowed"));
    } else if (claimText(claims, "aud") != config_.audience) {
        throw JwtClaimException(QStringLiteral("Audience mismatch"));
    }

    // The skew works the other way here: with now at 1000, a start of 1090 passes and 1091 is too
    // early.
    if (const Json* nbf = json::find(claims, {"nbf"}); nbf && seconds(*nbf) > now + skew)
        throw JwtClaimException(QStringLiteral("Token not valid yet"));
    if (const Json* iat = json::find(claims, {"iat"}); iat && seconds(*iat) > now + skew)
        throw JwtClaimException(QStringLiteral("Token issue time in the future"));
}

} // namespace tessaly
