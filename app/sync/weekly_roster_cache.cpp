/*
 * Brings the schema up to date and can run again on the same database: the column is added if
 * `schedule` exists without it, and the record table if it is absent.
 */
#include "app/sync/weekly_roster_cache.h"

#include "app/db_helper/database_error.h"
#include "app/db_helper/sql.h"

namespace tessaly::sync {

void WeeklyRosterCache::ensure(const QSqlDatabase& db) {
    const QString booking = QStringLiteral("corvanta_booking");
    const QStringList columns = db::tableColumns(db, QStringLiteral("schedule"));
    if (!columns.isEmpty() && !columns.contains(booking)) {
        try {
            db::execSql(db,
                        QStringLiteral("ALTER TABLE schedule ADD COLUMN corvanta_booking TEXT"));
        } catch (const db::DatabaseException&) {
            // Reading the columns again tells a lost race from a real failure: if the column is
            // there now, the goal is met; otherwise the error goes on to the caller.
            if (!db::tableColumns(db, QStringLiteral("schedule")).contains(booking))
                throw;
        }
    }
    db::execSql(db,
                QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS schedule_weekly_days (franchise_id TEXT NOT NULL, "
                    "day TEXT NOT NULL, teaching_space_slug TEXT NOT NULL DEFAULT '', "
                    "authored INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (franchise_id, day, "
                    "teaching_space_slug))"));
}

} // namespace tessaly::sync
