#pragma once

#include "app/core/json.h"
#include "app/sync/serial_work.h"
#include "app/sync/sync_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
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

namespace ops {
inline const QString kScheduleSyncDay = QStringLiteral("SCHEDULE_SYNC_DAY");
inline const QString kSaveStudentSettings = QStringLiteral("SAVE_STUDENT_SETTINGS");
inline const QString kSaveSelectedFile = QStringLiteral("SAVE_SELECTED_FILE");
inline const QString kXpAdd = QStringLiteral("XP_ADD");
inline const QString kLessonCompleted = QStringLiteral("LESSON_COMPLETED");
inline const QString kCatchupComplete = QStringLiteral("CATCHUP_COMPLETE");
} // namespace ops

namespace rowStatus {
inline const QString kPending = QStringLiteral("pending");
inline const QString kFailed = QStringLiteral("failed");
inline const QString kDone = QStringLiteral("done");
inline const QString kSuperseded = QStringLiteral("superseded");
inline const QString kRewardsHeld = QStringLiteral("rewards_held");
} // namespace rowStatus

inline const QString kRewardsUpgradeRequired = QStringLiteral("REWARDS_UPGRADE_REQUIRED");
inline constexpr const char* kSyncScopeKey = "_syncScope";

// What writing a row yields for its sending.
struct EnqueueRecord {
    bool hasOlderFileSelection = false;
    QString id;
    std::optional<QString> scope;
};

// A row made ready for the outbox: its payload checked and stamped with the scope resolved when
// it was prepared. Staging it needs no waiting.
struct OutboxRow {
    QString entityId;
    QString entityType;
    QString op;
    Json stampedPayload;
    std::optional<QString> scope;
};

// A row staged inside a write; what must be announced once that write has committed.
struct StagedRow {
    EnqueueRecord record;
    QString op;
    // An XP row held back until the learner's reward account is upgraded.
    std::optional<QString> heldLearner;
};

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
    };

    // The process-wide outbox over DBHelper::instance(). Until the session layer connects its
    // scope source, writing a row fails instead of writing it unscoped.
    static NodeSyncService& instance();

    // The database is required: without one the constructor throws.
    explicit NodeSyncService(Dependencies dependencies, QObject* parent = nullptr);

    void setSyncScopeSource(SyncScopeSource source);
    void setRewardsUpgradeRecorder(RewardsUpgradeRecorder recorder);

    // Writes the row in call order. Answers whether the operation reached the gateway before
    // the call returned; sending is not built yet, so rows stay "pending" and the answer is false.
    QCoro::Task<bool> sendOrQueue(QString entityId, QString entityType, QString op, Json payload,
                                  bool waitForSync = true);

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

    // Raised at once by every SCHEDULE_SYNC_DAY call; the centre dashboard drops a roster refresh
    // that started before it moved.
    int scheduleRevision() const { return scheduleRevision_; }
    // Raised whenever a CATCHUP_COMPLETE row of the current scope is written.
    int lessonRevision() const { return lessonRevision_; }
    SyncActivity activity() const { return activity_; }
    SyncReachability reachability() const { return reachability_; }

Q_SIGNALS:
    void lessonRevisionChanged(int revision);

private:
    QCoro::Task<void> ensureTables();
    static Json checkedPayload(const Json& payload);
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
    SerialWork enqueueChain_;
    quint64 preparedOpenCount_ = 0;
    qint64 lastIdMicros_ = 0;
    int scheduleRevision_ = 0;
    int lessonRevision_ = 0;
    SyncActivity activity_;
    SyncReachability reachability_ = SyncReachability::unknown;
};

// The learner an XP row is for: its payload's studentSlug when not blank, else the entity id.
QString rewardStudent(const Json& payload, const QString& entityId);

} // namespace tessaly::sync
