#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace tessaly::db {

// The columns of one table that code may name when it writes a map as a row, space separated.
// Several entries for one table add up (a module may add columns to a table of the database).
struct TableColumns {
    const char* table;
    const char* columns;
};

// What a table module's ensure step may do: schema statements inside the step's own write.
// Every statement is written in the code; SQLite errors propagate.
class SchemaTx {
public:
    explicit SchemaTx(const QSqlDatabase& db) : db_(db) {}
    SchemaTx(const SchemaTx&) = delete;
    SchemaTx& operator=(const SchemaTx&) = delete;

    void exec(const char* sql) const;
    // Column names in file order; empty when the table does not exist.
    QStringList tableColumns(const char* table) const;
    // Adds the column when the table lacks it.
    void ensureColumn(const char* table, const char* column, const char* definition) const;

private:
    const QSqlDatabase& db_;
};

// The tables of a subsystem above the database: their ensure step (safe to run again) and the
// columns they may write. The database runs the modules it was given in their order at the first
// use of the game progress table, and allows their columns beside its own.
struct TableModule {
    const char* name;
    void (*ensure)(const SchemaTx&);
    std::vector<TableColumns> writableColumns;
};
using TableModules = std::vector<TableModule>;

} // namespace tessaly::db
