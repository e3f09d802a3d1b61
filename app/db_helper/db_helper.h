#pragma once

#include "app/core/async.h"
#include "app/db_helper/database_error.h"
#include "app/db_helper/sql.h"
#include "app/sync/serial_work.h"

#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>

namespace tessaly::db {

class DBHelper;

// Proof that the holder runs inside a locked write of one DBHelper. Only the locked action and
// the work it awaits get it; work it leaves running must not, and queues like anyone else.
// A token whose action has ended no longer counts as held.
class DbLockToken {
public:
    DbLockToken(const DbLockToken&) = delete;
    DbLockToken& operator=(const DbLockToken&) = delete;
    ~DbLockToken();

    bool heldFor(const DBHelper& helper) const {
        return state_->active && state_->owner == &helper;
    }
    DBHelper& helper() const { return *state_->owner; }

private:
    friend class DBHelper;
    explicit DbLockToken(DBHelper* owner);
    struct State {
        DBHelper* owner;
        bool active = true;
    };
    std::shared_ptr<State> state_;
};

// A transaction of the shared connection. It can only be opened with the write lock held, so
// two coroutines never hold one at once; inside another transaction it becomes a savepoint.
// Rolls back unless committed. Never co_await while it is open.
class DbTransaction {
public:
    DbTransaction(const DbLockToken& lock, QSqlDatabase db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void commit();
    const QSqlDatabase& db() const { return tx_->db(); }

    QSqlQuery exec(const QString& sql, const QVariantList& args = {}) const {
        return execSql(db(), sql, args);
    }
    SqlRows select(const QString& sql, const QVariantList& args = {}) const {
        return selectRows(db(), sql, args);
    }
    void insert(const QString& table, const QVariantMap& values,
                OnConflict onConflict = OnConflict::Abort) const {
        insertRow(db(), table, values, onConflict);
    }

private:
    DBHelper& helper_;
    std::unique_ptr<SqlTransaction> tx_;
};

// The arguments of the identity record.
struct IdentityAuthState {
    QString persona;
    QString userId;
    QString franchiseSlug;
    QString guardianSlug;
    QStringList roles;
    QStringList studentSlugs;
    bool cloudConnected = false;
};

// The application's one SQLite database, tessaly.db: opened once through one connection and
// never closed, created or brought up to the current schema on open, with one serial write
// queue. Every operation is a task so the database can move off the GUI thread later.
class DBHelper {
public:
    static constexpr int kSchemaVersion = 7;

    using RetryDelay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    struct Options {
        QString filePath;
        // How the identity record waits between attempts; tests record instead of waiting.
        RetryDelay retryDelay;
    };

    // The process-wide database at databaseFilePath().
    static DBHelper& instance();

    // A database of its own at the given file (tests, tools).
    explicit DBHelper(Options options);
    ~DBHelper();
    DBHelper(const DBHelper&) = delete;
    DBHelper& operator=(const DBHelper&) = delete;

    const QString& filePath() const { return options_.filePath; }

    // The open connection; the first call opens the file (shared by callers that arrive while
    // it opens). A failed open is not remembered: the next call tries again. A damaged file
    // fails with DatabaseDamagedException and is left untouched.
    QCoro::Task<QSqlDatabase> database();
    // Successful opens so far; the outbox re-ensures its tables when this moves.
    quint64 openCount() const { return openCount_; }

    // Runs action(token) after every earlier locked write has finished and answers its result
    // or rethrows its failure; a failure does not hold up later writes. With the token of the
    // running locked action the action runs at once (nested use never waits for itself).
    template <class F>
    auto withDbWriteLock(F action, const DbLockToken* held = nullptr)
        -> std::invoke_result_t<F&, const DbLockToken&>;

    // Makes the outbox, settings and identity tables (and their columns) exist.
    QCoro::Task<void> ensureTablesExist(QSqlDatabase db);

    // Deletes the roster, weekly roster, catch-up and learner rows of the given centres in one
    // transaction. Blank ids are dropped; with none left nothing runs.
    QCoro::Task<void> purgeFranchiseScopedCache(QStringList ids);

    // Stores the signed-in identity of a persona. Retries while another connection holds the
    // file locked; never fails towards the caller.
    QCoro::Task<void> saveIdentityAuthState(IdentityAuthState state);

    // Statements outside a transaction. While a locked action holds a transaction open, a caller
    // without its token waits for it to end instead of slipping into it.
    QCoro::Task<SqlRows> rawQuery(QString sql, QVariantList args = {},
                                  const DbLockToken* lock = nullptr);
    QCoro::Task<int> rawExecute(QString sql, QVariantList args = {},
                                const DbLockToken* lock = nullptr);

    bool transactionOpen() const { return transactionDepth_ > 0; }

    // Tables made at first use by the features that keep game progress and XP awards (with the
    // arcade cloud and reward account tables), not when the file is opened. Inside a locked
    // action pass its token.
    QCoro::Task<void> ensureGameProgressTable(const DbLockToken* lock = nullptr);
    QCoro::Task<void> ensureStudentGameAwardsTable(const DbLockToken* lock = nullptr);

private:
    friend class DbTransaction;
    friend class DbLockToken;

    template <class T, class F> static QCoro::Task<T> runHeld(F action, const DbLockToken& held);
    template <class T, class F> static QCoro::Task<T> runLocked(DBHelper* self, F action);

    QCoro::Task<QSqlDatabase> openFile();
    void openConnection(QSqlDatabase& db);
    bool mustWaitForTransaction(const DbLockToken* lock) const;

    // Schema steps (creation, upgrade, open and the ensure steps of each table).
    void onCreate(QSqlDatabase& db);
    void onUpgrade(QSqlDatabase& db, int oldVersion, int newVersion);
    void onOpen(QSqlDatabase& db);
    void ensureColumn(const QSqlDatabase& db, const QString& table, const QString& column,
                      const QString& definition);
    void ensureCoreTables(const QSqlDatabase& db);
    void ensureAvatarColumn(const QSqlDatabase& db);
    void ensureScheduleTable(const QSqlDatabase& db);
    void ensureCatchupTable(const QSqlDatabase& db);
    void ensureDoAtHomeColumns(const QSqlDatabase& db);
    void ensureResultsMetricsColumns(const QSqlDatabase& db);
    void ensureResultsLessonXpColumns(const QSqlDatabase& db);
    void ensureSelectedFilesTable(const QSqlDatabase& db);
    void ensureArcadePlayersTable(const QSqlDatabase& db);
    void ensureArcadeStatsTable(const QSqlDatabase& db);
    void ensureStudentSettingsTable(const QSqlDatabase& db);
    void ensureSyncQueueTable(const QSqlDatabase& db);
    void ensureStudentNumberColumnAndIndex(const QSqlDatabase& db);
    void ensureStudentColumnsSecondGroup(const QSqlDatabase& db);
    void ensureStudentColumnsOpenGroup(const QSqlDatabase& db);
    void ensureGamificationTables(const QSqlDatabase& db);
    void ensureStudentSectionProgressTable(const QSqlDatabase& db);
    void ensureStoryCompletionsTable(const QSqlDatabase& db);
    void ensureEvaluationRequestsTable(const QSqlDatabase& db);
    void ensureIdentityAuthStateTable(const QSqlDatabase& db);

    void ensureGameProgressTableStep(const QSqlDatabase& db);
    void ensureStudentGameAwardsTableStep(const QSqlDatabase& db);
    QCoro::Task<void> runSchemaStep(void (DBHelper::*step)(const QSqlDatabase&),
                                    const DbLockToken* lock);

    Options options_;
    QString connectionName_;
    QSqlDatabase db_;
    quint64 openCount_ = 0;
    async::SharedInFlight<QSqlDatabase> openInFlight_;
    sync::SerialWork writeQueue_;
    int transactionDepth_ = 0;
    bool coreTablesLogged_ = false;
};

template <class T, class F> QCoro::Task<T> DBHelper::runHeld(F action, const DbLockToken& held) {
    co_return co_await action(held);
}

template <class T, class F> QCoro::Task<T> DBHelper::runLocked(DBHelper* self, F action) {
    DbLockToken token(self);
    co_return co_await action(token);
}

template <class F>
auto DBHelper::withDbWriteLock(F action, const DbLockToken* held)
    -> std::invoke_result_t<F&, const DbLockToken&> {
    using TaskT = std::invoke_result_t<F&, const DbLockToken&>;
    using T = typename TaskT::value_type;
    if (held && held->heldFor(*this))
        return runHeld<T>(std::move(action), *held);
    return writeQueue_.run([this, action = std::move(action)]() mutable {
        return runLocked<T>(this, std::move(action));
    });
}

} // namespace tessaly::db
