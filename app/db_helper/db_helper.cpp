#include "app/db_helper/db_helper.h"

#include "app/core/json.h"
#include "app/core/log.h"
#include "app/db_helper/database_location.h"
#include "app/sync/weekly_roster_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace tessaly::db {

using namespace std::chrono_literals;

// ---- lock token and transaction ------------------------------------------------------------

DbLockToken::DbLockToken(DBHelper* owner) : state_(std::make_shared<State>(State{owner, true})) {}

DbLockToken::~DbLockToken() {
    state_->active = false;
}

DbTransaction::DbTransaction(const DbLockToken& lock, QSqlDatabase db) : helper_(lock.helper()) {
    if (!lock.heldFor(helper_))
        throw DatabaseException(QStringLiteral("A transaction needs the database write lock."));
    const auto kind = helper_.transactionDepth_ > 0 ? SqlTransaction::Kind::Savepoint
                                                    : SqlTransaction::Kind::Immediate;
    tx_ = std::make_unique<SqlTransaction>(std::move(db), kind);
    ++helper_.transactionDepth_;
}

DbTransaction::~DbTransaction() {
    tx_.reset();
    --helper_.transactionDepth_;
}

void DbTransaction::commit() {
    tx_->commit();
}

// ---- instance and opening --------------------------------------------------------------------

DBHelper& DBHelper::instance() {
    // Lives for the whole run and is never closed, like its connection.
    static DBHelper* helper = new DBHelper(Options{databaseFilePath(), {}});
    return *helper;
}

DBHelper::DBHelper(Options options) : options_(std::move(options)) {
    static quint64 counter = 0;
    connectionName_ = QStringLiteral("tessaly.db#") + QString::number(++counter);
    if (!options_.retryDelay)
        options_.retryDelay = [](std::chrono::milliseconds d) { return async::delay(d); };
}

DBHelper::~DBHelper() {
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

QCoro::Task<QSqlDatabase> DBHelper::database() {
    if (db_.isValid() && db_.isOpen())
        co_return QSqlDatabase(db_); // a copy: g++ 12 would move a member named in co_return

    // Lambdas and other temporaries stay out of co_await expressions throughout: g++ 12
    // destroys such temporaries twice.
    auto opening = openInFlight_.run([this] { return openFile(); });
    co_return co_await std::move(opening);
}

void DBHelper::openConnection(QSqlDatabase& db) {
    const QFileInfo file(options_.filePath);
    if (!QDir().mkpath(file.absolutePath()))
        throw DatabaseException(QStringLiteral("Cannot create the database folder ") +
                                file.absolutePath());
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

QCoro::Task<QSqlDatabase> DBHelper::openFile() {
    QSqlDatabase db;
    try {
        openConnection(db);
        int version = selectValue(db, QStringLiteral("PRAGMA user_version")).toInt();
        if (version != kSchemaVersion) {
            SqlTransaction tx(db, SqlTransaction::Kind::Exclusive);
            version = selectValue(db, QStringLiteral("PRAGMA user_version")).toInt();
            if (version == 0)
                onCreate(db);
            else if (version < kSchemaVersion)
                onUpgrade(db, version, kSchemaVersion);
            if (version != kSchemaVersion)
                execSql(db,
                        QStringLiteral("PRAGMA user_version = ") + QString::number(kSchemaVersion));
            tx.commit();
        }
        onOpen(db);
    } catch (const DatabaseException& e) {
        if (db.isValid())
            db.close();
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
    ++openCount_;
    co_return db;
}

bool DBHelper::mustWaitForTransaction(const DbLockToken* lock) const {
    return transactionOpen() && !(lock && lock->heldFor(*this));
}

QCoro::Task<SqlRows> DBHelper::rawQuery(QString sql, QVariantList args, const DbLockToken* lock) {
    if (mustWaitForTransaction(lock)) {
        auto queued = withDbWriteLock(
            [this, sql, args](const DbLockToken& t) { return rawQuery(sql, args, &t); });
        co_return co_await std::move(queued);
    }
    const QSqlDatabase db = co_await database();
    co_return selectRows(db, sql, args);
}

QCoro::Task<int> DBHelper::rawExecute(QString sql, QVariantList args, const DbLockToken* lock) {
    if (mustWaitForTransaction(lock)) {
        auto queued = withDbWriteLock(
            [this, sql, args](const DbLockToken& t) { return rawExecute(sql, args, &t); });
        co_return co_await std::move(queued);
    }
    const QSqlDatabase db = co_await database();
    co_return execCount(db, sql, args);
}

QCoro::Task<void> DBHelper::runSchemaStep(void (DBHelper::*step)(const QSqlDatabase&),
                                          const DbLockToken* lock) {
    if (mustWaitForTransaction(lock)) {
        auto queued =
            withDbWriteLock([this, step](const DbLockToken& t) { return runSchemaStep(step, &t); });
        co_await std::move(queued);
        co_return;
    }
    const QSqlDatabase db = co_await database();
    (this->*step)(db);
}

QCoro::Task<void> DBHelper::ensureGameProgressTable(const DbLockToken* lock) {
    return runSchemaStep(&DBHelper::ensureGameProgressTableStep, lock);
}

QCoro::Task<void> DBHelper::ensureStudentGameAwardsTable(const DbLockToken* lock) {
    return runSchemaStep(&DBHelper::ensureStudentGameAwardsTableStep, lock);
}

QCoro::Task<void> DBHelper::ensureTablesExist(QSqlDatabase db) {
    ensureCoreTables(db);
    co_return;
}

// ---- centre purge ----------------------------------------------------------------------------

QCoro::Task<void> DBHelper::purgeFranchiseScopedCache(QStringList ids) {
    QStringList unique;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !unique.contains(id))
            unique.append(id);
    }
    if (unique.isEmpty())
        co_return;

    auto purge = withDbWriteLock([this, &unique](const DbLockToken& lock) -> QCoro::Task<void> {
        const QSqlDatabase db = co_await database();
        const QString in = QStringLiteral(" WHERE franchise_id IN (") +
                           placeholders(int(unique.size())) + QLatin1Char(')');
        QVariantList args;
        for (const QString& id : unique)
            args.append(id);
        DbTransaction tx(lock, db);
        tx.exec(QStringLiteral("DELETE FROM schedule") + in, args);
        sync::WeeklyRosterCache::ensure(tx.db());
        tx.exec(QStringLiteral("DELETE FROM schedule_weekly_days") + in, args);
        tx.exec(QStringLiteral("DELETE FROM catchup_requests") + in, args);
        tx.exec(QStringLiteral("DELETE FROM students") + in, args);
        tx.commit();
    });
    co_await std::move(purge);
    debugLog(QStringLiteral("🧹 Purged local franchise cache for ids=[") +
             unique.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

// ---- identity record -------------------------------------------------------------------------

QCoro::Task<void> DBHelper::saveIdentityAuthState(IdentityAuthState state) {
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
    row.insert(QStringLiteral("updated_at"), QDateTime::currentMSecsSinceEpoch());

    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        QString failure;
        bool locked = false;
        try {
            auto attemptTask =
                withDbWriteLock([this, &row](const DbLockToken&) -> QCoro::Task<void> {
                    const QSqlDatabase db = co_await database();
                    ensureIdentityAuthStateTable(db);
                    insertRow(db, QStringLiteral("identity_auth_state"), row, OnConflict::Replace);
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
            co_await options_.retryDelay(attempt * 120ms);
            continue;
        }
        debugLog(QStringLiteral("[db] identity_auth_state save failed after ") +
                 QString::number(attempt) + QStringLiteral(" attempts: ") + failure);
        co_return;
    }
}

} // namespace tessaly::db
