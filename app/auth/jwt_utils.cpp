/*
 * Takes the claims out of a dotted token and works out from them which account is in force.
 * Decoding goes through base64url, UTF-8 and JSON, and a failing stage raises JwtFormatException,
 * which threePartClaims turns into none so that a caller can go on to another token.
 * syncScopeOfTokens relies on that while it walks its tokens in order.
 */
#include "app/auth/jwt_utils.h"

#include <QStringDecoder>

namespace tessaly {

QByteArray JwtUtils::decodeBase64Url(const QString& part) {
    QString text = part;
    text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // Base64 comes in groups of four characters: a length of 6 leaves 2 and gets "==", 7 leaves 3
    // and gets "=". A length of 5 leaves 1, too few bits for a byte, and is refused.
    switch (text.size() % 4) {
    case 0:
        break;
    case 2:
        text += QStringLiteral("==");
        break;
    case 3:
        text += QStringLiteral("=");
        break;
    default:
        throw JwtFormatException(QStringLiteral("Illegal base64url string"));
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Characters outside Latin-1 become "?", which the decoder refuses as well.
    if (!decoded)
        throw JwtFormatException(QStringLiteral("Illegal base64url string"));
    return *decoded;
}

Json JwtUtils::decodePayload(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        throw JwtFormatException(QStringLiteral("Invalid token"));
    const QByteArray bytes = decodeBase64Url(parts.at(1));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy that does its work on conversion to QString, so hasError() has an
    // answer only after this line. Being stateless, the decoder also reports a sequence cut off at
    // the end.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw JwtFormatException(QStringLiteral("Token payload is not valid UTF-8"));
    const auto value = json::parse(text.toUtf8());
    if (!value)
        throw JwtFormatException(QStringLiteral("Token payload is not valid JSON"));
    if (!value->is_object())
        throw JwtFormatException(QStringLiteral("Token payload is not a JSON object"));
    return *value;
}

bool isThreePartToken(const QString& token) {
    return token.split(QLatin1Char('.')).size() == 3;
}

std::optional<Json> threePartClaims(const QString& token) {
    if (!isThreePartToken(token))
        return std::nullopt;
    try {
        return JwtUtils::decodePayload(token);
    } catch (const JwtFormatException&) {
        return std::nullopt;
    }
}

std::optional<QString> claimText(const Json& claims, std::string_view key) {
    const Json* value = json::find(claims, {key});
    if (!value)
        return std::nullopt;
    if (const auto text = json::asString(*value))
        return text;
    return QString::fromUtf8(json::dump(*value));
}

namespace {

QString syncScopeText(const QString& user, const QString& tenant, const QString& centre) {
    // The array keeps three places even without a centre: user "7" and tenant "t1" give
    // ["7","t1",null].
    const Json scope = Json::array({json::toStd(user), json::toStd(tenant),
                                    centre.isEmpty() ? Json(nullptr) : Json(json::toStd(centre))});
    return QString::fromUtf8(json::dump(scope));
}

} // namespace

std::optional<QString> syncScopeOfTokens(std::initializer_list<std::optional<QString>> tokens) {
    for (const auto& token : tokens) {
        const auto claims = threePartClaims(token.value_or(QString()));
        if (!claims)
            continue;
        // "sub" stands in only when "uid" is absent. A blank "uid" is still a value, trims to
        // empty and makes the loop pass over this token.
        const QString user = claimText(*claims, "uid")
                                 .value_or(claimText(*claims, "sub").value_or(QString()))
                                 .trimmed();
        const QString tenant = claimText(*claims, "tenantId").value_or(QString()).trimmed();
        const QString centre =
            claimText(*claims, "centreId")
                .value_or(claimText(*claims, "franchiseSlug").value_or(QString()))
                .trimmed();
        if (!user.isEmpty() && !tenant.isEmpty())
            return syncScopeText(user, tenant, centre);
    }
    return std::nullopt;
}

} // namespace tessaly
