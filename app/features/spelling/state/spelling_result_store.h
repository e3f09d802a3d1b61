#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::spelling {

// Where a spelling test keeps its first round's results row.
class SpellingResultStore {
public:
    virtual ~SpellingResultStore() = default;
    // Replaces the session's "spelling" row (by its session id) with this one.
    virtual QCoro::Task<void> replaceSpellingResult(QVariantMap row) = 0;
};

// The results table of the local database.
class DatabaseSpellingResults : public SpellingResultStore {
public:
    explicit DatabaseSpellingResults(db::DBHelper& database) : database_(database) {}
    QCoro::Task<void> replaceSpellingResult(QVariantMap row) override;

private:
    db::DBHelper& database_;
};

} // namespace tessaly::spelling
