#pragma once

#include "app/app_database/app_database.h"
#include "app/db_helper/db_helper.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace tessaly::test {

// A file with the application's whole schema (its table modules and progress links), as
// start-up opens it. Header-only, so child processes of tests can use it too.
inline db::DBHelper::Options applicationSchema(QString filePath) {
    db::DBHelper::Options options = app::applicationDatabaseOptions();
    options.filePath = std::move(filePath);
    return options;
}

// A tessaly.db in a temporary folder, with its own DBHelper and a separate, short-lived
// connection for looking at the file independently of the code under test.
class TempDatabase {
public:
    TempDatabase();
    ~TempDatabase();

    QString dir() const { return dir_.path(); }
    QString path() const;

    // The helper on this file, made on first use. reopen() drops it so the next call opens the
    // file afresh, as a new run of the program would.
    db::DBHelper& helper();
    void reopen();
    std::unique_ptr<db::DBHelper> makeHelper(db::DBHelper::RetryDelay retryDelay = {}) const;

    // Independent looks at the file (each opens and closes a connection of its own).
    int userVersion() const;
    QString integrityCheck() const;
    // One line "type name on table: sql" per schema object, sorted.
    QStringList schemaDump() const;
    QStringList columns(const QString& table) const;
    QList<QVariantMap> rows(const QString& sql, const QVariantList& args = {}) const;
    QVariant value(const QString& sql, const QVariantList& args = {}) const;
    void exec(const QString& sql, const QVariantList& args = {}) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::DBHelper> helper_;
};

// Runs the sqlite3 program on a file with the script on its standard input. Empty on success,
// else what went wrong.
QString runSqlite3(const QString& file, const QByteArray& script);

// Another process (the sqlite3 program) holding an exclusive lock on a file until released.
class ExternalLock {
public:
    explicit ExternalLock(const QString& file);
    ~ExternalLock();
    bool held() const { return held_; }
    void release();

private:
    QProcess process_;
    bool held_ = false;
};

} // namespace tessaly::test
