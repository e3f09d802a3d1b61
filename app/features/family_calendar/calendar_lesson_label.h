#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// The family's attendance answer of a calendar row's centre lesson, in words ("You marked
// attending", "Home lesson approved", "Your request was declined"); empty when there is no
// answer to show. None when the map does not read as a centre lesson (a day that is no exact
// YYYY-MM-DD, or a blank slot, learner or centre), so its card shows no response line.
std::optional<QString> calendarLessonResponse(const Json& lesson);

} // namespace tessaly::family
