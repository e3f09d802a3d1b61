#pragma once

#include "app/core/json.h"
#include "app/features/family_calendar/calendar_entry.h"

namespace tessaly::family {

struct CalendarEntrySource {
    Json row;
};

// Reads a calendar row into its entry and gives the row back to the logic that builds commands
// from it.
struct CalendarEntryWire {
    static CalendarEntry read(Json row);
    // The row the entry was read from; an empty object for an entry made field by field.
    static const Json& row(const CalendarEntry& entry);
};

} // namespace tessaly::family
