#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// The process-wide recent revision: features bump it when something the calendar shows may
// have changed, and a recent copy is used only while the revision it was saved under holds.
int calendarRecentRevision();
void invalidateCalendarRecent();

// The family presentation memory the calendar leaves its recent copy in and drops the child's
// Zovu copies from (kept 15 minutes, for the scope they were confirmed in).
std::optional<Json> calendarPresentationValue(const QString& key);
void putCalendarPresentation(const QString& key, Json value);
void dropCalendarPresentation(const QString& key);

} // namespace tessaly::family
