/*
 * Gives a test two separate routes to one database file in a temporary folder: a helper built on
 * demand with the application's options, and a new QSQLITE connection for each direct query. The
 * direct queries all pass through rows(), which runs the SQL inside withConnection and copies the
 * result into plain maps before the connection closes. Errors on that route are thrown as
 * std::runtime_error. The parts that start the sqlite3 program report trouble through a returned
 * string or a flag instead.
 */
#include "tests/support/temp_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace tessaly::test {

namespace {

// Runs f with a connection of its own to the file and removes the connection afterwards.
template <class F> auto withConnection(const QString& file, F f) {
    // The number keeps connection names apart (temp-database-look-1, then -2), because addDatabase
    // replaces a connection whose name is already in use.
    static int counter = 0;
    const QString name = QStringLiteral("temp-database-look-") + QString::number(++counter);
    // Declared before db so that it is destroyed after it: Qt wants no QSqlDatabase handle left
    // when a connection is removed. It also runs when open() fails and the function throws.
    struct Remove {
        QString name;
        ~Remove() { QSqlDatabase::removeDatabase(name); }
    } remove{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (!db.open())
        throw std::runtime_error("cannot open " + file.toStdString());
    struct Close {
        QSqlDatabase& db;
        ~Close() { db.close(); }
    } close{db};
    // The result outlives the connection, so f must return copied data, not a query or a database
    // handle.
    return f(db);
}

// The query is local, so it is gone before withConnection closes the database. Arguments fill the
// ? placeholders from left to right.
QList<QVariantMap> runRows(QSqlDatabase& db, const QString& sql, const QVariantList& args) {
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(QString(QStringLiteral("prepare: ") + q.lastError().text() +
                                         QStringLiteral(" in ") + sql)
                                     .toStdString());
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw std::runtime_error(
            QString(QStringLiteral("exec: ") + q.lastError().text() + QStringLiteral(" in ") + sql)
                .toStdString());
    QList<QVariantMap> out;
    // A statement that yields no rows skips the loop and gives an empty list, which is why exec()
    // can share this path.
    while (q.next()) {
        QVariantMap row;
        // Rows are keyed by column name, so of two columns with the same name the later value
        // stays: SELECT 1 AS a, 2 AS a gives one entry, a = 2.
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        out.append(row);
    }
    return out;
}

} // namespace

TempDatabase::TempDatabase() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
}

TempDatabase::~TempDatabase() {
    // The helper must let go of the file before dir_ deletes the folder.
    helper_.reset();
}

QString TempDatabase::path() const {
    return QDir(dir_.path()).filePath(QStringLiteral("tessaly.db"));
}

// The reference holds until reopen() or the destructor drops the helper.
db::DBHelper& TempDatabase::helper() {
    if (!helper_)
        helper_ = makeHelper();
    return *helper_;
}

void TempDatabase::reopen() {
    helper_.reset();
}

// Each call builds another helper on the same file, owned by the caller and unaffected by
// reopen(). The argument replaces the retry delay in the options even when it is left empty.
std::unique_ptr<db::DBHelper> TempDatabase::makeHelper(db::DBHelper::RetryDelay retryDelay) const {
    db::DBHelper::Options options = applicationSchema(path());
    options.retryDelay = std::move(retryDelay);
    return std::make_unique<db::DBHelper>(std::move(options));
}

int TempDatabase::userVersion() const {
    return value(QStringLiteral("PRAGMA user_version")).toInt();
}

QString TempDatabase::integrityCheck() const {
    return value(QStringLiteral("PRAGMA integrity_check")).toString();
}

// Indexes SQLite creates by itself have a null sql, so their lines end after the colon.
QStringList TempDatabase::schemaDump() const {
    QStringList lines;
    for (const QVariantMap& row : rows(QStringLiteral(
             "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")))
        lines.append(row.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
                     row.value(QStringLiteral("name")).toString() + QStringLiteral(" on ") +
                     row.value(QStringLiteral("tbl_name")).toString() + QStringLiteral(": ") +
                     row.value(QStringLiteral("sql")).toString());
    return lines;
}

QStringList TempDatabase::columns(const QString& table) const {
    QStringList names;
    for (const QVariantMap& row :
         rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

QList<QVariantMap> TempDatabase::rows(const QString& sql, const QVariantList& args) const {
    return withConnection(path(), [&](QSqlDatabase& db) { return runRows(db, sql, args); });
}

// No rows gives an invalid QVariant. The map is sorted by name, so with several columns this is
// the one whose name sorts first, not the one selected first.
QVariant TempDatabase::value(const QString& sql, const QVariantList& args) const {
    const auto result = rows(sql, args);
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

void TempDatabase::exec(const QString& sql, const QVariantList& args) const {
    rows(sql, args);
}

QString runSqlite3(const QString& file, const QByteArray& script) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!p.waitForStarted(10000))
        return QStringLiteral("sqlite3 did not start: ") + p.errorString();
    p.write(script);
    // End of input is what makes sqlite3 exit; without it the wait below would run to its limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        return QStringLiteral("sqlite3 did not finish");
    }
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Text on standard error counts as failure even when the exit code is 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty())
        return QStringLiteral("sqlite3 failed (%1): %2").arg(p.exitCode()).arg(err);
    return {};
}

ExternalLock::ExternalLock(const QString& file) {
    process_.start(QStringLiteral("sqlite3"), {file});
    if (!process_.waitForStarted(10000))
        return;
    // The write channel stays open, so the process keeps waiting for input with its transaction
    // still open.
    process_.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Output is gathered across reads of up to 100 ms because the word may arrive in pieces; the
    // loop gives up after about 10 seconds.
    while (t.elapsed() < 10000 && !out.contains("locked")) {
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    held_ = out.contains("locked");
}

ExternalLock::~ExternalLock() {
    release();
}

void ExternalLock::release() {
    // Lets the destructor call this again after an explicit release, or when the program never
    // started.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("COMMIT;\n.quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000))
        process_.kill();
    held_ = false;
}

} // namespace tessaly::test
