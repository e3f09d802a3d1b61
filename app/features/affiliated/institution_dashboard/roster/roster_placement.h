#pragma once

#include "app/core/json.h"
#include "app/db_helper/learner_row.h"
#include "app/db_helper/sql.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::institution {

// One learner placed in a slot of a roster day: a row of `schedule`, and a row of the day's
// SCHEDULE_SYNC_DAY payload. Built once where the placement is made; a null text is stored as
// NULL and the empty text as '', so a row read back is the row written.
struct RosterPlacement {
    QString centreId;          // franchise_id: new rows take the centre's canonical id
    QString day;               // yyyy-MM-dd
    QString weekDay;           // "Mon"
    QString slot;              // "08:15"
    QString learnerSlug;       // student_slug
    QString teachingSpaceSlug; // '' for the centre's main roster
    QString classSessionSlug;  // '' for none
    // corvanta_booking: a legacy booking's fields as JSON text; none is NULL.
    std::optional<QString> booking;

    // The learner placed in a slot of a day: the learner's slug, else its number (trimmed); none
    // for a learner with neither. The rest of the placement comes from `where`.
    static std::optional<RosterPlacement> forLearner(const db::LearnerRow& learner,
                                                     RosterPlacement where);
    static RosterPlacement fromRow(const db::SqlRow& row);
    static QList<RosterPlacement> fromRows(const db::SqlRows& rows);
    // Every column the table lets code write; its id is the table's own.
    db::SqlRow toRow() const;
    // The payload's row: slot and learner, with the space and the session when they are not
    // blank; none without a slot or a learner.
    std::optional<Json> toPayload() const;

    bool operator==(const RosterPlacement&) const = default;
};

} // namespace tessaly::institution
