#pragma once

#include <QString>
#include <QStringList>

namespace tessaly::db {

// The fixed list of tables and columns of tessaly.db that code may name when it writes a map
// as a row. Names outside it never reach SQL.
bool isKnownTable(const QString& table);
bool isKnownColumn(const QString& table, const QString& column);
QStringList knownColumns(const QString& table);

} // namespace tessaly::db
