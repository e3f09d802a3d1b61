#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/sync/outbox_staging.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tessaly::db {
class DBHelper;
class DbLockToken;
} // namespace tessaly::db
namespace tessaly::sync {
class NodeSyncService;
}
namespace tessaly::student_sync {
class StudentSettingsCloudRepository;
}

namespace tessaly::repositories {

// One learner's lesson settings as the device keeps them.
struct StudentSettings {
    QString studentSlug;
    Json data = Json::object(); // always normalised
    qint64 updatedAt = 0;       // revision time in epoch ms; 0 when unknown

    Json toJson() const;
};

struct SettingsSaveResult {
    bool synced = false;
    std::optional<QString> documentPath;
    std::optional<QString> message;
};

struct SettingsRefreshResult {
    std::optional<StudentSettings> settings;
    QString source = QStringLiteral("none"); // "firestore", "gateway", "local" or "none"
    std::optional<QString> documentPath;
    bool localAvailable = false;
    bool firestoreAvailable = false;
    bool gatewayAvailable = false;
};

struct SettingsRepositoryOptions {
    // Required.
    db::DBHelper* database = nullptr;
    // Required for saveAndSync and the background drain.
    sync::NodeSyncService* outbox = nullptr;
    // The two remote copies; without it a refresh finds none and no document path is known.
    std::shared_ptr<student_sync::StudentSettingsCloudRepository> cloud;
    // What each background tick runs after the drain (the result reconciliation).
    std::function<QCoro::Task<void>()> afterDrain;
    // Epoch milliseconds; the system clock when empty.
    std::function<qint64()> clockMs;
    std::chrono::milliseconds syncPeriod{std::chrono::seconds(30)};
    int drainLimit = 20;
};

// A learner's settings as one JSON document in `student_settings`, copied into the learner row,
// sent to the gateway through the outbox and refreshed from the gateway and cloud copies.
class SettingsRepository {
public:
    static inline const QString kMissingSlug = QStringLiteral("Missing student slug");
    static inline const QString kQueuedMessage =
        QStringLiteral("Saved locally. Online sync will retry when the backend is available.");

    // Throws std::invalid_argument without a database.
    explicit SettingsRepository(SettingsRepositoryOptions options);
    ~SettingsRepository();
    SettingsRepository(const SettingsRepository&) = delete;
    SettingsRepository& operator=(const SettingsRepository&) = delete;

    // The stored document, normalised; none without one (or for an empty slug). Undecodable JSON
    // in the row fails.
    QCoro::Task<std::optional<StudentSettings>> loadLocal(QString slug);

    // Stores the data (laid over the stored document with mergeWithExisting) and, with
    // updateStudent, copies it into the learner row. Runs under the database's write lock; a
    // caller already holding it passes its token.
    QCoro::Task<void> saveLocal(QString slug, Json data, qint64 updatedAtMs,
                                bool mergeWithExisting = true, bool updateStudent = true,
                                const db::DbLockToken* lock = nullptr);

    // Saves locally and queues the change for the gateway. A failed outbox write fails the call.
    QCoro::Task<SettingsSaveResult>
    saveAndSyncDetailed(QString slug, Json data,
                        std::optional<QVariantMap> studentRow = std::nullopt,
                        bool waitForSync = true);
    QCoro::Task<bool> saveAndSync(QString slug, Json data);

    // Takes the newer remote copy when it is not older than the local document.
    QCoro::Task<SettingsRefreshResult>
    refreshFromIdentityDetailed(QString slug, std::optional<QVariantMap> studentRow);

    QCoro::Task<std::optional<StudentSettings>> loadOrSeed(QString slug, QVariantMap studentRow);
    QCoro::Task<StudentSettings> seedFromStudent(QString slug, QVariantMap studentRow);

    // Only the first call starts the periodic drain and reconciliation.
    void startBackgroundSync();
    bool backgroundSyncStarted() const;
    QCoro::Task<void> drainSyncQueue();
    // The owner of the ticks: a tick waiting when the repository goes ends there.
    QObject* taskOwner() { return &tasks_; }

    // The settings data with its aliases filled and its story and file codes cleaned; the input
    // is not changed.
    static Json normalizeSettingsData(const Json& data);
    // The learner-row columns of normalised settings data.
    static QVariantMap studentRowPatch(const Json& data);
    // The settings data of a learner row.
    static Json mapStudentToSettings(const QVariantMap& row);

private:
    async::OwnedTask tick();
    // The document row and, when given, its outbox row with the stored document as payload.
    QCoro::Task<std::optional<sync::StagedRow>> storeRow(QString slug, Json data,
                                                         qint64 updatedAtMs, bool merge,
                                                         std::optional<sync::OutboxRow> queued);
    QCoro::Task<std::optional<sync::StagedRow>>
    saveLocalQueued(QString slug, Json data, qint64 updatedAtMs, bool mergeWithExisting,
                    bool updateStudent, const db::DbLockToken* lock,
                    std::optional<sync::OutboxRow> queued);
    qint64 nowMs() const;

    SettingsRepositoryOptions options_;
    bool started_ = false;
    std::unique_ptr<QTimer> timer_;
    QObject tasks_; // last, so it goes first
};

} // namespace tessaly::repositories
