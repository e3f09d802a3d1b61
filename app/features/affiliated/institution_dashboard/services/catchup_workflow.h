#pragma once

#include "app/core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::institution {

// A catch-up workflow row: one catch-up lesson as the board and the saved workflow list hold it,
// a JSON object. The rules set student_slug, target ("home" or "center"), status, day, slot,
// assigned_at, completed_at, payload (an object), local_id (only for rows that came from, or
// were merged with, a local catchup_requests row), remote_id and workflow_key; every other field
// of the source row stays as it was.
using CatchupRow = Json;
using CatchupRows = QList<Json>;

namespace catchup {
inline constexpr const char* kAssigned = "assigned";
inline constexpr const char* kInProgress = "in_progress";
inline constexpr const char* kCompleted = "completed";
} // namespace catchup

// Any value as an object: an object copied, JSON text decoded (again, while it decodes to text),
// anything else an empty object.
Json catchupPayload(const Json& value);

// A new workflow row of a raw row: a local catchup_requests row when local, else a back-end
// assignment or home-lesson result. The raw row is not changed.
CatchupRow normalizeCatchup(const Json& raw, bool local = false);

bool catchupIsDone(const Json& row);
bool catchupIsActive(const Json& row);

// The compact JSON of [student_slug, target, day, slot], values as they stand.
QString catchupLessonKey(const Json& row);

// One row per lesson from the saved rows (taken as they are), the local rows and the back-end
// rows (both normalised), in the order lessons first appeared; each row gets its workflow_key.
// Rows without a learner are left out. Nothing the caller passes is changed.
CatchupRows reconcileCatchupWorkflow(const CatchupRows& local, const CatchupRows& saved,
                                     const CatchupRows& remote = {});

namespace catchup {
// An ISO 8601 time: with "Z" or an offset, as that instant; without a zone, as local time; a
// plain date as local midnight. None when empty or unreadable.
std::optional<QDateTime> parseCatchupTime(const QString& text);
// The same as milliseconds since the epoch.
std::optional<qint64> catchupTimeMs(const QString& text);
// A value as the rules read it: text trimmed, numbers and booleans as their JSON text, null "".
QString catchupText(const Json& value);
QString fieldText(const Json& row, const char* name);
// The objects of a list, in order; anything else in it is skipped.
QList<Json> objectsOf(const Json& list);
} // namespace catchup

} // namespace tessaly::institution
