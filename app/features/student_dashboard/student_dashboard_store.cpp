/*
 * Answers the dashboard's learner and result reads from the local database by handing each call to
 * the database helper. Each coroutine keeps the helper's task in a local and moves it into
 * co_await; only the learner read reshapes what comes back.
 */
#include "app/features/student_dashboard/student_dashboard_store.h"

#include "app/db_helper/db_helper.h"

namespace tessaly::student_dashboard {

QCoro::Task<std::optional<db::LearnerRow>>
StandardStudentDashboardStore::studentByNumber(QString key) {
    auto read = database_.getStudentByNumber(key);
    const std::optional<QVariantMap> row = co_await std::move(read);
    std::optional<db::LearnerRow> learner;
    // An absent row stays an empty optional, so the caller can tell an unknown key from a learner.
    if (row)
        learner = db::LearnerRow::fromRow(*row);
    co_return learner;
}

QCoro::Task<bool> StandardStudentDashboardStore::upsertStudentFromApi(QVariantMap source,
                                                                      QString franchiseId) {
    auto upsert = database_.upsertStudentFromApi(source, franchiseId);
    const bool stored = co_await std::move(upsert);
    co_return stored;
}

QCoro::Task<QList<QVariantMap>> StandardStudentDashboardStore::resultsBySlug(QString slug) {
    auto read = database_.getAllResultsBySlug(slug);
    QList<QVariantMap> rows = co_await std::move(read);
    co_return rows;
}

} // namespace tessaly::student_dashboard
