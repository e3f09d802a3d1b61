#pragma once

#include "app/core/async.h"
#include "app/core/json.h"
#include "app/sync/outbox_gateway.h"
#include "app/sync/outbox_staging.h"
#include "app/sync/serial_work.h"
#include "app/sync/sync_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
class WriteTx;
} // namespace tessaly::db

namespace tessaly::sync {

// The sync scope of the signed-in account as the session layer gives it now (a JSON text that
// names user, tenant and centre), or none when there is no usable account. Never fails.
using SyncScopeSource = std::function<QCoro::Task<std::optional<QString>>()>;

// Tells the reward account store that a learner's account must be upgraded in the scope named
// by a sync scope text. May fail; the outbox only logs that.
using RewardsUpgradeRecorder = std::function<QCoro::Task<void>(QString learner, QString syncScope)>;

// The offline outbox over `sync_queue`: every change for the gateway is written here first,
// stamped with the account's sync scope, and sent later.
class NodeSyncService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        db::DBHelper* database = nullptr;
        SyncScopeSource syncScope;
        RewardsUpgradeRecorder recordRewardsUpgrade;
        // Microseconds since the epoch; the row ids and times are taken from it.
        std::function<qint64()> clockMicros;
        // The client to send with, read afresh for every row. Without it nothing is sent.
        OutboxAccessSource gatewayAccess;
        // True while the session layer is switching credentials: nothing goes out meanwhile.
        std::function<bool()> credentialChangePending;
        // Started, not awaited, after every drain; its failure is only logged.
        std::function<QCoro::Task<void>()> recoverLessonRewards;
    };

    // The process-wide outbox over DBHelper::instance(). Until the session layer connects its
    // scope source, writing a row fails instead of writing it unscoped.
    static NodeSyncService& instance();

    // The database is required: without one the constructor throws.
    explicit NodeSyncService(Dependencies dependencies, QObject* parent = nullptr);

    void setSyncScopeSource(SyncScopeSource source);
    void setRewardsUpgradeRecorder(RewardsUpgradeRecorder recorder);
    void setGatewayAccess(OutboxAccessSource access);
    void setCredentialChangeCheck(std::function<bool()> pending);
    void setLessonRewardRecovery(std::function<QCoro::Task<void>()> recover);

    // Writes the row in call order, then sends it: at once when it is urgent (a lesson
    // completion, or settings without a queued file selection of the learner) or no drain runs,
    // else after the drain. With waitForSync the answer is whether the row is "done" now;
    // without, the send goes on in the background and the answer is false.
    QCoro::Task<bool> sendOrQueue(QString entityId, QString entityType, QString op, Json payload,
                                  bool waitForSync = true);

    // Sends waiting rows of the current scope in creation order, one at a time, until `limit`
    // rows were attempted. A call while a drain runs joins it (its own limit is not used).
    QCoro::Task<void> drainPending(int limit = 50);
    bool drainRunning() const { return drain_.running(); }

    // How long a row that failed `attempts` times waits before a drain tries it again.
    static std::chrono::milliseconds retryDelay(int attempts);

    // What is queued for the current scope. Rows whose payload is not a JSON object are passed
    // over; every answer is dropped when the scope moved meanwhile.
    // "submitted" once a completion of the assignment was delivered, "pending" while one waits.
    QCoro::Task<std::optional<QString>> homeLessonSubmission(QString assignmentId);
    QCoro::Task<QHash<QString, QString>> homeLessonSubmissions(QSet<QString> assignmentIds);
    // An unsent roster of the centre for the day, or for an earlier day of the same weekday.
    QCoro::Task<bool> hasPendingSchedule(QString day, QString centreId);
    // The settings revision is this scope's own queued (or delivered) change of the learner.
    QCoro::Task<bool> hasScopedSettingsRevision(QString scope, Json settings, QString learner,
                                                qint64 revisionMs);

    // The writing half of sendOrQueue on its own: prepareRow, stage in a write of its own, and
    // the reward upgrade of a held row.
    QCoro::Task<EnqueueRecord> queueRow(QString entityId, QString entityType, QString op,
                                        Json payload);

    // A local change and its outbox row in one write, so both land or neither does:
    //   auto row = co_await outbox.prepareRow(id, type, op, payload);
    //   auto staged = co_await db.write([&](db::WriteTx& tx) {
    //       tx.exec(...);                 // the local change
    //       return outbox.stage(tx, row); // supersede rules and the row itself
    //   });
    //   co_await outbox.announce(staged); // only after the commit
    // prepareRow checks the payload and resolves the scope (it fails as queueRow does).
    QCoro::Task<OutboxRow> prepareRow(QString entityId, QString entityType, QString op,
                                      Json payload);
    StagedRow stage(db::WriteTx& tx, const OutboxRow& row);
    // What sendOrQueue tells after writing: the reward upgrade of a held row and the lesson
    // revision of a home lesson completion of the current scope.
    QCoro::Task<void> announce(StagedRow staged);
    // The second half of sendOrQueue for a row staged and committed by its caller: announce,
    // then send it as sendOrQueue would.
    QCoro::Task<bool> sendStaged(StagedRow staged, bool waitForSync = true);

    // Raised at once by every SCHEDULE_SYNC_DAY call; the centre dashboard drops a roster refresh
    // that started before it moved.
    int scheduleRevision() const { return scheduleRevision_; }
    // Raised whenever a CATCHUP_COMPLETE row of the current scope is written or sent.
    int lessonRevision() const { return lessonRevision_; }
    SyncActivity activity() const { return activity_; }
    SyncReachability reachability() const { return reachability_; }

Q_SIGNALS:
    void lessonRevisionChanged(int revision);
    // At the start and the end of every call to the gateway.
    void activityChanged();

private:
    struct QueuedRow;
    enum class SendOutcome { Skipped, Done, Failed };
    QCoro::Task<bool> sendWhenItsTurnComes(QString id, std::optional<QString> scope, bool urgent);
    QCoro::Task<bool> sendQueued(QString id, std::optional<QString> scope);
    QCoro::Task<void> runDrain(int limit);
    QCoro::Task<void> drainRows(int limit, std::optional<QString> scope);
    QCoro::Task<SendOutcome> drainRow(QString id, QString scope, OutboxAccess access);
    // `access`: the drain's client, read once per drain; a single send reads its own.
    QCoro::Task<SendOutcome> sendRow(QueuedRow row, QString scope, bool fromDrain,
                                     std::optional<OutboxAccess> access = std::nullopt);
    QCoro::Task<void> execute(std::shared_ptr<OutboxGateway> api, const QueuedRow& row);
    QCoro::Task<void> recordFailure(QueuedRow row, QString scope, std::exception_ptr error,
                                    bool fromDrain);
    QCoro::Task<void> lessonChanged(QString op, std::optional<QString> scope);
    void startLessonRewardRecovery();
    qint64 nowMs() const;
    QCoro::Task<void> ensureTables();
    QCoro::Task<EnqueueRecord> writeRow(QCoro::Task<std::optional<QString>> scopeTask,
                                        QString entityId, QString entityType, QString op,
                                        Json payload);
    QCoro::Task<void> raiseLessonRevision(StagedRow staged);
    QCoro::Task<void> recordRewardsUpgrade(QString learner, std::optional<QString> scope);
    QCoro::Task<std::optional<QString>> currentScopeOrNone();

    db::DBHelper& db_;
    SyncScopeSource syncScope_;
    RewardsUpgradeRecorder recordRewardsUpgrade_;
    std::function<qint64()> clockMicros_;
    OutboxAccessSource gatewayAccess_;
    std::function<bool()> credentialChangePending_;
    std::function<QCoro::Task<void>()> recoverLessonRewards_;
    OutboxStaging staging_;
    SerialWork enqueueChain_;
    SerialWork sendChain_;
    async::SharedInFlight<void> drain_;
    int inFlight_ = 0;
    quint64 preparedOpenCount_ = 0;
    int scheduleRevision_ = 0;
    int lessonRevision_ = 0;
    SyncActivity activity_;
    SyncReachability reachability_ = SyncReachability::unknown;
};

} // namespace tessaly::sync
