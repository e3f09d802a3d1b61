#pragma once

#include "app/db_helper/table_module.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tessaly::db {

// The tables and columns of one tessaly.db that code may name when it writes a map as a row: the
// database's own fixed list and those of its table modules. Names outside it never reach SQL.
class WritableColumns {
public:
    explicit WritableColumns(const TableModules& modules = {});

    bool hasTable(const QString& table) const { return byTable_.contains(table); }
    bool has(const QString& table, const QString& column) const;
    QStringList columns(const QString& table) const { return byTable_.value(table); }

private:
    void add(const TableColumns& columns);
    QHash<QString, QStringList> byTable_;
};

} // namespace tessaly::db
