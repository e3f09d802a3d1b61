#pragma once

#include "app/db_helper/learner_row.h"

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

namespace tessaly::evaluation {

// The local learner rows and result rows the saved-evaluation screens read.
class SavedEvaluationStore {
public:
    virtual ~SavedEvaluationStore() = default;
    // The learner whose slug is `slug`; none when there is none or the read failed.
    virtual QCoro::Task<std::optional<db::LearnerRow>> studentBySlug(QString slug) = 0;
    // The learner whose slug or learner number is `key`, with its lesson defaults and "stats".
    virtual QCoro::Task<std::optional<db::LearnerRow>> studentByNumber(QString key) = 0;
    // The learner's result rows, newest first.
    virtual QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) = 0;
};

// What the evaluation journey reads and clears of the local learner and result rows.
class EvaluationJourneyStore {
public:
    virtual ~EvaluationJourneyStore() = default;
    virtual QCoro::Task<std::optional<db::LearnerRow>> studentBySlug(QString slug) = 0;
    virtual QCoro::Task<std::optional<db::LearnerRow>> studentByNumber(QString key) = 0;
    virtual QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) = 0;
    // Removes the session's results of those types; answers how many went.
    virtual QCoro::Task<int> deleteResultsForSessionTypes(QString slug, QString sessionId,
                                                          QStringList types) = 0;
};

// Both over the local database, reached only when an operation runs.
class StandardEvaluationStore : public SavedEvaluationStore, public EvaluationJourneyStore {
public:
    explicit StandardEvaluationStore(std::function<db::DBHelper&()> database);

    QCoro::Task<std::optional<db::LearnerRow>> studentBySlug(QString slug) override;
    QCoro::Task<std::optional<db::LearnerRow>> studentByNumber(QString key) override;
    QCoro::Task<QList<QVariantMap>> resultsBySlug(QString slug) override;
    QCoro::Task<int> deleteResultsForSessionTypes(QString slug, QString sessionId,
                                                  QStringList types) override;

private:
    std::function<db::DBHelper&()> database_;
};

} // namespace tessaly::evaluation
