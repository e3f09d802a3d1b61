/*
 * Passes the learner screens' writes on to the local database as coroutines. Each method asks the
 * stored function for the database when it runs, starts the operation and awaits it, so failures
 * reach the awaiting caller. The store itself is not touched after the await, and arguments taken
 * by value live in the coroutine until it ends.
 */
#include "app/features/account/learner_screen_store.h"

#include "app/db_helper/db_helper.h"

#include <stdexcept>

namespace tessaly::screens {

StandardLearnerScreenStore::StandardLearnerScreenStore(std::function<db::DBHelper&()> database)
    : database_(std::move(database)) {
    // Tests the member, since the parameter has been moved from. An empty function would otherwise
    // fail only at the first write, far from the place that built the store.
    if (!database_)
        throw std::invalid_argument("StandardLearnerScreenStore needs the database");
}

QCoro::Task<qint64> StandardLearnerScreenStore::createStudent(db::LearnerRow row) {
    auto create = database_().createStudent(row.toRow());
    // The id is held in a local and returned once the database operation has finished, so a caller
    // that has the id can rely on the row.
    const qint64 id = co_await std::move(create);
    co_return id;
}

QCoro::Task<void> StandardLearnerScreenStore::upsertSelectedFile(QString feature, QString fileName,
                                                                 QString language, QString slug,
                                                                 std::optional<int> speedMs) {
    auto upsert = database_().upsertSelectedFile(feature, fileName, language, slug, speedMs);
    co_await std::move(upsert);
}

QCoro::Task<void> StandardLearnerScreenStore::linkParentToFranchise(qint64 parentId,
                                                                    QString franchiseId) {
    auto link = database_().linkParentToFranchise(parentId, franchiseId);
    co_await std::move(link);
}

QCoro::Task<void> StandardLearnerScreenStore::addCatchupRequest(QString franchiseId, QString day,
                                                                QString slot, QString slug,
                                                                bool assignedToParent,
                                                                bool isDoAtHome, QString target) {
    auto add = database_().addCatchupRequest(franchiseId, day, slot, slug, assignedToParent,
                                             isDoAtHome, target);
    co_await std::move(add);
}

QCoro::Task<void>
StandardLearnerScreenStore::cacheStudentProfilePatch(QString slug, QVariantMap patch,
                                                     std::function<void()> guard) {
    // The guard is handed on, not called here: the database operation receives it together with
    // the patch, and what it throws comes back through the await below.
    auto cache = database_().cacheStudentProfilePatch(slug, patch, std::move(guard));
    co_await std::move(cache);
}

} // namespace tessaly::screens
