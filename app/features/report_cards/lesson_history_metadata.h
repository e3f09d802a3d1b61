#pragma once

#include "app/core/json.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

namespace tessaly::report_cards {

// Where and how a lesson was played, as its rows and the lesson history document keep it:
// "lesson_context" ("home", "class" or "unknown"), "lesson_completed_at" (ISO-8601),
// "lesson_status" ("completed" or "partial") and "lesson_sections_json" (the section list as
// JSON text). What the session's stored rows already say wins over the flags.
QVariantMap lessonHistoryMetadata(bool home, bool allComplete, const QDateTime& now,
                                  const QList<QVariantMap>& sessionRows, const Json& sections,
                                  bool classLesson);

} // namespace tessaly::report_cards
