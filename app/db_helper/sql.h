#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace tessaly::db {

using SqlRow = QVariantMap;
using SqlRows = QList<SqlRow>;

// "?, ?, ?" for count arguments.
QString placeholders(int count, const QString& separator = QStringLiteral(", "));

enum class OnConflict { Abort, Replace, Ignore };
// Whether a statement is prepared for each call or once for the connection.
enum class Prepared { EachTime, Once };

// Local date-time without zone and with milliseconds, as TEXT columns of the file hold it.
QString formatLocalTimestamp(const QDateTime& time);

} // namespace tessaly::db
