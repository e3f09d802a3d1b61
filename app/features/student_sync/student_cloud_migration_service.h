#pragma once

#include "app/features/student_sync/saved_result_sync_cache.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::student_sync {

class StudentCloudScope;
class StudentCloudScopeResolver;
class StudentResultsCloudRepository;
class StudentReportCardSyncRepository;

struct StudentCloudMigrationOptions {
    // All four required.
    db::DBHelper* database = nullptr;
    std::shared_ptr<const StudentCloudScopeResolver> scopes;
    std::shared_ptr<StudentResultsCloudRepository> results;
    std::shared_ptr<StudentReportCardSyncRepository> reportCards;
    SavedResultSyncCache::Options cache;
    std::chrono::milliseconds refreshTimeout{std::chrono::seconds(8)};
    std::chrono::milliseconds markerTimeout{std::chrono::seconds(8)};
    // The device clock; the system clock when empty.
    std::function<QDateTime()> clock;
};

// Sends a learner's local results the cloud has not acknowledged, refreshes the report-card
// snapshot and marks the learner document as migrated. Its memory of acknowledged results is
// forgotten on every change of the session's scope.
class StudentCloudMigrationService {
public:
    // Throws std::invalid_argument when a required part is missing.
    explicit StudentCloudMigrationService(StudentCloudMigrationOptions options);
    ~StudentCloudMigrationService();

    // Never fails; failures are logged.
    QCoro::Task<void> reconcileStudent(QString studentSlug,
                                       std::optional<QVariantMap> studentRow = std::nullopt);
    // Starts reconcileStudent for each learner of the signed-in session without waiting.
    QCoro::Task<void> reconcileSessionStudents();

    SavedResultSyncCache& cache() { return *cache_; }
    // Reconciliations started and not finished yet.
    int runningCount() const { return *running_; }

    // The JSON text naming where and as whom a learner's results are acknowledged.
    static QString scopeKey(int revision, const StudentCloudScope& scope);

private:
    static QCoro::Task<void>
    refreshStep(std::shared_ptr<const StudentCloudMigrationOptions> options, QString slug,
                db::SqlRows rows, StudentCloudScope scope, std::function<bool()> isCurrent);

    std::shared_ptr<const StudentCloudMigrationOptions> options_;
    std::shared_ptr<SavedResultSyncCache> cache_;
    std::shared_ptr<int> running_ = std::make_shared<int>(0);
    std::unique_ptr<QObject> listener_;
};

} // namespace tessaly::student_sync
