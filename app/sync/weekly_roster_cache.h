#pragma once

#include <QSqlDatabase>

namespace tessaly::sync {

// The weekly repetition of a centre's roster on top of the `schedule` table: the days edited
// on this device are recorded in `schedule_weekly_days`.
class WeeklyRosterCache {
public:
    // Schema step, given the connection (inside or outside a transaction): adds the booking
    // column to an existing `schedule` and creates the record table. Errors propagate, except
    // losing the race to add the column to another writer.
    static void ensure(const QSqlDatabase& db);
};

} // namespace tessaly::sync
