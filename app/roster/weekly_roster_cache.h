#pragma once

#include "app/db_helper/transaction.h"

#include <QString>
#include <QStringList>

namespace tessaly::roster {

// A centre's roster repeats weekly: a day reads the rows of the latest day on or before it that
// falls on the same weekday and has rows or a record in `schedule_weekly_days`. A day edited on
// this device is recorded as authored; editing it discards the later same-weekday days that
// were not, so they follow the new template. Every operation matches rows of any of the
// centre's ids (its canonical id and aliases) and runs inside the caller's transaction.
class WeeklyRosterCache {
public:
    // The day's rows, each a copy of its template day's row with `day` set to the day, by slot;
    // empty without ids or without a template day.
    static db::SqlRows read(const db::ReadTx& tx, const QStringList& franchiseIds,
                            const QString& day, const QString& teachingSpaceSlug);
    // Records the day. An authored mark first drops the rows and records of later days of the
    // same weekday that are not authored themselves; a mark that is not authored never
    // downgrades an authored day.
    static void mark(const db::WriteTx& tx, const QStringList& franchiseIds,
                     const QString& franchiseId, const QString& day,
                     const QString& teachingSpaceSlug, bool authored = true);
    // Makes the day's template rows its own rows, written for franchiseId with new ids.
    static void materialize(const db::WriteTx& tx, const QStringList& franchiseIds,
                            const QString& franchiseId, const QString& day,
                            const QString& teachingSpaceSlug);
};

} // namespace tessaly::roster
