#pragma once

#include "app/core/json.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tessaly::db {
class ReadTx;
class WriteTx;
} // namespace tessaly::db

namespace tessaly::sync {

namespace ops {
inline const QString kScheduleSyncDay = QStringLiteral("SCHEDULE_SYNC_DAY");
inline const QString kSaveStudentSettings = QStringLiteral("SAVE_STUDENT_SETTINGS");
inline const QString kSaveSelectedFile = QStringLiteral("SAVE_SELECTED_FILE");
inline const QString kXpAdd = QStringLiteral("XP_ADD");
inline const QString kLessonCompleted = QStringLiteral("LESSON_COMPLETED");
inline const QString kCatchupComplete = QStringLiteral("CATCHUP_COMPLETE");
inline const QString kCatchupCompleteLocal = QStringLiteral("CATCHUP_COMPLETE_LOCAL");
inline const QString kCatchupRemoveLocal = QStringLiteral("CATCHUP_REMOVE_LOCAL");
inline const QString kRosterMove = QStringLiteral("ROSTER_MOVE");
inline const QString kRosterRemove = QStringLiteral("ROSTER_REMOVE");
inline const QString kRosterCatchup = QStringLiteral("ROSTER_CATCHUP");
inline const QString kNotificationSend = QStringLiteral("NOTIFICATION_SEND");
} // namespace ops

namespace rowStatus {
inline const QString kPending = QStringLiteral("pending");
inline const QString kFailed = QStringLiteral("failed");
inline const QString kDone = QStringLiteral("done");
inline const QString kSuperseded = QStringLiteral("superseded");
inline const QString kRewardsHeld = QStringLiteral("rewards_held");
} // namespace rowStatus

inline const QString kRewardsUpgradeRequired = QStringLiteral("REWARDS_UPGRADE_REQUIRED");
inline const QString kNetworkUnavailable = QStringLiteral("NETWORK_UNAVAILABLE");
inline const QString kSyncUnconfirmed = QStringLiteral("SYNC_UNCONFIRMED");
inline constexpr const char* kSyncScopeKey = "_syncScope";

// The lookups of staging and of holding XP rows. Each is served by the outbox's index on
// (op, status, entity_id), so staging a row costs the same however long the queue has grown,
// and each is prepared once for the connection; tests check their query plans. The two waiting
// statuses are an OR of equalities, which costs SQLite less at each run than the IN list.
namespace stagingSql {
// The waiting rows of the entity that a newer row replaces.
inline const QString kOlderRows =
    QStringLiteral("SELECT id, payload_json FROM sync_queue WHERE op = ? AND entity_id = ? AND "
                   "(status = 'pending' OR status = 'failed')");
// The rows of an op in one status (XP rows held back).
inline const QString kRowsInStatus =
    QStringLiteral("SELECT entity_id, payload_json FROM sync_queue WHERE op = ? AND status = ?");
// The waiting rows of an op (file selections).
inline const QString kWaitingRows =
    QStringLiteral("SELECT entity_id, payload_json FROM sync_queue WHERE op = ? AND "
                   "(status = 'pending' OR status = 'failed')");
// The waiting rows of an op with their ids (XP rows to hold back).
inline const QString kWaitingRowIds =
    QStringLiteral("SELECT id, entity_id, payload_json FROM sync_queue WHERE op = ? AND "
                   "(status = 'pending' OR status = 'failed')");
} // namespace stagingSql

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

// Writes rows into `sync_queue` by the outbox's rules: the row id, the replacement of older
// rows of the same entity and scope, and the hold of XP rows. Everything that adds or rewrites
// outbox rows goes through here, inside the write of the change it belongs to.
class OutboxStaging {
public:
    // Microseconds since the epoch; without a clock the system clock is used.
    explicit OutboxStaging(std::function<qint64()> clockMicros = {});

    // A copy of the payload through strict JSON; fails on one that is not an object or cannot
    // be encoded.
    static Json checkedPayload(const Json& payload);
    // The row with the payload checked and stamped with the scope (JSON null when none).
    static OutboxRow stampedRow(QString entityId, QString entityType, QString op,
                                const Json& payload, std::optional<QString> scope);

    // Replaces older rows where the rules say so and inserts the row; a failure fails the write.
    StagedRow stage(db::WriteTx& tx, const OutboxRow& row);

private:
    std::function<qint64()> clockMicros_;
    qint64 lastIdMicros_ = 0;
};

// Holds back every "pending" or "failed" XP row that `picks` chooses (given its entity id and
// its payload text), inside the caller's write. Answers how many rows it held.
using XpRowPick = std::function<bool(const QString& entityId, const QVariant& payloadText)>;
int holdWaitingXpRows(db::WriteTx& tx, const XpRowPick& picks);

// The learner an XP row is for: its payload's studentSlug when not blank, else the entity id.
QString rewardStudent(const Json& payload, const QString& entityId);

// A stored payload as an object, or none when it does not decode to one. Missing text reads
// as {}.
std::optional<Json> decodeOutboxPayload(const QVariant& text);
// Two missing stamps (or nulls) are equal; a text stamp equals the same text only.
bool stampEquals(const Json& payload, const std::optional<QString>& scope);
// Whether the learner has an XP row held in that scope.
bool hasHeldXp(const db::ReadTx& tx, const std::optional<QString>& scope, const QString& learner);

} // namespace tessaly::sync
