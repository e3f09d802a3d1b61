/*
 * Turns a Qt SQL error into an exception that carries a readable message and SQLite's primary
 * code, by which callers tell a locked file from a damaged one.
 */
#include "app/db_helper/database_error.h"

#include <QSqlError>

namespace tessaly::db {

DatabaseException DatabaseException::fromError(const QSqlError& error, const QString& statement) {
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes keep the primary one in the low byte: 517 (busy snapshot) becomes 5, which
    // isLocked() recognises. A native code that is not a number gives -1.
    code = ok ? (code & 0xff) : -1;
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty())
        text += QStringLiteral(" (") + driver + QLatin1Char(')');
    if (code >= 0)
        text += QStringLiteral(" [sqlite code ") + QString::number(code) + QLatin1Char(']');
    // Whitespace is collapsed and the statement cut to 120 characters to keep the message short.
    const QString head = statement.simplified().left(120);
    if (!head.isEmpty())
        text += QStringLiteral(" in: ") + head;
    return DatabaseException(text, code);
}

bool DatabaseException::isLocked() const {
    // The text is checked too, for exceptions built from a message alone, whose code is -1.
    return sqliteCode_ == 5 || message().toLower().contains(QStringLiteral("database is locked"));
}

DatabaseDamagedException::DatabaseDamagedException(const QString& path,
                                                   const DatabaseException& cause)
    : DatabaseException(
          QStringLiteral("The local database file is damaged and was kept as it is: ") + path +
              QStringLiteral(" (") + cause.message() + QLatin1Char(')'),
          cause.sqliteCode()),
      path_(path) {}

} // namespace tessaly::db
