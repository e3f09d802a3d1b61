#pragma once

// The connection-level helpers of the database folder. Only app/db_helper includes this header:
// everyone else reaches the file through DBHelper::read and DBHelper::write.

#include "app/db_helper/sql.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace tessaly::db {

// One statement with bound arguments (never spliced values). Throws DatabaseException.
QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
SqlRows selectRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant selectValue(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// Rows changed by the statement.
int execCount(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});

// Column names in file order; empty when the table does not exist. The name must be a plain
// identifier written in the code.
QStringList tableColumns(const QSqlDatabase& db, const QString& table);

class WritableColumns;

// The INSERT of a map as one row, its values put in args. Table and column names come only
// from the file's writable columns; anything else is refused before SQL is built.
QString insertStatement(const WritableColumns& allowed, const QString& table,
                        const QVariantMap& values, OnConflict onConflict, QVariantList& args);
// Inserts a map as one row and answers its id. Table and column names come only from the file's
// writable columns; anything else is refused before SQL is built. Every value is bound.
QVariant insertRow(const QSqlDatabase& db, const WritableColumns& allowed, const QString& table,
                   const QVariantMap& values, OnConflict onConflict = OnConflict::Abort);

// Statements the code runs again and again with other values (a merge's update per learner,
// the outbox's lookups per staged row), each prepared once for the connection: SQLite would
// otherwise parse and plan the same text every time. Each is reset as soon as it has run or
// been read, so none holds the file or stands part-way through a result between uses.
class RepeatedStatements {
public:
    explicit RepeatedStatements(QSqlDatabase db) : db_(std::move(db)) {}
    // Rows changed by the statement.
    int exec(const QString& sql, const QVariantList& args);
    // The new row's id.
    QVariant insert(const QString& sql, const QVariantList& args);
    SqlRows select(const QString& sql, const QVariantList& args);

private:
    QSqlQuery& run(const QString& sql, const QVariantList& args);

    QSqlDatabase db_;
    QHash<QString, QSqlQuery> prepared_;
};

// A transaction as an object: rolled back when it goes out of scope without commit().
// Never co_await while one is open; other coroutines share the connection.
class SqlTransaction {
public:
    enum class Kind { Deferred, Immediate, Exclusive, Savepoint };
    SqlTransaction(QSqlDatabase db, Kind kind);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void commit();
    bool committed() const { return done_; }
    const QSqlDatabase& db() const { return db_; }

private:
    QSqlDatabase db_;
    Kind kind_;
    QString savepoint_;
    bool done_ = false;
};

} // namespace tessaly::db
