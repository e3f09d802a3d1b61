#pragma once

#include "app/db_helper/result_row.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::reading {

// What the reading, comprehension, perception and ticket screens read and write on the device:
// their result rows and the evaluation they add a reading to.
class ReadingResultStore {
public:
    virtual ~ReadingResultStore() = default;
    // Removes the session's rows of the given types and stores the row, in one transaction.
    virtual QCoro::Task<void> replaceResultForSession(QStringList types, db::ResultRow row) = 0;
    // The learner's rows, newest first; none when the read fails.
    virtual QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) = 0;
    // None when no evaluation has the id; one that cannot be read throws.
    virtual QCoro::Task<std::optional<evaluation::EvaluationSession>>
    loadEvaluation(QString sessionId) = 0;
    virtual QCoro::Task<void> saveEvaluation(evaluation::EvaluationSession session) = 0;
};

// The store over the local database, found when first used.
class StandardReadingResultStore : public ReadingResultStore {
public:
    explicit StandardReadingResultStore(std::function<db::DBHelper&()> database);

    QCoro::Task<void> replaceResultForSession(QStringList types, db::ResultRow row) override;
    QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) override;
    QCoro::Task<std::optional<evaluation::EvaluationSession>>
    loadEvaluation(QString sessionId) override;
    QCoro::Task<void> saveEvaluation(evaluation::EvaluationSession session) override;

private:
    std::function<db::DBHelper&()> database_;
};

} // namespace tessaly::reading
