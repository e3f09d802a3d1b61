#pragma once

#include "app/db_helper/sql.h"
#include "app/roster/centre_roster_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::storage {

// The dashboards' one place to ask for learners: reads go through the centre roster (the cloud
// for staff sessions, the local table otherwise), writes and the other reads to the database.
// Arguments pass through unchanged; results and failures come back as the callee gives them.
class StudentStore {
public:
    // Both required.
    StudentStore(db::DBHelper& database, std::shared_ptr<roster::CentreRosterRepository> roster);

    db::DBHelper& database() const { return database_; }

    // The centre's active learners in roster order.
    QCoro::Task<db::SqlRows> getStudentsForFranchise(QString franchiseId);
    roster::RosterWatch watchStudentsForFranchise(QObject* owner, QString franchiseId,
                                                  roster::RosterHandler onNext,
                                                  roster::RosterErrorHandler onError = {},
                                                  std::function<void()> onEnd = {});
    // Completes when the centre's local learners have been pushed.
    QCoro::Task<void> syncStudentsForFranchise(QString franchiseId);
    QCoro::Task<db::SqlRows> getStudentsBySlugs(QStringList slugs);
    QCoro::Task<std::optional<QVariantMap>> getStudentByNumber(QString slugOrNumber);
    // The roster's learner as a one-row list; when it has none, the local look-up by slug.
    QCoro::Task<db::SqlRows> getStudentBySlug(QString slug);
    // With the settings mirror; answers the rows changed.
    QCoro::Task<int> updateStudentBySlug(QString slug, QVariantMap fields);
    // The database then tells the roster, which deactivates the cloud copy without waiting.
    QCoro::Task<void> deleteStudentBySlug(QString slug);
    QCoro::Task<std::optional<db::SqlRow>> getFranchiseById(QString franchiseId);
    QCoro::Task<void> debugDumpStudent(QString slug);

private:
    db::DBHelper& database_;
    std::shared_ptr<roster::CentreRosterRepository> roster_;
};

} // namespace tessaly::storage
