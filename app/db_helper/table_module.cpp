#include "app/db_helper/table_module.h"

#include "app/db_helper/sql_internal.h"

namespace tessaly::db {

void SchemaTx::exec(const char* sql) const {
    execSql(db_, QString::fromLatin1(sql));
}

QStringList SchemaTx::tableColumns(const char* table) const {
    return db::tableColumns(db_, QString::fromLatin1(table));
}

void SchemaTx::ensureColumn(const char* table, const char* column, const char* definition) const {
    if (tableColumns(table).contains(QString::fromLatin1(column)))
        return;
    execSql(db_, QStringLiteral("ALTER TABLE ") + QString::fromLatin1(table) +
                     QStringLiteral(" ADD COLUMN ") + QString::fromLatin1(column) +
                     QLatin1Char(' ') + QString::fromLatin1(definition));
}

} // namespace tessaly::db
