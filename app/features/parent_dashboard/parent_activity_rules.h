#pragma once

#include "app/core/json.h"
#include "app/features/parent_dashboard/parent_records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::parent {

// By destination; "calendar" only counts as the family's calendar with a text `familyId`
// (otherwise it needs a learner like the rest and leads nowhere).
ActivityAction activityAction(const Json& notice);
// Whether the action needs the notice's one linked learner first.
bool activityNeedsStudent(ActivityAction action);
// Opening from the home marks every update read except reports and invoices, whose own pages
// mark them when the document is seen.
bool attentionMarksRead(const Json& notice);
// Reports, invoices and schedule updates open over the learner's overview and learning world.
bool attentionOpensChildFirst(const Json& notice);

// The notice's `day` as a date (ISO day or date-time); none when it does not parse.
std::optional<QDate> noticeDay(const Json& notice);
// The lesson a notice names: `assignmentId`, else `refId`, as text.
QString noticeAssignmentId(const Json& notice);
// A task's id: `id`, else `assignmentId`, as text.
QString lessonTaskId(const Json& task);
bool hasLessonTask(const QList<Json>& tasks, const QString& id);
std::optional<Json> findLessonTask(const QList<Json>& tasks, const QString& id);
// Completed, removed, cancelled and canceled lessons cannot be started.
bool lessonTaskOpen(const Json& task);

// The name a child goes by: `name` (learners) or `screen_name` (players), else "Your child".
QString childDisplayName(const Json& row, bool isStudent, const QString& fallback);

// The centre a personal player joins: the dashboard's centre id, else the centre row's `slug`,
// `franchise_id` or `id`, else the centre the screen was opened with; empty when none.
QString affiliationCentreId(const std::optional<QString>& franchiseId,
                            const std::optional<Json>& franchise,
                            const std::optional<QString>& screenFranchiseId);
// The parent id a booking is made for: the parent row's `id` as a whole number above 0.
std::optional<qint64> bookingParentId(const std::optional<Json>& parent);

} // namespace tessaly::parent
