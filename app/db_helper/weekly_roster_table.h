#pragma once

#include "app/db_helper/table_module.h"

#include <QSqlDatabase>
#include <QStringList>
#include <vector>

namespace tessaly::db {

// The weekly repetition of a centre's roster on top of the `schedule` table records the days
// edited on this device in `schedule_weekly_days`. Schema step, given the connection (inside or
// outside a transaction): adds the booking column to an existing `schedule` and creates the
// record table. Errors propagate, except losing the race to add the column to another writer.
void ensureWeeklyRosterTable(const QSqlDatabase& db);
// Deletes the roster rows and weekly records stored under any of the ids (the purge of a
// centre's cache), given the connection of the running write.
void deleteCentreSchedule(const QSqlDatabase& db, const QStringList& ids);
// The columns the weekly roster writes: the booking column of `schedule` and its record table.
const std::vector<TableColumns>& weeklyRosterColumns();

} // namespace tessaly::db
