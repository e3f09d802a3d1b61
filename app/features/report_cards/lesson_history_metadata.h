#pragma once

#include "app/core/json.h"
#include "app/db_helper/result_row.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

namespace tessaly::report_cards {

// Where and how a lesson was played, as its rows and the lesson history document keep it: a
// row with only the lesson history set, its context "home", "class" or "unknown", its
// completion time ISO-8601, its status "completed" or "partial" and its sections the section
// list as JSON text. What the session's stored rows already say wins over the flags.
db::ResultRow lessonHistoryMetadata(bool home, bool allComplete, const QDateTime& now,
                                    const QList<db::ResultRow>& sessionRows, const Json& sections,
                                    bool classLesson);
// The lesson history of `history` copied onto the row.
void applyLessonHistory(db::ResultRow& row, const db::ResultRow& history);

} // namespace tessaly::report_cards
