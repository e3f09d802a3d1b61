/*
 * Brings the SQLite schema of the catch-up, reward and arcade cloud tables up to date on a given
 * connection. Its statements test for what already exists, so a database of any age ends up with
 * the same tables. The arcade step runs the reward step first, then creates its own tables and
 * adds a column where an older table lacks it.
 */
#include "app/db_helper/neighbour_tables.h"

#include "app/db_helper/sql_internal.h"

namespace tessaly::db {

void ensureCatchupTargetIndex(const QSqlDatabase& db) {
    // Dropping and creating share one savepoint, so a failed CREATE, as when rows already repeat
    // all five columns, does not leave the table without the old index.
    SqlTransaction tx(db, SqlTransaction::Kind::Savepoint);
    execSql(db, QStringLiteral("DROP INDEX IF EXISTS uq_catchup"));
    execSql(
        db,
        QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS uq_catchup_target ON catchup_requests(franchise_id, "
            "day, slot, student_slug, target)"));
    tx.commit();
}

void ensureRewardAccountTables(const QSqlDatabase& db) {
    execSql(db, QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS rewards_account_cache (scope_key TEXT NOT NULL, "
                    "tenant_id TEXT NOT NULL, student_slug TEXT NOT NULL, payload TEXT, "
                    "PRIMARY KEY(scope_key, student_slug))"));
    execSql(db,
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS rewards_legacy_outbox (owner_key TEXT NOT NULL, "
                "student_slug TEXT NOT NULL, operation_id TEXT NOT NULL, payload TEXT NOT NULL, "
                "PRIMARY KEY(owner_key, student_slug, operation_id))"));
}

void ensureArcadeCloudTables(const QSqlDatabase& db) {
    ensureRewardAccountTables(db);
    execSql(
        db,
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS arcade_cloud_bindings (student_slug TEXT PRIMARY KEY, "
            "owner_key TEXT NOT NULL, remote_id TEXT NOT NULL, remote_revision INTEGER NOT NULL "
            "DEFAULT 0)"));
    // AUTOINCREMENT keeps SQLite from reusing the sequence of a deleted row, so higher numbers are
    // later operations.
    execSql(db, QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS arcade_cloud_outbox (sequence INTEGER PRIMARY KEY "
                    "AUTOINCREMENT, id TEXT NOT NULL UNIQUE, student_slug TEXT NOT NULL, owner_key "
                    "TEXT NOT "
                    "NULL, remote_id TEXT NOT NULL, payload TEXT NOT NULL)"));
    // CREATE TABLE IF NOT EXISTS leaves an existing table untouched, so the column is looked for
    // and added here. SQLite needs the default to add a NOT NULL column.
    if (!tableColumns(db, QStringLiteral("arcade_cloud_bindings"))
             .contains(QStringLiteral("remote_revision")))
        execSql(db,
                QStringLiteral(
                    "ALTER TABLE arcade_cloud_bindings ADD COLUMN remote_revision INTEGER NOT NULL "
                    "DEFAULT 0"));
}

} // namespace tessaly::db
