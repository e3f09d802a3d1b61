#pragma once

#include "app/core/errors.h"

#include <QString>

class QSqlError;

namespace tessaly::db {

// A statement or the file itself failed. The message carries SQLite's own text ("database is
// locked", "no such table: x") and never a bound value.
class DatabaseException : public TessalyException {
public:
    explicit DatabaseException(QString message, int sqliteCode = -1)
        : TessalyException(std::move(message)), sqliteCode_(sqliteCode) {}

    static DatabaseException fromError(const QSqlError& error, const QString& statement);

    // SQLite's primary result code, -1 when the failure did not come from SQLite.
    int sqliteCode() const noexcept { return sqliteCode_; }
    // Another connection (often another process) holds the file's lock.
    bool isLocked() const;
    // The file is not a database or its pages are corrupt.
    bool isDamaged() const noexcept { return sqliteCode_ == 11 || sqliteCode_ == 26; }

private:
    int sqliteCode_;
};

// The file on disk cannot be read as a database. It is kept exactly as it is.
class DatabaseDamagedException : public DatabaseException {
public:
    DatabaseDamagedException(const QString& path, const DatabaseException& cause);
    const QString& path() const noexcept { return path_; }

private:
    QString path_;
};

} // namespace tessaly::db
