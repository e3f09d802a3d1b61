/*
 * Runs parameterised SQL over a Qt connection and turns each failed prepare, execution or read
 * into a DatabaseException carrying the statement's text. The free functions prepare a new query
 * for each call, while the repeated statements share a cache of prepared queries that must be
 * finished after each use; both read results through the same row reader. Values travel as bound
 * arguments, and the table or column names that have to be spliced into text are checked first.
 * The transaction object issues its opening statement when built, and its destructor undoes the
 * work unless commit() has succeeded.
 */
#include "app/core/log.h"
#include "app/db_helper/database_error.h"
#include "app/db_helper/schema_columns.h"
#include "app/db_helper/sql_internal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>

namespace tessaly::db {

namespace {
bool isPlainIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}
} // namespace

// Arguments are bound by position, so args must follow the order of the question marks in sql. The
// query comes back executed but standing before its first row: callers step with next(), and
// forward only, since no result is kept for moving back.
QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& args) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseException::fromError(query.lastError(), sql);
    for (const QVariant& value : args)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseException::fromError(query.lastError(), sql);
    return query;
}

namespace {

SqlRows readRows(QSqlQuery& query, const QString& sql) {
    SqlRows rows;
    // The column names once per statement (building a record for every row costs more than
    // reading the row), in key order: each row's map then fills from its end, which costs far
    // less than inserting by name. A name given twice keeps its last column, as by name.
    QList<std::pair<QString, int>> columns;
    bool named = false;
    while (query.next()) {
        if (!named) {
            named = true;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                columns.append({record.fieldName(i), i});
            // The sort must be stable so that columns of one name stay in statement order. For the
            // columns id, name, id the list becomes id(0), id(2), name(1), and the second insert
            // of "id" overwrites the first, leaving the value of column 2.
            std::stable_sort(columns.begin(), columns.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        SqlRow row;
        for (const auto& [name, index] : columns)
            row.insert(row.cend(), name, query.value(index));
        rows.append(std::move(row));
    }
    // next() answers false both at the end of the result and on an error part-way through, so only
    // this check keeps a broken read from passing as a shorter result.
    if (query.lastError().isValid())
        throw DatabaseException::fromError(query.lastError(), sql);
    return rows;
}

} // namespace

SqlRows selectRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args) {
    QSqlQuery query = execSql(db, sql, args);
    return readRows(query, sql);
}

QVariant selectValue(const QSqlDatabase& db, const QString& sql, const QVariantList& args) {
    QSqlQuery query = execSql(db, sql, args);
    if (query.next())
        return query.value(0);
    if (query.lastError().isValid())
        throw DatabaseException::fromError(query.lastError(), sql);
    return {};
}

int execCount(const QSqlDatabase& db, const QString& sql, const QVariantList& args) {
    return execSql(db, sql, args).numRowsAffected();
}

// Answers a reference into prepared_, good only until the next call, which may clear the cache. A
// caller takes what it needs and then calls finish() on it, as exec, insert and select do.
QSqlQuery& RepeatedStatements::run(const QString& sql, const QVariantList& args) {
    // Code that runs many different texts keeps only the latest few.
    constexpr qsizetype kKept = 32;
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw DatabaseException::fromError(query.lastError(), sql);
        // The whole cache goes at once: with 32 texts kept, a 33rd drops them all and starts again
        // with itself.
        if (prepared_.size() >= kKept)
            prepared_.clear();
        it = prepared_.insert(sql, query);
    }
    QSqlQuery& query = it.value();
    for (qsizetype i = 0; i < args.size(); ++i)
        query.bindValue(int(i), args.at(i));
    if (!query.exec()) {
        // The error is copied first because finish() can reset the query's last error.
        const QSqlError error = query.lastError();
        query.finish();
        throw DatabaseException::fromError(error, sql);
    }
    return query;
}

int RepeatedStatements::exec(const QString& sql, const QVariantList& args) {
    QSqlQuery& query = run(sql, args);
    // Read before finish(): an inactive query reports -1 instead of its count.
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

QVariant RepeatedStatements::insert(const QString& sql, const QVariantList& args) {
    QSqlQuery& query = run(sql, args);
    const QVariant id = query.lastInsertId();
    query.finish();
    return id;
}

SqlRows RepeatedStatements::select(const QString& sql, const QVariantList& args) {
    QSqlQuery& query = run(sql, args);
    // Reading can fail after the statement has run, so the cached query is finished on both ways
    // out.
    try {
        SqlRows rows = readRows(query, sql);
        query.finish();
        return rows;
    } catch (...) {
        query.finish();
        throw;
    }
}

QStringList tableColumns(const QSqlDatabase& db, const QString& table) {
    if (!isPlainIdentifier(table))
        throw DatabaseException(QStringLiteral("Refused table name: ") + table);
    const QString sql = QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')');
    QSqlQuery query = execSql(db, sql);
    QStringList names;
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    while (query.next())
        names.append(query.value(nameField).toString());
    return names;
}

// A count of 0 gives an empty string, so callers with an IN list handle the empty case themselves.
QString placeholders(int count, const QString& separator) {
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(separator);
}

QString insertStatement(const WritableColumns& allowed, const QString& table,
                        const QVariantMap& values, OnConflict onConflict, QVariantList& args) {
    if (!allowed.hasTable(table))
        throw DatabaseException(QStringLiteral("Refused insert into unknown table: ") + table);
    if (values.isEmpty())
        throw DatabaseException(QStringLiteral("Refused insert without columns into ") + table);
    QStringList columns;
    // A QVariantMap iterates in key order, so columns and args grow in step and equal key sets
    // give equal text. The values {slug: "s", name: "A"} become "(name, slug) VALUES (?, ?)" with
    // args "A", "s".
    args.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!allowed.has(table, it.key()))
            throw DatabaseException(QStringLiteral("Refused unknown column ") + table +
                                    QLatin1Char('.') + it.key());
        columns.append(it.key());
        args.append(it.value());
    }
    QString verb = QStringLiteral("INSERT");
    if (onConflict == OnConflict::Replace)
        verb = QStringLiteral("INSERT OR REPLACE");
    else if (onConflict == OnConflict::Ignore)
        verb = QStringLiteral("INSERT OR IGNORE");
    return verb + QStringLiteral(" INTO ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           placeholders(int(columns.size())) + QLatin1Char(')');
}

QVariant insertRow(const QSqlDatabase& db, const WritableColumns& allowed, const QString& table,
                   const QVariantMap& values, OnConflict onConflict) {
    QVariantList args;
    const QString sql = insertStatement(allowed, table, values, onConflict, args);
    return execSql(db, sql, args).lastInsertId();
}

QString formatLocalTimestamp(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

SqlTransaction::SqlTransaction(QSqlDatabase db, Kind kind) : db_(std::move(db)), kind_(kind) {
    static quint64 counter = 0;
    QString begin;
    switch (kind_) {
    case Kind::Deferred:
        begin = QStringLiteral("BEGIN");
        break;
    case Kind::Immediate:
        begin = QStringLiteral("BEGIN IMMEDIATE");
        break;
    case Kind::Exclusive:
        begin = QStringLiteral("BEGIN EXCLUSIVE");
        break;
    case Kind::Savepoint:
        // The running number keeps nested savepoints apart (tx_1, then tx_2 inside it), as SQLite
        // resolves a repeated name to the innermost one.
        savepoint_ = QStringLiteral("tx_") + QString::number(++counter);
        begin = QStringLiteral("SAVEPOINT ") + savepoint_;
        break;
    }
    // If this throws, the object was never built and its destructor does not run, so nothing is
    // rolled back that was not begun.
    execSql(db_, begin);
}

SqlTransaction::~SqlTransaction() {
    if (done_)
        return;
    try {
        if (kind_ == Kind::Savepoint) {
            // ROLLBACK TO undoes the work but leaves the savepoint on the stack; RELEASE then
            // takes it off.
            execSql(db_, QStringLiteral("ROLLBACK TO ") + savepoint_);
            execSql(db_, QStringLiteral("RELEASE ") + savepoint_);
        } else {
            execSql(db_, QStringLiteral("ROLLBACK"));
        }
    } catch (const std::exception& e) {
        // SQLite may already have rolled back by itself (a full disk, an I/O error).
        debugLog(QStringLiteral("[db] rollback: ") + QString::fromUtf8(e.what()));
    }
}

void SqlTransaction::commit() {
    execSql(db_, kind_ == Kind::Savepoint ? QStringLiteral("RELEASE ") + savepoint_
                                          : QStringLiteral("COMMIT"));
    // Set only after the statement succeeded: a failed COMMIT leaves done_ false, and the
    // destructor still rolls back.
    done_ = true;
}

} // namespace tessaly::db
