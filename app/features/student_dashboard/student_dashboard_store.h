#pragma once

#include "app/db_helper/learner_row.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::student_dashboard {

// The local learner and result rows the dashboard screen reads, and the learner it stores when
// it was opened for one the device does not have yet.
class StudentDashboardStore {
public:
    virtual ~StudentDashboardStore() = default;
    // The learner whose slug or learner number is `key`, with its lesson defaults and "stats".
    virtual QCoro::Task<std::optional<db::LearnerRow>> studentByNumber(QString key) = 0;
    // Stores a learner as the server describes it; false when it names no learner.
    virtual QCoro::Task<bool> upsertStudentFromApi(QVariantMap source, QString franchiseId) = 0;
    // The learner's result rows, newest first.
    virtual QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) = 0;
};

// The store over the local database.
class StandardStudentDashboardStore : public StudentDashboardStore {
public:
    explicit StandardStudentDashboardStore(db::DBHelper& database) : database_(database) {}

    QCoro::Task<std::optional<db::LearnerRow>> studentByNumber(QString key) override;
    QCoro::Task<bool> upsertStudentFromApi(QVariantMap source, QString franchiseId) override;
    QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) override;

private:
    db::DBHelper& database_;
};

} // namespace tessaly::student_dashboard
