/*
 * Answers the evaluation screens' queries by calling the database helper and turning its raw
 * learner rows into typed ones. The constructor keeps only the function that yields the database;
 * it is called afresh in each operation, so building the store does not touch the database.
 */
#include "app/features/evaluation/services/evaluation_learner_store.h"

#include "app/db_helper/db_helper.h"

#include <stdexcept>

namespace tessaly::evaluation {

StandardEvaluationStore::StandardEvaluationStore(std::function<db::DBHelper&()> database)
    : database_(std::move(database)) {
    if (!database_)
        throw std::invalid_argument("StandardEvaluationStore needs the database");
}

// The slug is taken by value, so it lives in the coroutine's frame and stays valid while the read
// is suspended. When several rows come back, the first one counts.
QCoro::Task<std::optional<db::LearnerRow>> StandardEvaluationStore::studentBySlug(QString slug) {
    auto read = database_().getStudentBySlug(slug);
    const db::SqlRows rows = co_await std::move(read);
    std::optional<db::LearnerRow> learner;
    if (!rows.isEmpty())
        learner = db::LearnerRow::fromRow(rows.first());
    co_return learner;
}

QCoro::Task<std::optional<db::LearnerRow>> StandardEvaluationStore::studentByNumber(QString key) {
    auto read = database_().getStudentByNumber(key);
    const std::optional<QVariantMap> row = co_await std::move(read);
    std::optional<db::LearnerRow> learner;
    // No row is an ordinary answer here and comes back as an empty optional, not as an exception.
    if (row)
        learner = db::LearnerRow::fromRow(*row);
    co_return learner;
}

QCoro::Task<QList<QVariantMap>> StandardEvaluationStore::resultsBySlug(QString slug) {
    auto read = database_().getAllResultsBySlug(slug);
    QList<QVariantMap> rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<int> StandardEvaluationStore::deleteResultsForSessionTypes(QString slug,
                                                                       QString sessionId,
                                                                       QStringList types) {
    auto clear = database_().deleteResultsForSessionTypes(slug, sessionId, types);
    const int removed = co_await std::move(clear);
    co_return removed;
}

} // namespace tessaly::evaluation
