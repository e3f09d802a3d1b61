/*
 * Forwards learner requests to the centre roster or the database and hands back the callee's task
 * or watch. Nearly all methods are plain functions that return that task directly, without a
 * coroutine frame of their own. The look-up by slug is the exception: it has to await the roster's
 * answer before it knows whether the database is needed. The store keeps no rows or other state
 * between calls.
 */
#include "app/features/student_sync/student_store.h"

#include "app/db_helper/db_helper.h"

#include <stdexcept>

namespace tessaly::storage {

// The database is held by reference and must outlive the store; the roster is shared.
StudentStore::StudentStore(db::DBHelper& database,
                           std::shared_ptr<roster::CentreRosterRepository> roster)
    : database_(database), roster_(std::move(roster)) {
    // Tests the member, because the parameter has been moved from by now and is null.
    if (!roster_)
        throw std::invalid_argument("StudentStore needs the centre roster");
}

QCoro::Task<db::SqlRows> StudentStore::getStudentsForFranchise(QString franchiseId) {
    return roster_->loadRoster(std::move(franchiseId));
}

roster::RosterWatch StudentStore::watchStudentsForFranchise(QObject* owner, QString franchiseId,
                                                            roster::RosterHandler onNext,
                                                            roster::RosterErrorHandler onError,
                                                            std::function<void()> onEnd) {
    return roster_->watchRoster(owner, std::move(franchiseId), std::move(onNext),
                                std::move(onError), std::move(onEnd));
}

QCoro::Task<void> StudentStore::syncStudentsForFranchise(QString franchiseId) {
    return roster_->reconcileCentreRoster(std::move(franchiseId));
}

QCoro::Task<db::SqlRows> StudentStore::getStudentsBySlugs(QStringList slugs) {
    return roster_->loadStudentsBySlugs(std::move(slugs));
}

QCoro::Task<std::optional<QVariantMap>> StudentStore::getStudentByNumber(QString slugOrNumber) {
    return roster_->loadStudent(std::move(slugOrNumber));
}

QCoro::Task<db::SqlRows> StudentStore::getStudentBySlug(QString slug) {
    // Passes a copy of slug, since the database look-up below may still need it.
    auto load = roster_->loadStudent(slug);
    const std::optional<QVariantMap> row = co_await std::move(load);
    // A roster hit ends the search, so the database row is neither read nor merged in.
    if (row) {
        db::SqlRows one{*row};
        co_return one;
    }
    auto local = database_.getStudentBySlug(std::move(slug));
    co_return co_await std::move(local);
}

QCoro::Task<int> StudentStore::updateStudentBySlug(QString slug, QVariantMap fields) {
    return database_.updateStudentBySlug(std::move(slug), std::move(fields), true);
}

QCoro::Task<void> StudentStore::deleteStudentBySlug(QString slug) {
    return database_.deleteStudentBySlug(std::move(slug));
}

QCoro::Task<std::optional<db::SqlRow>> StudentStore::getFranchiseById(QString franchiseId) {
    return database_.getFranchiseById(std::move(franchiseId));
}

QCoro::Task<void> StudentStore::debugDumpStudent(QString slug) {
    return database_.debugDumpStudent(std::move(slug));
}

} // namespace tessaly::storage
