#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace tessaly::sync {

// The readers of outbox payload members and of the gateway's answers to a row. They never fail.

// The member's value; none when it is missing or null (or the value is no object).
const Json* outboxMember(const Json& object, const char* name);

// A value as the text a call sends: a string as it is, a number or boolean as usual, anything
// else as its JSON text.
QString outboxText(const Json& value);

// The one assignment of the gateway's list that a local catch-up row stands for: same learner
// ("studentSlug"), day, slot and target ("center" when the row names none), assigned, in
// progress or completed. None when no assignment or more than one matches.
std::optional<Json> matchingCatchupAssignment(const Json& assignments, const Json& payload);

// The assignment's "id" as text; empty when it has none.
QString catchupAssignmentId(const Json& assignment);

} // namespace tessaly::sync
