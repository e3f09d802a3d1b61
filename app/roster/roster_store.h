#pragma once

#include "app/db_helper/sql.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::storage {

// The centre dashboard's catch-up rows of a roster day, forwarded to the database unchanged.
class RosterStore {
public:
    explicit RosterStore(db::DBHelper& database) : database_(database) {}

    // Only the open rows: "assigned" and "in_progress".
    QCoro::Task<db::SqlRows> getCatchupsForDay(QString franchiseId, QString day);
    QCoro::Task<db::SqlRows> getDoAtHomeAssignmentsForFranchise(QString franchiseId);
    QCoro::Task<void> addCatchupRequest(QString franchiseId, QString day, QString slot,
                                        QString studentSlug, bool assignedToParent, bool isDoAtHome,
                                        QString target);

private:
    db::DBHelper& database_;
};

} // namespace tessaly::storage
