#pragma once

#include "app/db_helper/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

namespace tessaly::db {

class DBHelper;
class RepeatedStatements;

// What a read of DBHelper::read may do, for the length of one synchronous function. Every
// statement binds its values; a table name comes from the code, never from input.
class ReadTx {
public:
    ReadTx(const ReadTx&) = delete;
    ReadTx& operator=(const ReadTx&) = delete;

    SqlRows select(const QString& sql, const QVariantList& args = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& args = {}) const;
    // As select, for a lookup run again and again with other values (one per staged outbox
    // row): it is prepared once for the connection.
    SqlRows selectRepeated(const QString& sql, const QVariantList& args = {}) const;
    // Column names in file order; empty when the table does not exist.
    QStringList tableColumns(const QString& table) const;
    // Whether the table exists. Tables are never dropped and are made only by writes, so a read
    // of the open file looks a table up once, and a missing one again after the next write.
    bool hasTable(const QString& table) const;

    DBHelper& helper() const { return helper_; }

protected:
    ReadTx(DBHelper& helper, QSqlDatabase db) : helper_(helper), db_(std::move(db)) {}
    ~ReadTx() = default;
    friend class DBHelper;
    DBHelper& helper_;
    QSqlDatabase db_;
};

// What a write of DBHelper::write may do. The write commits when its function returns and
// rolls back when it throws.
class WriteTx : public ReadTx {
public:
    // Rows changed by the statement.
    int exec(const QString& sql, const QVariantList& args = {}) const;
    // As exec, for a statement run many times with other values (a loop's UPDATE): it is
    // prepared once for the connection. Not for statements that answer rows.
    int execRepeated(const QString& sql, const QVariantList& args = {}) const;
    // Inserts a map as one row; only the schema's known tables and columns reach SQL. Answers
    // the new row's id. Rows of the same columns inserted again and again (one per staged
    // outbox row) take Prepared::Once: the statement is prepared once for the connection.
    QVariant insert(const QString& table, const QVariantMap& values,
                    OnConflict onConflict = OnConflict::Abort,
                    Prepared prepared = Prepared::EachTime) const;

    // Runs fn as a unit of its own inside this write: when it throws, only its changes are
    // undone and the failure propagates.
    template <class F> auto savepoint(F&& fn) -> std::invoke_result_t<F&, WriteTx&>;

    // Runs fn once the outermost write has committed (never when it rolls back): announcements
    // to listeners belong here, so nobody hears of a change that did not land.
    void afterCommit(std::function<void()> fn) const { afterCommit_->push_back(std::move(fn)); }

private:
    friend class DBHelper;
    WriteTx(DBHelper& helper, QSqlDatabase db, std::vector<std::function<void()>>* afterCommit)
        : ReadTx(helper, std::move(db)), afterCommit_(afterCommit) {}
    // Answers the level of the savepoint begun; ending it returns to the level below.
    int beginSavepoint(QString& name) const;
    void endSavepoint(const QString& name, int level, bool keep) const;

    std::vector<std::function<void()>>* afterCommit_;
    // Savepoints open inside this write; each level has a name of its own.
    mutable int savepointDepth_ = 0;
    // A nested write that failed without its caller seeing it; the whole write then fails.
    mutable std::exception_ptr nestedFailure_;
};

template <class F> auto WriteTx::savepoint(F&& fn) -> std::invoke_result_t<F&, WriteTx&> {
    QString name;
    const int level = beginSavepoint(name);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, WriteTx&>>) {
            fn(*this);
            endSavepoint(name, level, true);
        } else {
            auto result = fn(*this);
            endSavepoint(name, level, true);
            return result;
        }
    } catch (...) {
        endSavepoint(name, level, false);
        throw;
    }
}

} // namespace tessaly::db
