/*
 * Prepares, clears and describes the storage of the weekly roster. The schema step runs on its own
 * and again inside the purge, so it must bear being repeated: the column is looked up first and
 * the record table is made just when absent.
 */
#include "app/db_helper/weekly_roster_table.h"

#include "app/db_helper/database_error.h"
#include "app/db_helper/sql.h"
#include "app/db_helper/sql_internal.h"

namespace tessaly::db {

void ensureWeeklyRosterTable(const QSqlDatabase& db) {
    const QString booking = QStringLiteral("corvanta_booking");
    const QStringList columns = tableColumns(db, QStringLiteral("schedule"));
    // An empty column list means that `schedule` is not there yet, so there is nothing to alter.
    if (!columns.isEmpty() && !columns.contains(booking)) {
        try {
            execSql(db, QStringLiteral("ALTER TABLE schedule ADD COLUMN corvanta_booking TEXT"));
        } catch (const DatabaseException&) {
            // The columns are read again to judge the failure: if the column is there now, the
            // step's goal is met; otherwise the error goes on to the caller.
            if (!tableColumns(db, QStringLiteral("schedule")).contains(booking))
                throw;
        }
    }
    execSql(db, QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS schedule_weekly_days (franchise_id TEXT NOT NULL, "
                    "day TEXT NOT NULL, teaching_space_slug TEXT NOT NULL DEFAULT '', "
                    "authored INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (franchise_id, day, "
                    "teaching_space_slug))"));
}

void deleteCentreSchedule(const QSqlDatabase& db, const QStringList& ids) {
    // Without ids the clause would be an empty IN list, so nothing is run.
    if (ids.isEmpty())
        return;
    const QString in = QStringLiteral(" WHERE franchise_id IN (") + placeholders(int(ids.size())) +
                       QLatin1Char(')');
    QVariantList args;
    for (const QString& id : ids)
        args.append(id);
    execSql(db, QStringLiteral("DELETE FROM schedule") + in, args);
    // The record table may not exist yet in this file, and deleting from a missing table would
    // fail the purge.
    ensureWeeklyRosterTable(db);
    execSql(db, QStringLiteral("DELETE FROM schedule_weekly_days") + in, args);
}

const std::vector<TableColumns>& weeklyRosterColumns() {
    static const std::vector<TableColumns> columns = {
        {"schedule", "corvanta_booking"},
        {"schedule_weekly_days", "franchise_id day teaching_space_slug authored"},
    };
    return columns;
}

} // namespace tessaly::db
