#pragma once

#include "app/core/async.h"
#include "app/core/owned_task.h"
#include "app/core/serial_work.h"
#include "app/db_helper/database_error.h"
#include "app/db_helper/lesson_award.h"
#include "app/db_helper/outbox_link.h"
#include "app/db_helper/progress_links.h"
#include "app/db_helper/schema_columns.h"
#include "app/db_helper/sql.h"
#include "app/db_helper/student_rows.h"
#include "app/db_helper/table_module.h"
#include "app/db_helper/transaction.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace tessaly::db {

class DBHelper;
struct ResultRow;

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
        // SQLite's synchronous level for the connection; below 0 keeps SQLite's default
        // (benchmarks set 0 to leave out the wait for the disk).
        int synchronous = -1;
        // The tables of the subsystems above the database, made at the first use of the game
        // progress table in this order. The composition root hands in the application's.
        TableModules tables;
        // The rewards engine and arcade cloud steps of the progress writes; the composition root
        // hands in the application's.
        ProgressLinks links;
        // How the learner outbox rows are staged; without it none can be written.
        OutboxRowStage stageOutboxRow;
        // What the learner writes record of their change in their own write; the roster sits
        // above the database, so the composition root hands in its mark. None: nothing recorded.
        LearnerChangeMark learnerChangeMark;
    };

    // The process-wide database, made at its first use from the options start-up handed to
    // setUpInstance (an empty filePath is databaseFilePath() then). Used before that, it throws.
    static DBHelper& instance();
    // Before the first instance(): the options of the process-wide database. Once it is made,
    // the file is open for the run and a later call changes nothing.
    static void setUpInstance(Options options);

    // A database of its own at the given file (tests, tools).
    explicit DBHelper(Options options);
    ~DBHelper();
    DBHelper(const DBHelper&) = delete;
    DBHelper& operator=(const DBHelper&) = delete;

    // The owner of the work the database starts without waiting.
    QObject* taskOwner() { return &tasks_; }

    const QString& filePath() const { return options_.filePath; }
    // What a write may name when it inserts a map as a row: the database's own columns and
    // those of its table modules.
    const WritableColumns& writableColumns() const { return writableColumns_; }

    // Opens the file on the first call (shared by callers that arrive while it opens). A failed
    // open is not remembered: the next call tries again. A damaged file fails with
    // DatabaseDamagedException and is left untouched.
    QCoro::Task<void> open();

    // The one way to the file. fn is a plain function run with the file to itself, so nothing
    // is awaited inside a transaction and no other writer's statement can land in it. write
    // commits when fn returns and rolls back when it throws (the failure reaches the caller);
    // either answers fn's result. A write started from inside a running fn becomes a savepoint
    // of that one, and the whole write fails with it when it fails.
    template <class F> auto read(F fn) -> QCoro::Task<std::invoke_result_t<F&, ReadTx&>>;
    template <class F> auto write(F fn) -> QCoro::Task<std::invoke_result_t<F&, WriteTx&>>;

    // Successful opens so far; the outbox re-ensures its tables when this moves.
    quint64 openCount() const { return openCount_; }

    // Runs action(token) after every earlier locked action has finished and answers its result
    // or rethrows its failure; a failure does not hold up later ones. With the token of the
    // running locked action the action runs at once (nested use never waits for itself). This
    // keeps asynchronous sequences apart from each other; read and write never wait for it, so
    // an operation the action awaits cannot wait for the action.
    template <class F>
    auto withDbWriteLock(F action, const DbLockToken* held = nullptr)
        -> std::invoke_result_t<F&, const DbLockToken&>;

    // Makes the outbox, settings and identity tables (and their columns) exist.
    QCoro::Task<void> ensureTablesExist();

    // Deletes the roster, weekly roster, catch-up and learner rows of the given centres in one
    // transaction. Blank ids are dropped; with none left nothing runs.
    QCoro::Task<void> purgeFranchiseScopedCache(QStringList ids);

    // Stores the signed-in identity of a persona. Retries while another connection holds the
    // file locked; never fails towards the caller.
    QCoro::Task<void> saveIdentityAuthState(IdentityAuthState state);

    // One statement as a read or write of its own. The token is accepted for callers inside a
    // locked action and changes nothing: no transaction stays open across a wait.
    QCoro::Task<SqlRows> rawQuery(QString sql, QVariantList args = {},
                                  const DbLockToken* lock = nullptr);
    QCoro::Task<int> rawExecute(QString sql, QVariantList args = {},
                                const DbLockToken* lock = nullptr);

    bool transactionOpen() const { return activeWrite_ || activeRead_; }

    // Tables made at first use by the features that keep game progress and XP awards (after the
    // steps of the table modules), not when the file is opened. The token is
    // accepted as for rawQuery.
    QCoro::Task<void> ensureGameProgressTable(const DbLockToken* lock = nullptr);
    QCoro::Task<void> ensureStudentGameAwardsTable(const DbLockToken* lock = nullptr);

    // ---- learner rows ------------------------------------------------------------------------
    // Learners are addressed by slug; most look-ups also take the learner number in its place.

    // What learner changes tell the centre roster; until connected, each change is logged as not
    // sent.
    void setLearnerRosterHook(LearnerRosterHook hook);
    // The scope the learner outbox rows carry. Until connected, a row cannot be written.
    void setLearnerOutboxScope(OutboxScopeSource source);

    // At most one row; a failure is logged and reads as no row.
    QCoro::Task<SqlRows> getStudentBySlug(QString slug);
    QCoro::Task<SqlRows> getStudentsBySlugs(QStringList keys);
    // The learner completed with its lesson defaults and its `stats`; none when unknown.
    QCoro::Task<std::optional<QVariantMap>> getStudentByNumber(QString key);
    // The learners of a centre (ids compared as trimmed text), by name.
    QCoro::Task<SqlRows> getStudentsForFranchise(QString franchiseId);
    // The same learners' slug and studentNumber alone, in no order.
    QCoro::Task<SqlRows> getStudentKeysForFranchise(QString franchiseId);
    // Stores a new learner or updates the one with the same slug or number; answers its id.
    // Every key must be a learner column.
    QCoro::Task<qint64> createStudent(QVariantMap row);
    // Writes the editable columns among the changes; answers the rows changed.
    QCoro::Task<int> updateStudentBySlug(QString slug, QVariantMap changes,
                                         bool mirrorSettings = true,
                                         const DbLockToken* lock = nullptr);
    QCoro::Task<void> updateStudentOnlineStoryLevel(QString level, QString slug, QString story);
    QCoro::Task<void> deleteStudentBySlug(QString slug);
    QCoro::Task<void> debugDumpStudent(QString key);

    // A copy of the row with canonical language and level and the default lesson files filled.
    QCoro::Task<QVariantMap> _normalizeStudentLessonDefaults(QVariantMap row);
    // Applies a lesson settings patch (every key a learner column) inside the caller's lock.
    QCoro::Task<void> _patchStudentOnlineSettingsUnlocked(bool onlyBlank, QVariantMap patch,
                                                          QString slug, const DbLockToken& lock);
    // The settings snapshot of a learner row in column form; empty without a row.
    QCoro::Task<Json> _buildStudentSettingsSnapshot(QString slug);
    // Stores the snapshot and queues it for the gateway in one write; logs a failure. Owned by
    // the database: one destroyed while the mirror waits runs no more of it.
    async::OwnedTask _mirrorStudentSettingsSnapshotBySlug(QString slug, QVariantMap changes);
    // The student dashboard's save: the learner row and its snapshot; answers the rows changed.
    QCoro::Task<int> saveStudentDashboardSettings(QVariantMap changes, QString studentSlug);
    // A grade or language change from the profile editor; guard throws when the editor's
    // account is no longer current, and nothing is written then.
    QCoro::Task<void> cacheStudentProfilePatch(QString slug, QVariantMap patch,
                                               std::function<void()> guard);

    // The latest lesson file choice of a learner and feature, with its outbox row.
    QCoro::Task<void> upsertSelectedFile(QString feature, QString fileName, QString language,
                                         QString studentSlug, std::optional<int> speedMs = {});
    QCoro::Task<std::optional<SqlRow>> getSelectedFile(QString feature, QString studentSlug);
    // The scope for learner outbox rows, resolved before their write.
    QCoro::Task<std::optional<QString>> resolveLearnerOutboxScope();
    // One outbox row inside the caller's write, staged by the outbox; its failure fails that
    // write.
    void _queueSync(WriteTx& tx, const QString& entityId, const QString& entityType,
                    const QString& op, Json payload, const std::optional<QString>& scope);

    // Stores a server learner: creates the row or changes what differs, and applies its lesson
    // settings, keeping settings changed on the device and not yet sent. False when the source
    // names no learner.
    QCoro::Task<bool> upsertStudentFromApi(QVariantMap source, QString franchiseId = {});
    // Many server learners stored so in one write, each merge in a savepoint of its own: one
    // whose merge fails is rolled back alone (and logged) and the others stand. Answers, for
    // each source in order, whether it was stored.
    QCoro::Task<QList<bool>> upsertStudentsFromApi(QList<QVariantMap> sources,
                                                   QString franchiseId = {});
    // ---- end of learner rows -----------------------------------------------------------------

    // ---- results, lesson XP, progress, arcade awards, achievements and statistics ----------
    // Writes run in one transaction each; listeners and cloud copies start after the commit.

    // A learner's game document, given the current one; must not change the one given.
    using GameProgressUpdate = std::function<Json(const Json&)>;

    // Result rows. Only the stored columns of the row map reach the table; the whole map goes
    // on to the cloud copy.
    QCoro::Task<void> insertResult(QVariantMap row);
    // Removes the session's rows of the given types and stores the row, in one transaction.
    QCoro::Task<void> replaceResultForSession(QStringList types, QVariantMap row);
    QCoro::Task<void> replaceResultForSession(QStringList types, ResultRow row);
    QCoro::Task<int> deleteResultsForSessionTypes(QString studentSlug, QString sessionId,
                                                  QStringList types);
    QCoro::Task<int> deleteResult(qint64 id);
    // Deletes this learner's own local record of a shown result row: a row of this table by its
    // id and the learner; a cloud copy, whose id is the recording device's, by the rows of the
    // learner that share its result key. Touches no other learner's row; answers the count.
    QCoro::Task<int> deleteStudentResult(QString studentSlug, QVariantMap row);
    // Seven columns, no preparation and no cloud copy; answers the new id.
    QCoro::Task<qint64> insertResultSafe(qint64 correctAnswers, QString story, QString studentSlug,
                                         qint64 totalQuestions, QString type, double score);
    // Newest first; an empty list when the read fails.
    QCoro::Task<SqlRows> getAllResultsBySlug(QString slug);
    QCoro::Task<void> replaceLessonCompletionResults(SqlRows rows, QString sessionId,
                                                     QString studentSlug);
    QCoro::Task<void> replaceLessonCompletionResults(QList<ResultRow> rows, QString sessionId,
                                                     QString studentSlug);
    QCoro::Task<void> updateLessonHistoryMetadata(QVariantMap metadata, QString sessionId,
                                                  QString studentSlug);
    // The lesson history fields of the row go to the session's lesson_done rows.
    QCoro::Task<void> updateLessonHistoryMetadata(ResultRow metadata, QString sessionId,
                                                  QString studentSlug);

    // Lesson XP.
    QCoro::Task<std::optional<double>> getSessionAccuracyPercent(QString studentSlug,
                                                                 QString sessionId);
    QCoro::Task<std::optional<double>>
    getPreviousLessonAccuracyPercent(QString studentSlug, std::optional<QString> currentSessionId);
    QCoro::Task<QList<LessonSectionScore>> getSessionSectionScores(QString studentSlug,
                                                                   QString sessionId);
    // Grants xpAwarded once per session (every call without a session).
    QCoro::Task<LessonCompletionAwardResult>
    recordLessonCompletionXp(QString studentSlug, QString sessionId, QString story,
                             qint64 xpAwarded, QString dayKey, double score,
                             std::optional<double> lpm, std::optional<double> wpm);

    // Learner progress and game documents.
    QCoro::Task<QVariantMap> getOrCreateStudentProgress(QString studentSlug);
    // The stored row, or the default one for a learner without a row; writes nothing.
    QCoro::Task<QVariantMap> getStudentProgress(QString studentSlug);
    // Merges the map into the stored row; XP never goes down. Every key must be a column.
    QCoro::Task<void> saveStudentProgress(QVariantMap progress);
    QCoro::Task<Json> getGameProgress(QString studentSlug, QString gameId);
    // Answers the stored document.
    QCoro::Task<Json> updateGameProgress(QString studentSlug, QString gameId,
                                         GameProgressUpdate update);

    // Arcade players, statistics and the award ledger.
    QCoro::Task<qint64> insertArcadePlayer(QVariantMap player);
    QCoro::Task<SqlRows> getArcadePlayersByParent(QVariant parentId);
    QCoro::Task<QVariantMap> getArcadeStatsForPlayer(std::optional<qint64> arcadePlayerId,
                                                     QString studentSlug);
    QCoro::Task<StudentGameXpAwardResult> recordArcadeXpAward(QString eventId, QString gameId,
                                                              Json metrics, QString studentSlug,
                                                              GameProgressUpdate update, qint64 xp);
    static QVariantMap emptyArcadeStats();

    // Achievements and daily quests.
    QCoro::Task<QSet<QString>> getAchievementCodes(QString studentSlug);
    QCoro::Task<bool> hasAchievement(QString studentSlug, QString code);
    QCoro::Task<void> unlockAchievement(QString studentSlug, QString code);
    QCoro::Task<void> upsertDailyQuest(QString code, QString questDate, QString studentSlug,
                                       qint64 target, qint64 progress = 0, bool completed = false);
    QCoro::Task<SqlRows> getDailyQuests(QString studentSlug, QString questDate);

    // Counts, averages per type, all rows and the latest scores of a learner.
    QCoro::Task<QVariantMap> getStudentStats(QString studentSlug);

    // The stored form of a result row map (throws for a missing slug).
    static QVariantMap prepareResult(const QVariantMap& row);

    // ---- end of results block ----------------------------------------------------------

    // ---- catch-ups, centres, guardians and evaluation requests -------------------------------
    // Catch-up rows (`catchup_requests`): statuses "assigned", "overridden", "completed",
    // "removed". A row is a home lesson when `is_do_at_home` is 1 or its target is "home".

    // Stores a new "assigned" row, replacing one of the same centre, day, slot, learner and
    // target. A home lesson first turns the learner's open home lessons at the centre into
    // "overridden"; both happen in one transaction, so a failing insert changes nothing.
    QCoro::Task<void> addCatchupRequest(QString franchiseId, QString day, QString slot,
                                        QString studentSlug, bool assignedToParent, bool isDoAtHome,
                                        QString target);
    // Records the server's assignment id on the matching rows; an empty id changes nothing.
    QCoro::Task<void> bindInstitutionCatchup(QString day, QString franchiseId,
                                             QString remoteAssignmentId, QString slot,
                                             QString studentSlug, QString target);
    // "completed" also stamps `completed_at` (completedAt, else now). Only the centre's own row.
    QCoro::Task<void> setInstitutionCatchupStatus(QString franchiseId, qint64 id, QString status,
                                                  std::optional<QString> completedAt = {});
    // Every row of the centre by day, slot and id.
    QCoro::Task<SqlRows> getInstitutionCatchupAssignments(QString franchiseId);
    // The centre's rows of the day by slot, newest first within a slot; an empty status list
    // keeps every status.
    QCoro::Task<SqlRows> getCatchupsForDay(QString franchiseId, QString day,
                                           QStringList statuses = {});
    // The home lessons of a guardian's learners, newest assignment first. With no statuses,
    // completed ones are left out unless includeCompleted.
    QCoro::Task<SqlRows> getDoAtHomeAssignmentsForParent(qint64 parentId, QStringList statuses,
                                                         bool includeCompleted = false);
    // The centre's completed home lessons, newest assignment first.
    QCoro::Task<SqlRows> getDoAtHomeAssignmentsForFranchise(QString franchiseId);
    // Marks the learner's latest home-target row completed, whatever its status; none, nothing.
    QCoro::Task<void> setDoAtHomeStatus(std::optional<QString> franchiseId, QString studentSlug);
    QCoro::Task<std::optional<SqlRow>>
    _latestDoAtHomeForStudent(QString studentSlug, std::optional<QString> franchiseId = {});

    // Centre rows (`franchises`), read only. A file without the table has no centres.
    QCoro::Task<SqlRows> getAllFranchises(); // by name
    // By `slug`, `franchise_id` or `id`; a failing query is logged and reads as none.
    QCoro::Task<std::optional<SqlRow>> getFranchiseById(QString key);
    // The centre whose `id` is the learner's `franchise_id`.
    QCoro::Task<std::optional<SqlRow>> getFranchiseForStudent(QString studentSlug);

    // Guardian rows (`parents`) and their learners (`students.parent_id`).
    QCoro::Task<SqlRows> getStudentsByParent(qint64 parentId); // by name
    QCoro::Task<std::optional<SqlRow>> getParentById(qint64 id);
    // Stores a guardian (every key a `parents` column) and answers its id. A row with the same
    // e-mail is updated in place and keeps its id, so its learners stay linked.
    QCoro::Task<qint64> insertParent(QVariantMap row);
    // Renames the guardian row and stamps `updated_at` with the local time now; answers that
    // time as written.
    QCoro::Task<QString> renameParent(qint64 parentId, QString name);
    // Moves the guardian and all their learners to the centre; the learners become "pending".
    QCoro::Task<void> linkParentToFranchise(qint64 parentId, QString franchiseId);
    // A guardian's request for an evaluation; answers the new id.
    QCoro::Task<qint64> insertEvaluationRequest(QString franchiseId, std::optional<QString> notes,
                                                qint64 parentId, QString preferredDatetime);
    // ---- end of catch-ups block --------------------------------------------------------------

private:
    friend class DbLockToken;
    friend class ReadTx;
    friend class WriteTx;

    template <class T, class F> static QCoro::Task<T> runHeld(F action, const DbLockToken& held);
    template <class T, class F> static QCoro::Task<T> runLocked(DBHelper* self, F action);

    QCoro::Task<QSqlDatabase> openFile();
    void openConnection(QSqlDatabase& db);
    QCoro::Task<void> runRead(std::function<void(ReadTx&)> body);
    QCoro::Task<void> runWrite(std::function<void(WriteTx&)> body);
    void writeNow(const std::function<void(WriteTx&)>& body);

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
    void ensureProgressTotals(const QSqlDatabase& db);
    void ensureGamificationTables(const QSqlDatabase& db);
    void ensureStudentSectionProgressTable(const QSqlDatabase& db);
    void ensureStoryCompletionsTable(const QSqlDatabase& db);
    void ensureEvaluationRequestsTable(const QSqlDatabase& db);
    void ensureIdentityAuthStateTable(const QSqlDatabase& db);

    void ensureGameProgressTableStep(const QSqlDatabase& db);
    void ensureStudentGameAwardsTableStep(const QSqlDatabase& db);
    QCoro::Task<void> runSchemaStep(void (DBHelper::*step)(const QSqlDatabase&));

    // Results block helpers.
    void syncInsertedResult(const QVariantMap& row) const;
    const ProgressLinks& links() const { return options_.links; }

    Options options_;
    WritableColumns writableColumns_;
    QString connectionName_;
    QSqlDatabase db_;
    quint64 openCount_ = 0;
    // Statements run again and again, prepared once for the connection of this open.
    RepeatedStatements& repeatedStatements();
    std::unique_ptr<RepeatedStatements> repeated_;
    quint64 repeatedOpen_ = 0;
    async::SharedInFlight<QSqlDatabase> openInFlight_;
    async::SerialWork writeQueue_;
    WriteTx* activeWrite_ = nullptr;
    ReadTx* activeRead_ = nullptr;
    bool coreTablesLogged_ = false;
    // The open whose file last had the catch-up table ensured by the catch-up reads.
    quint64 catchupEnsuredOpen_ = 0;
    // The open whose file last had the game progress step (and the table modules) run.
    quint64 gameProgressEnsuredOpen_ = 0;
    // The tables reads have seen in the file of that open (ReadTx::hasTable), and those they
    // found missing since the last write.
    QSet<QString> tablesSeen_;
    QSet<QString> tablesMissing_;
    quint64 tablesSeenOpen_ = 0;
    // Learner rows.
    LearnerRosterHook rosterHook_;
    OutboxScopeSource learnerOutboxScope_;
    void tellRoster(RosterChange change, const QString& slug,
                    const std::optional<QString>& franchiseId = std::nullopt) const;
    void markLearnerChangeInTx(const WriteTx& tx, RosterChange change, const QString& slug) const;
    void startSettingsMirror(const QString& slug, const QVariantMap& changes);
    int updateStudentInTx(WriteTx& tx, const QString& slug, const QVariantMap& changes);
    void patchOnlineSettingsInTx(WriteTx& tx, bool onlyBlank, const QVariantMap& patch,
                                 const QString& slug);
    static Json buildSnapshotInTx(const ReadTx& tx, const QString& slug);
    bool mergeStudentInTx(WriteTx& tx, const QVariantMap& source, const QString& franchiseId);

    // Last, so it goes first: work it owns stops before the rest of the database goes.
    QObject tasks_;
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

template <class F> auto DBHelper::read(F fn) -> QCoro::Task<std::invoke_result_t<F&, ReadTx&>> {
    using R = std::invoke_result_t<F&, ReadTx&>;
    if constexpr (std::is_void_v<R>) {
        auto run = runRead(std::function<void(ReadTx&)>(std::move(fn)));
        co_await std::move(run);
    } else {
        std::optional<R> result;
        std::function<void(ReadTx&)> body = [&result, &fn](ReadTx& tx) { result.emplace(fn(tx)); };
        auto run = runRead(std::move(body));
        co_await std::move(run);
        R value = std::move(*result);
        co_return value;
    }
}

template <class F> auto DBHelper::write(F fn) -> QCoro::Task<std::invoke_result_t<F&, WriteTx&>> {
    using R = std::invoke_result_t<F&, WriteTx&>;
    if constexpr (std::is_void_v<R>) {
        auto run = runWrite(std::function<void(WriteTx&)>(std::move(fn)));
        co_await std::move(run);
    } else {
        std::optional<R> result;
        std::function<void(WriteTx&)> body = [&result, &fn](WriteTx& tx) {
            result.emplace(fn(tx));
        };
        auto run = runWrite(std::move(body));
        co_await std::move(run);
        R value = std::move(*result);
        co_return value;
    }
}

} // namespace tessaly::db
