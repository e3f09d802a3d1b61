/*
 * Adapts the local database to the coroutine interface the reading screens use. Each operation
 * asks the supplied function for the database when it runs, so constructing the store opens
 * nothing. Result rows go straight to the database helper, while evaluations pass through an
 * evaluation store built on the same helper for that one call.
 */
#include "app/features/reading/reading_result_store.h"

#include "app/db_helper/db_helper.h"
#include "app/features/evaluation/store/evaluation_local_db.h"

#include <stdexcept>

namespace tessaly::reading {

StandardReadingResultStore::StandardReadingResultStore(std::function<db::DBHelper&()> database)
    : database_(std::move(database)) {
    // An empty function is refused here; otherwise the first read or write would throw
    // std::bad_function_call far from the cause.
    if (!database_)
        throw std::invalid_argument("the reading result store needs its database");
}

QCoro::Task<void> StandardReadingResultStore::replaceResultForSession(QStringList types,
                                                                      db::ResultRow row) {
    auto write = database_().replaceResultForSession(std::move(types), std::move(row));
    co_await std::move(write);
}

QCoro::Task<QList<QVariantMap>> StandardReadingResultStore::resultsBySlug(QString slug) {
    auto read = database_().getAllResultsBySlug(std::move(slug));
    QList<QVariantMap> rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<std::optional<evaluation::EvaluationSession>>
StandardReadingResultStore::loadEvaluation(QString sessionId) {
    // The local store lives in the coroutine frame, so it outlasts the suspension at the co_await
    // below.
    evaluation::EvaluationLocalDb store(database_());
    auto load = store.loadSession(std::move(sessionId));
    std::optional<evaluation::EvaluationSession> session = co_await std::move(load);
    co_return session;
}

QCoro::Task<void>
StandardReadingResultStore::saveEvaluation(evaluation::EvaluationSession session) {
    evaluation::EvaluationLocalDb store(database_());
    auto save = store.saveSession(std::move(session));
    co_await std::move(save);
}

} // namespace tessaly::reading
