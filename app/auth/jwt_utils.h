#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QString>
#include <initializer_list>
#include <optional>

namespace tessaly {

// A token that cannot be decoded: "Invalid token", "Illegal base64url string" and the like.
class JwtFormatException : public TessalyException {
public:
    using TessalyException::TessalyException;
};

class JwtUtils {
public:
    // The claims of the token's second part. Throws JwtFormatException.
    static Json decodePayload(const QString& token);

    // Unpadded base64url as tokens carry it; the padding is restored. Throws JwtFormatException.
    static QByteArray decodeBase64Url(const QString& part);
};

// True when the token splits into exactly three parts at ".".
bool isThreePartToken(const QString& token);

// The claims object of a three-part token; none when it is not one or any decoding step fails.
std::optional<Json> threePartClaims(const QString& token);

// A claim as text the way a loose reader shows it: texts as they are, numbers and flags as
// written; none for an absent or null claim.
std::optional<QString> claimText(const Json& claims, std::string_view key);

// The sync scope: the compact JSON array [user, tenant, centre-or-null] of the account in force.
// The first token (in the given order) whose claims name both a user and a tenant gives it.
std::optional<QString> syncScopeOfTokens(std::initializer_list<std::optional<QString>> tokens);

} // namespace tessaly
