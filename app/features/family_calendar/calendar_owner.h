#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly::family {

// The JSON text of [sync scope, familyId, playerId, issuerUid] of a child's player token: it keys
// every child-side calendar cache. None without a scope, for a token that is not a three-part
// JSON Web Token, whose role is not "player", that lacks one of the three claims as a non-empty
// text, or that does not decode.
std::optional<QString> calendarOwnerKey(const std::optional<QString>& scope,
                                        const std::optional<QString>& token);

// The owner key of the current sync scope and the gateway token in use.
QCoro::Task<std::optional<QString>> currentCalendarOwnerKey();

// The preferences key of an owner's calendar record: "shared-calendar-v1:" and the padded
// base64url of owner key + "|true|null".
QString calendarStorageKey(const QString& ownerKey);

// A list of objects, each copied: null gives an empty list, elements that are not objects are
// dropped; anything else that is not a list is refused (std::invalid_argument).
QList<Json> calendarRows(const Json& value);

} // namespace tessaly::family
