/*
 * Passes the dashboard's catch-up reads and writes on to the database and hands back its tasks.
 * The store holds only a reference, so the database must outlive it.
 */
#include "app/roster/roster_store.h"

#include "app/db_helper/db_helper.h"

namespace tessaly::storage {

QCoro::Task<db::SqlRows> RosterStore::getCatchupsForDay(QString franchiseId, QString day) {
    // The two states are fixed here, so a caller cannot ask for rows in another state through this
    // store.
    return database_.getCatchupsForDay(std::move(franchiseId), std::move(day),
                                       {QStringLiteral("assigned"), QStringLiteral("in_progress")});
}

QCoro::Task<db::SqlRows> RosterStore::getDoAtHomeAssignmentsForFranchise(QString franchiseId) {
    return database_.getDoAtHomeAssignmentsForFranchise(std::move(franchiseId));
}

QCoro::Task<void> RosterStore::addCatchupRequest(QString franchiseId, QString day, QString slot,
                                                 QString studentSlug, bool assignedToParent,
                                                 bool isDoAtHome, QString target) {
    return database_.addCatchupRequest(std::move(franchiseId), std::move(day), std::move(slot),
                                       std::move(studentSlug), assignedToParent, isDoAtHome,
                                       std::move(target));
}

} // namespace tessaly::storage
