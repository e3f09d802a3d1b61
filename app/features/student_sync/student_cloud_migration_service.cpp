#include "app/features/student_sync/student_cloud_migration_service.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/student_sync/student_cloud_scope.h"
#include "app/features/student_sync/student_report_card_sync_repository.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/services/scope_changes.h"

#include <stdexcept>

namespace tessaly::student_sync {

using app::cloud::FieldMap;
using app::cloud::SetMode;

namespace {

bool scopeUsable() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

} // namespace

StudentCloudMigrationService::StudentCloudMigrationService(StudentCloudMigrationOptions options)
    : options_(std::make_shared<const StudentCloudMigrationOptions>(std::move(options))),
      cache_(std::make_shared<SavedResultSyncCache>(options_->cache)),
      listener_(std::make_unique<QObject>()) {
    if (!options_->database || !options_->scopes || !options_->results || !options_->reportCards)
        throw std::invalid_argument("the result reconciliation needs the database, the scope "
                                    "resolver, the results copy and the report-card snapshot");
    // Every sign-in, sign-out or centre switch forgets what the previous scope acknowledged.
    QObject::connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged,
                     listener_.get(), [cache = cache_] { cache->clear(); });
}

StudentCloudMigrationService::~StudentCloudMigrationService() = default;

QString StudentCloudMigrationService::scopeKey(int revision, const StudentCloudScope& scope) {
    Json key = Json::array();
    key.push_back(revision);
    key.push_back(json::toStd(kDefaultCloudAppName));
    key.push_back(json::toStd(scope.studentDoc().path()));
    key.push_back(json::toStd(scope.updatedBy()));
    key.push_back(scope.centreId() ? Json(json::toStd(*scope.centreId())) : Json(nullptr));
    return QString::fromUtf8(json::dump(key));
}

QCoro::Task<void> StudentCloudMigrationService::refreshStep(
    std::shared_ptr<const StudentCloudMigrationOptions> options, QString slug, db::SqlRows rows,
    StudentCloudScope scope, std::function<bool()> isCurrent) {
    if (!isCurrent())
        throw TessalyException(QStringLiteral("Session changed"));
    if (!rows.isEmpty()) {
        auto refresh =
            async::withTimeout(options->reportCards->refreshSnapshotFromRows(rows, slug, true),
                               options->refreshTimeout, QStringLiteral("report-card snapshot"));
        co_await std::move(refresh);
    } else {
        auto refresh =
            async::withTimeout(options->reportCards->refreshSnapshotFromRemote(slug, true),
                               options->refreshTimeout, QStringLiteral("report-card snapshot"));
        co_await std::move(refresh);
    }
    if (!isCurrent())
        throw TessalyException(QStringLiteral("Session changed"));
    const QDateTime now = options->clock ? options->clock() : QDateTime::currentDateTime();
    FieldMap marker{
        {"localToFirestoreMigrationComplete", true},
        {"migrationVersion", 1},
        {"migratedAt", now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
        {"migrationUpdatedAtMs", now.toMSecsSinceEpoch()},
    };
    auto write = async::withTimeout(
        scope.documents()->set(scope.studentDoc(), std::move(marker), SetMode::Merge),
        options->markerTimeout, QStringLiteral("migration marker"));
    co_await std::move(write);
}

QCoro::Task<void> StudentCloudMigrationService::reconcileStudent(QString studentSlug,
                                                                 std::optional<QVariantMap> row) {
    const QString slug = studentSlug.trimmed();
    if (slug.isEmpty())
        co_return;
    ++*running_;
    // What the body uses after a wait is held here, so it never reaches into a service that
    // went meanwhile.
    const auto running = running_;
    const auto options = options_;
    const auto cache = cache_;
    try {
        const int captured = SessionScopeChanges::revision();
        const std::function<bool()> isCurrent = [captured] {
            return scopeUsable() && SessionScopeChanges::revision() == captured;
        };
        if (scopeUsable()) {
            if (!row) {
                auto fetch = options->database->getStudentByNumber(slug);
                row = co_await std::move(fetch);
            }
            const auto scope = options->scopes->resolve(slug, row);
            if (scope && isCurrent()) {
                const QString key = scopeKey(captured, *scope);
                auto read = options->database->getAllResultsBySlug(slug);
                const db::SqlRows rows = co_await std::move(read);
                const StudentCloudScope current = *scope;
                SavedResultSyncCache::Step refresh = [options, slug, rows, current, isCurrent] {
                    return refreshStep(options, slug, rows, current, isCurrent);
                };
                const auto results = options->results;
                SavedResultSyncCache::WriteRow write = [results](db::SqlRow r) {
                    return results->syncResult(std::move(r));
                };
                auto run = cache->reconcile(refresh, rows, key, write, isCurrent);
                co_await std::move(run);
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("[student.cloud.migration] reconcile failed slug=") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
    --*running;
}

QCoro::Task<void> StudentCloudMigrationService::reconcileSessionStudents() {
    const auto session = options_->scopes->session();
    if (!session || !session->isAuthenticated())
        co_return;
    for (const QString& slug : session->studentSlugs())
        async::detach(QStringLiteral("student.cloud.migration"), reconcileStudent(slug));
}

} // namespace tessaly::student_sync
