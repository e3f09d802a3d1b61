#pragma once

#include <QSqlDatabase>

// Schema steps of tables that other features own but that the database's own ensure steps make
// exist in tessaly.db. Each is safe to run again; SQLite errors propagate.
namespace tessaly::db {

// The catch-up table's unique index over centre, day, slot, learner and target, replacing the
// older index without the target. One transaction (a savepoint inside a caller's one).
void ensureCatchupTargetIndex(const QSqlDatabase& db);

// The reward account cache and the hold of legacy arcade operations.
void ensureRewardAccountTables(const QSqlDatabase& db);

// The arcade cloud bindings and outbox (after the reward account tables).
void ensureArcadeCloudTables(const QSqlDatabase& db);

} // namespace tessaly::db
