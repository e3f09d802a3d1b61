#pragma once

#include "app/features/parent_dashboard/parent_records.h"

namespace tessaly::parent {

// The dashboard's records from their maps, read once, and the maps they were read from,
// unchanged, for the rules that read the maps. Only the dashboard's logic includes this.
DashboardParent parentFromJson(const Json& row);
const Json& parentMap(const DashboardParent& parent);

DashboardCentre centreFromJson(const Json& row);
const Json& centreMap(const DashboardCentre& centre);

HomeTask homeTaskFromJson(const Json& task);
QList<HomeTask> homeTasksFromJson(const QList<Json>& tasks);
const Json& homeTaskMap(const HomeTask& task);
QList<Json> homeTaskMaps(const QList<HomeTask>& tasks);

ParentNotice noticeFromJson(const Json& notice);
const Json& noticeMap(const ParentNotice& notice);

// The home schedule's rows that are lessons still to come within seven days, earliest first.
QList<UpcomingCentreLesson> upcomingCentreLessons(const QList<Json>& rows, const QDateTime& now);

} // namespace tessaly::parent
