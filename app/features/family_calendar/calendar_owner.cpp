/*
 * Derives the text that keeps one child's cached calendar apart from another's, and the
 * preferences name built from it. currentCalendarOwnerKey() reads the sync scope and then the
 * token, calendarOwnerKey() takes the claims from the token's middle part, and
 * calendarStorageKey() encodes the result. A token that does not fit gives nullopt, not an
 * exception, so callers treat a missing key as a missing owner; calendarRows() throws on a wrong
 * shape.
 */
#include "app/features/family_calendar/calendar_owner.h"

#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

#include <QByteArray>
#include <QStringList>
#include <stdexcept>

namespace tessaly::family {

namespace {

std::optional<Json> calendarTokenClaims(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts.at(1).toLatin1();
    // Padding normalised: whatever "=" it carries is dropped and the right amount put back.
    while (payload.endsWith('='))
        payload.chop(1);
    // One base64 character carries 6 bits, less than a byte, so a length such as 5 or 9 cannot be
    // whole base64.
    if (payload.size() % 4 == 1)
        return std::nullopt;
    // A payload of 10 characters gets two "=", one of 11 gets one.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // UTF-8 text first: a payload that is no valid UTF-8 does not decode.
    const QString text = QString::fromUtf8(*decoded);
    // fromUtf8() puts a replacement character in place of bad bytes instead of failing, so
    // encoding the text again shows whether anything was replaced.
    if (text.toUtf8() != *decoded)
        return std::nullopt;
    auto claims = json::parse(*decoded);
    if (!claims || !claims->is_object())
        return std::nullopt;
    return claims;
}

std::optional<QString> calendarClaim(const Json& claims, const char* key) {
    const Json& value = json::member(claims, key);
    if (!value.is_string())
        return std::nullopt;
    const QString text = json::toQString(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> calendarOwnerKey(const std::optional<QString>& scope,
                                        const std::optional<QString>& token) {
    if (!scope || !token)
        return std::nullopt;
    const auto claims = calendarTokenClaims(*token);
    if (!claims)
        return std::nullopt;
    const Json& role = json::member(*claims, "role");
    if (!role.is_string() || json::toQString(role) != QLatin1String("player"))
        return std::nullopt;
    const auto familyId = calendarClaim(*claims, "familyId");
    const auto playerId = calendarClaim(*claims, "playerId");
    const auto issuerUid = calendarClaim(*claims, "issuerUid");
    if (!familyId || !playerId || !issuerUid)
        return std::nullopt;
    // The array keeps the borders between the parts: "a","bc" and "ab","c" give different keys.
    // Changing the parts or their order would leave records stored under the old key unread.
    Json key = Json::array();
    key.push_back(json::str(*scope));
    key.push_back(json::str(*familyId));
    key.push_back(json::str(*playerId));
    key.push_back(json::str(*issuerUid));
    return QString::fromUtf8(json::dump(key));
}

QCoro::Task<std::optional<QString>> currentCalendarOwnerKey() {
    auto scopeRead = resolveCurrentSyncScope();
    const std::optional<QString> scope = co_await std::move(scopeRead);
    auto tokenRead = TessalySessionAuth::currentToken();
    const std::optional<QString> token = co_await std::move(tokenRead);
    co_return calendarOwnerKey(scope, token);
}

QString calendarStorageKey(const QString& ownerKey) {
    const QByteArray text = (ownerKey + QStringLiteral("|true|null")).toUtf8();
    return QStringLiteral("shared-calendar-v1:") +
           QString::fromLatin1(text.toBase64(QByteArray::Base64UrlEncoding));
}

QList<Json> calendarRows(const Json& value) {
    QList<Json> rows;
    if (value.is_null())
        return rows;
    if (!value.is_array())
        throw std::invalid_argument("calendar rows are not a list");
    // A list of one object, the number 3 and a null gives one row.
    for (const Json& row : value) {
        if (row.is_object())
            rows.append(row);
    }
    return rows;
}

} // namespace tessaly::family
