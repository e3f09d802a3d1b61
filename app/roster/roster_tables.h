#pragma once

#include "app/db_helper/student_rows.h"
#include "app/db_helper/table_module.h"

#include <QHash>
#include <QString>

namespace tessaly::db {
class ReadTx;
class WriteTx;
} // namespace tessaly::db

namespace tessaly::roster {

// The roster's table in tessaly.db: one row per learner with a local change the cloud roster has
// not taken yet. It outlives the run, so an edit made offline, or with no cloud scope, is still
// pushed after a restart. The revision grows with each change: a push clears only the change it
// read.
const db::TableModule& rosterTables();

inline constexpr const char* kRosterPendingSchema =
    "CREATE TABLE IF NOT EXISTS roster_pending_pushes (student_slug TEXT PRIMARY KEY, "
    "revision INTEGER NOT NULL DEFAULT 1, marked_at TEXT)";

// Inside the learner write that makes the change: a change marks the learner (again), a
// removal drops its mark. What the database is handed as its learner change mark.
void markLearnerChange(const db::WriteTx& tx, db::RosterChange change, const QString& slug);
// A push that failed: the learner is marked unless it already is.
void keepLearnerPending(const db::WriteTx& tx, const QString& slug);
// Drops the mark when it is still the change the push read (revision 0: none was read).
void clearLearnerMark(const db::WriteTx& tx, const QString& slug, qint64 revision);
// The marked learners and their revisions. Needs the table (ensureRosterTables).
QHash<QString, qint64> readLearnerMarks(const db::ReadTx& tx);
void ensureRosterTables(const db::WriteTx& tx);

} // namespace tessaly::roster
