/*
 * Opens the SQLite file on first use and runs reads and writes as plain functions inside a
 * transaction, with schema steps, raw statements and a few row operations built on top. A call
 * goes through runRead or runWrite, which await open() and then run the function without a further
 * await. activeRead_ and activeWrite_ point to the running transaction and decide whether a call
 * joins it or starts its own. openCount_ rises with each opening, so prepared statements and
 * remembered table names can tell that they belong to an earlier one. setUpInstance() has to come
 * before the first instance().
 */
#include "app/db_helper/db_helper.h"

#include "app/core/json.h"
#include "app/core/log.h"
#include "app/db_helper/database_location.h"
#include "app/db_helper/row_ops_internal.h"
#include "app/db_helper/sql_internal.h"
#include "app/db_helper/weekly_roster_table.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <optional>

namespace tessaly::db {

using namespace std::chrono_literals;

// ---- lock token and transaction ------------------------------------------------------------

DbLockToken::DbLockToken(DBHelper* owner) : state_(std::make_shared<State>(State{owner, true})) {}

// The state is shared, so whoever still holds it can see that the token is gone.
DbLockToken::~DbLockToken() {
    state_->active = false;
}

// ---- transactions ----------------------------------------------------------------------------

SqlRows ReadTx::select(const QString& sql, const QVariantList& args) const {
    return selectRows(db_, sql, args);
}

QVariant ReadTx::selectValue(const QString& sql, const QVariantList& args) const {
    return db::selectValue(db_, sql, args);
}

SqlRows ReadTx::selectRepeated(const QString& sql, const QVariantList& args) const {
    return helper_.repeatedStatements().select(sql, args);
}

QStringList ReadTx::tableColumns(const QString& table) const {
    return db::tableColumns(db_, table);
}

bool ReadTx::hasTable(const QString& table) const {
    // What is remembered about tables holds for one opening of the file only. Within it, a table
    // seen once is not looked up again, while a missing one is remembered only until the next
    // completed write.
    if (helper_.tablesSeenOpen_ != helper_.openCount_) {
        helper_.tablesSeen_.clear();
        helper_.tablesMissing_.clear();
        helper_.tablesSeenOpen_ = helper_.openCount_;
    }
    if (helper_.tablesSeen_.contains(table))
        return true;
    // Inside a write the table may be one of its own, gone again if it rolls back: looked up.
    const bool reading = !helper_.activeWrite_;
    if (reading && helper_.tablesMissing_.contains(table))
        return false;
    const bool found =
        db::selectValue(
            db_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
            {table})
            .isValid();
    if (reading)
        (found ? helper_.tablesSeen_ : helper_.tablesMissing_).insert(table);
    return found;
}

int WriteTx::exec(const QString& sql, const QVariantList& args) const {
    return execCount(db_, sql, args);
}

int WriteTx::execRepeated(const QString& sql, const QVariantList& args) const {
    return helper_.repeatedStatements().exec(sql, args);
}

// EachTime prepares the statement for this one row. Otherwise the SQL text and its values are
// built separately and the text goes to the kept statements, which suits loops that insert many
// rows of the same shape.
QVariant WriteTx::insert(const QString& table, const QVariantMap& values, OnConflict onConflict,
                         Prepared prepared) const {
    if (prepared == Prepared::EachTime)
        return insertRow(db_, helper_.writableColumns_, table, values, onConflict);
    QVariantList args;
    const QString sql = insertStatement(helper_.writableColumns_, table, values, onConflict, args);
    return helper_.repeatedStatements().insert(sql, args);
}

// A savepoint is named by its depth: one after another at a level reuse the name, and so the
// prepared statements of a loop that runs each step in a savepoint of its own.
int WriteTx::beginSavepoint(QString& name) const {
    const int level = savepointDepth_ + 1;
    name = QStringLiteral("unit_") + QString::number(level);
    execRepeated(QStringLiteral("SAVEPOINT ") + name);
    // Raised only after SAVEPOINT has succeeded, so a failure leaves the depth as it was. The
    // outermost savepoint is "unit_1", one inside it "unit_2".
    savepointDepth_ = level;
    return level;
}

// Also when a RELEASE that failed is followed by the rollback: the level is set, not counted.
void WriteTx::endSavepoint(const QString& name, int level, bool keep) const {
    // If RELEASE fails at level 2 and the rollback follows with the same level, the depth is set
    // to 1 both times; counting down would have reached 0.
    savepointDepth_ = level - 1;
    if (keep) {
        execRepeated(QStringLiteral("RELEASE ") + name);
        return;
    }
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE has to follow
        // to remove it.
        execRepeated(QStringLiteral("ROLLBACK TO ") + name);
        execRepeated(QStringLiteral("RELEASE ") + name);
    } catch (const std::exception& e) {
        // Logged and not thrown, so it cannot take the place of the failure that led to the
        // rollback.
        debugLog(QStringLiteral("[db] savepoint rollback: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> DBHelper::runRead(std::function<void(ReadTx&)> body) {
    // SQLite does not nest BEGIN, so the inner read uses the running transaction. Inside a write
    // it therefore sees changes that are not committed yet.
    if (activeWrite_ || activeRead_) {
        // Called from inside a running function: it already has the file to itself.
        ReadTx inner(*this, db_);
        body(inner);
        co_return;
    }
    co_await open();
    // Deferred takes no lock until the first statement, and all selects of the body then see the
    // same state of the file.
    SqlTransaction tx(db_, SqlTransaction::Kind::Deferred);
    ReadTx reader(*this, db_);
    activeRead_ = &reader;
    try {
        body(reader);
    } catch (...) {
        // reader is a local object, so the pointer has to be cleared on both ways out; left set,
        // it would make later reads join a transaction that has ended.
        activeRead_ = nullptr;
        throw;
    }
    activeRead_ = nullptr;
    tx.commit();
}

// Called inside a running write, this skips the opening and joins that write. Inside a read it is
// refused, as the read's transaction was not begun for writing.
QCoro::Task<void> DBHelper::runWrite(std::function<void(WriteTx&)> body) {
    if (activeRead_)
        throw DatabaseException(QStringLiteral("A write cannot start inside a read."));
    if (!activeWrite_)
        co_await open();
    // Nothing is awaited from here to the commit, so no other coroutine on this thread can get in
    // between.
    writeNow(body);
}

// The outermost call owns the transaction and runs the after-commit steps. A call made while a
// write is active becomes a savepoint of it, so its changes land only if the outer write commits.
void DBHelper::writeNow(const std::function<void(WriteTx&)>& body) {
    if (WriteTx* outer = activeWrite_) {
        try {
            outer->savepoint([&body](WriteTx& tx) { body(tx); });
        } catch (...) {
            // The caller of a nested write cannot await it; its failure fails the whole write.
            if (!outer->nestedFailure_)
                outer->nestedFailure_ = std::current_exception();
            throw;
        }
        return;
    }
    // Kept outside the block so that the list outlives the transaction. The steps run once
    // activeWrite_ is cleared and the commit is done, so they see the stored change and may start
    // writes of their own.
    std::vector<std::function<void()>> announcements;
    {
        // Immediate asks for the write lock at BEGIN, so a locked file fails before the body has
        // run instead of halfway through it.
        SqlTransaction sql(db_, SqlTransaction::Kind::Immediate);
        WriteTx tx(*this, db_, &announcements);
        activeWrite_ = &tx;
        try {
            body(tx);
            // The body may return normally although a nested write failed, since that exception
            // sits in a task nobody awaited. Rethrowing it before the commit rolls everything
            // back.
            if (tx.nestedFailure_)
                std::rethrow_exception(tx.nestedFailure_);
        } catch (...) {
            activeWrite_ = nullptr;
            throw;
        }
        activeWrite_ = nullptr;
        // If the commit throws, the after-commit steps are skipped, as nothing has landed.
        sql.commit();
    }
    // Tables are made only by writes.
    tablesMissing_.clear();
    for (const auto& announce : announcements) {
        // Each step has its own try, so a failing one does not keep the later ones from running.
        try {
            announce();
        } catch (const std::exception& e) {
            // The change has landed; a listener's failure must not read as a failed write.
            debugLog(QStringLiteral("[db] after-commit step failed: ") +
                     QString::fromUtf8(e.what()));
        }
    }
}

// ---- instance and opening --------------------------------------------------------------------

namespace {

// options waits here until instance() takes it; made then turns later set-ups into no-ops.
struct InstanceSetUp {
    std::optional<DBHelper::Options> options;
    bool made = false;
};

// A static inside a function is made on first use, so it does not depend on the order in which
// source files initialise their globals.
InstanceSetUp& instanceSetUp() {
    static InstanceSetUp setUp;
    return setUp;
}

} // namespace

// Before the first instance() a later call replaces the earlier options; afterwards calls have no
// effect.
void DBHelper::setUpInstance(Options options) {
    InstanceSetUp& setUp = instanceSetUp();
    if (!setUp.made)
        setUp.options = std::move(options);
}

DBHelper& DBHelper::instance() {
    // Lives for the whole run and is never closed, like its connection.
    static DBHelper* helper = [] {
        InstanceSetUp& setUp = instanceSetUp();
        // When the initialiser of a static throws, the static stays unset, so a call after a
        // proper set-up runs it again and succeeds.
        if (!setUp.options)
            throw DatabaseException(
                QStringLiteral("The application database is used before start-up has set it up."));
        Options options = std::move(*setUp.options);
        setUp.options.reset();
        setUp.made = true;
        if (options.filePath.isEmpty())
            options.filePath = databaseFilePath();
        return new DBHelper(std::move(options));
    }();
    return *helper;
}

// Qt keeps connections in one process-wide list by name, so the counter gives each helper a name
// of its own. writableColumns_ is built from the member options_, since the parameter has been
// moved from by then.
DBHelper::DBHelper(Options options)
    : options_(std::move(options)), writableColumns_(options_.tables) {
    static quint64 counter = 0;
    connectionName_ = QStringLiteral("tessaly.db#") + QString::number(++counter);
    if (!options_.retryDelay)
        options_.retryDelay = [](std::chrono::milliseconds d) { return async::delay(d); };
}

DBHelper::~DBHelper() {
    // Its statements go before the connection they were prepared on.
    repeated_.reset();
    if (db_.isValid())
        db_.close();
    // Qt expects no QSqlDatabase handle to be left when a connection is removed, so the member is
    // emptied first.
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

RepeatedStatements& DBHelper::repeatedStatements() {
    // Prepared statements belong to the connection they were made on, so after a new opening the
    // old set is replaced.
    if (!repeated_ || repeatedOpen_ != openCount_) {
        repeated_ = std::make_unique<RepeatedStatements>(db_);
        repeatedOpen_ = openCount_;
    }
    return *repeated_;
}

QCoro::Task<void> DBHelper::open() {
    if (db_.isValid() && db_.isOpen())
        co_return;
    // Lambdas and other temporaries stay out of co_await expressions throughout: g++ 12
    // destroys such temporaries twice.
    auto opening = openInFlight_.run([this] { return openFile(); });
    co_await std::move(opening);
}

void DBHelper::openConnection(QSqlDatabase& db) {
    const QFileInfo file(options_.filePath);
    if (!QDir().mkpath(file.absolutePath()))
        throw DatabaseException(QStringLiteral("Cannot create the database folder ") +
                                file.absolutePath());
    // A connection left by an earlier failed opening is used again, as adding the same name twice
    // would replace it with a warning. The false keeps Qt from opening it before the options below
    // are set.
    db = QSqlDatabase::contains(connectionName_)
             ? QSqlDatabase::database(connectionName_, false)
             : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(file.absoluteFilePath());
    // No busy wait: it would block the GUI thread; a locked file fails at once and the caller
    // decides whether to try again.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open())
        throw DatabaseException::fromError(db.lastError(),
                                           QStringLiteral("open ") + file.absoluteFilePath());
}

// db_ is set only at the very end, so a file whose preparation failed is closed and does not pass
// for open; the next open() starts from the beginning.
QCoro::Task<QSqlDatabase> DBHelper::openFile() {
    QSqlDatabase db;
    try {
        openConnection(db);
        if (options_.synchronous >= 0)
            execSql(db, QStringLiteral("PRAGMA synchronous = ") +
                            QString::number(options_.synchronous));
        int version = selectValue(db, QStringLiteral("PRAGMA user_version")).toInt();
        if (version != kSchemaVersion) {
            SqlTransaction tx(db, SqlTransaction::Kind::Exclusive);
            // Read again under the exclusive lock, because another process may have prepared the
            // file since the first look. If the number now matches, nothing is created or
            // upgraded.
            version = selectValue(db, QStringLiteral("PRAGMA user_version")).toInt();
            // SQLite reports 0 for a file whose version was not set, which means the tables are
            // still to be made. A number above kSchemaVersion runs neither step.
            if (version == 0)
                onCreate(db);
            else if (version < kSchemaVersion)
                onUpgrade(db, version, kSchemaVersion);
            if (version != kSchemaVersion)
                execSql(db,
                        QStringLiteral("PRAGMA user_version = ") + QString::number(kSchemaVersion));
            // The tables and the version number commit together, so an interrupted upgrade leaves
            // the old number and is repeated at the next opening.
            tx.commit();
        }
        onOpen(db);
    } catch (const DatabaseException& e) {
        if (db.isValid())
            db.close();
        // Damage gets its own exception type, so callers can tell it from a failure that may pass,
        // such as a lock.
        if (e.isDamaged()) {
            debugLog(QStringLiteral("[db] ") + options_.filePath +
                     QStringLiteral(" cannot be read as a database; kept as it is: ") +
                     e.message());
            throw DatabaseDamagedException(options_.filePath, e);
        }
        throw;
    } catch (...) {
        if (db.isValid())
            db.close();
        throw;
    }
    db_ = db;
    // From here on, everything remembered under the previous count is out of date.
    ++openCount_;
    co_return db;
}

QCoro::Task<SqlRows> DBHelper::rawQuery(QString sql, QVariantList args, const DbLockToken*) {
    auto rows = read([&sql, &args](ReadTx& tx) { return tx.select(sql, args); });
    co_return co_await std::move(rows);
}

QCoro::Task<int> DBHelper::rawExecute(QString sql, QVariantList args, const DbLockToken*) {
    // Some pragmas refuse to run inside a transaction; one statement needs none, and nothing is
    // awaited between the open and the statement.
    if (!transactionOpen() &&
        sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive)) {
        co_await open();
        co_return execCount(db_, sql, args);
    }
    auto count = write([&sql, &args](WriteTx& tx) { return tx.exec(sql, args); });
    co_return co_await std::move(count);
}

QCoro::Task<void> DBHelper::runSchemaStep(void (DBHelper::*step)(const QSqlDatabase&)) {
    auto run = write([this, step](WriteTx& tx) { (this->*step)(tx.db_); });
    co_await std::move(run);
}

QCoro::Task<void> DBHelper::ensureGameProgressTable(const DbLockToken*) {
    // Every rewards read asks for it, and as a write it waits for every other write: once per
    // open file is enough.
    if (gameProgressEnsuredOpen_ == openCount_ && openCount_ != 0)
        co_return;
    auto run = write([this](WriteTx& tx) {
        ensureGameProgressTableStep(tx.db_);
        // Noted only after the commit, so a table creation that was rolled back is not taken as
        // done. The count is copied now, so the note refers to the opening in which the table was
        // made.
        tx.afterCommit([this, open = openCount_] { gameProgressEnsuredOpen_ = open; });
    });
    co_await std::move(run);
}

QCoro::Task<void> DBHelper::ensureStudentGameAwardsTable(const DbLockToken*) {
    return runSchemaStep(&DBHelper::ensureStudentGameAwardsTableStep);
}

QCoro::Task<void> DBHelper::ensureTablesExist() {
    return runSchemaStep(&DBHelper::ensureCoreTables);
}

// ---- centre purge ----------------------------------------------------------------------------

QCoro::Task<void> DBHelper::purgeFranchiseScopedCache(QStringList ids) {
    // Blank ids and repeats are dropped: " a", "a" and "" leave just "a". With none left the purge
    // ends before it builds any statement.
    QStringList unique;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !unique.contains(id))
            unique.append(id);
    }
    if (unique.isEmpty())
        co_return;

    // One write: it never waits for a locked action, so a locked action may await it.
    auto purge = write([this, &unique](WriteTx& tx) {
        // The same condition and values serve all the statements below that take them, so the
        // number of ? marks always matches the arguments.
        const QString in = QStringLiteral(" WHERE franchise_id IN (") +
                           placeholders(int(unique.size())) + QLatin1Char(')');
        QVariantList args;
        for (const QString& id : unique)
            args.append(id);
        deleteCentreSchedule(tx.db_, unique);
        tx.exec(QStringLiteral("DELETE FROM catchup_requests") + in, args);
        // Learners that leave the device take what is kept of their local changes with them.
        if (options_.learnerChangeMark)
            for (const SqlRow& row :
                 tx.select(QStringLiteral("SELECT slug FROM students") + in, args))
                markLearnerChangeInTx(tx, RosterChange::Deactivate,
                                      row.value(QStringLiteral("slug")).toString());
        // Comes after the loop, which reads the slugs from the very rows deleted here.
        tx.exec(QStringLiteral("DELETE FROM students") + in, args);
    });
    co_await std::move(purge);
    debugLog(QStringLiteral("🧹 Purged local franchise cache for ids=[") +
             unique.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

// ---- identity record -------------------------------------------------------------------------

QCoro::Task<void> DBHelper::saveIdentityAuthState(IdentityAuthState state) {
    // The save makes up to five attempts, and only a locked file leads to another one. A failed
    // write is logged and not thrown, so callers cannot tell it from a successful save.
    const QString persona = state.persona.trimmed();
    if (persona.isEmpty())
        co_return;

    auto toJsonArray = [](const QStringList& items) {
        Json array = Json::array();
        for (const QString& item : items)
            array.push_back(json::toStd(item));
        return QString::fromUtf8(json::dump(array));
    };
    QVariantMap row;
    row.insert(QStringLiteral("persona"), persona);
    row.insert(QStringLiteral("user_id"), state.userId.trimmed());
    row.insert(QStringLiteral("franchise_slug"), state.franchiseSlug.trimmed());
    row.insert(QStringLiteral("guardian_slug"), state.guardianSlug.trimmed());
    row.insert(QStringLiteral("roles_json"), toJsonArray(state.roles));
    row.insert(QStringLiteral("student_slugs_json"), toJsonArray(state.studentSlugs));
    row.insert(QStringLiteral("cloud_connected"), state.cloudConnected ? 1 : 0);
    // Stored as milliseconds since 1970, unlike the text from rowops::nowText() that renameParent
    // writes.
    row.insert(QStringLiteral("updated_at"), QDateTime::currentMSecsSinceEpoch());

    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        // Carried out of the handlers, because the wait before the next attempt is a co_await and
        // cannot stand inside a catch.
        QString failure;
        bool locked = false;
        try {
            auto attemptTask = write([this, &row](WriteTx& tx) {
                ensureIdentityAuthStateTable(tx.db_);
                tx.insert(QStringLiteral("identity_auth_state"), row, OnConflict::Replace);
            });
            co_await std::move(attemptTask);
            co_return;
        } catch (const DatabaseException& e) {
            failure = e.message();
            locked = e.isLocked();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (locked && attempt < kAttempts) {
            // The waits grow by 120 ms: 120, 240, 360 and 480, about 1.2 seconds in all before the
            // fifth and last attempt.
            co_await options_.retryDelay(attempt * 120ms);
            continue;
        }
        debugLog(QStringLiteral("[db] identity_auth_state save failed after ") +
                 QString::number(attempt) + QStringLiteral(" attempts: ") + failure);
        co_return;
    }
}

// Returns the timestamp it wrote, so the caller can use the same updated_at without reading the
// row again. It is returned even when no parent has this id.
QCoro::Task<QString> DBHelper::renameParent(qint64 parentId, QString name) {
    const QString now = rowops::nowText();
    auto write = this->write([&](WriteTx& tx) {
        tx.exec(QStringLiteral("UPDATE parents SET name = ?, updated_at = ? WHERE id = ?"),
                {name, now, parentId});
    });
    co_await std::move(write);
    co_return now;
}

} // namespace tessaly::db
