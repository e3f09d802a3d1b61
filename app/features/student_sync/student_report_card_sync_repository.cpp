/*
 * Condenses a learner's result rows into one JSON snapshot, merges it into the learner's current
 * report-card document and then keeps the same snapshot in the device preferences. The rows come
 * from the caller or from the cloud results, and the second way ends in the first. The cloud write
 * runs in a transaction that accepts a fixed set of keys and stops when the session's scope has
 * moved. Both refreshes log and swallow a failure unless the caller asks for it to be rethrown.
 */
#include "app/features/student_sync/student_report_card_sync_repository.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/db_helper/student_result_metrics.h"
#include "app/db_helper/student_rows.h"
#include "app/features/student_sync/student_cloud_scope.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/services/scope_changes.h"

#include <QDateTime>
#include <stdexcept>

namespace tessaly::student_sync {

using app::cloud::DocumentRef;
using app::cloud::DocumentStore;
using app::cloud::DocumentTransaction;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::SetMode;

namespace {

// An absent text becomes an explicit null, so the key is still present in the snapshot.
Json optionalJson(const std::optional<QString>& text) {
    return text ? Json(json::toStd(*text)) : Json(nullptr);
}

Json metricJson(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Compares revisions rather than accounts: a call that captured revision 7 is refused at revision
// 8, whatever caused the step. A credential change still under way refuses it even while the
// number is unchanged.
bool scopeCurrent(int captured) {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == captured;
}

} // namespace

// Checks both the outgoing data and the stored document. A key added to buildCurrentSnapshot must
// be added here too, or writeEducationalSummary throws on every refresh.
const QSet<QString>& StudentReportCardSyncRepository::allowedKeys() {
    static const QSet<QString> keys{
        QStringLiteral("schemaVersion"), QStringLiteral("studentSlug"),
        QStringLiteral("scopeType"),     QStringLiteral("tenantId"),
        QStringLiteral("centreId"),      QStringLiteral("ownerUid"),
        QStringLiteral("updatedBy"),     QStringLiteral("generatedAtIso"),
        QStringLiteral("generatedAtMs"), QStringLiteral("generatedAt"),
        QStringLiteral("summary"),       QStringLiteral("countsByType"),
        QStringLiteral("latestResults")};
    return keys;
}

StudentReportCardSyncRepository::StudentReportCardSyncRepository(StudentReportCardOptions options)
    : options_(std::move(options)) {
    if (!options_.scopes || !options_.results || !options_.preferences)
        throw std::invalid_argument("the report-card snapshot needs the scope resolver, the "
                                    "results copy and the preferences");
}

Json StudentReportCardSyncRepository::buildCurrentSnapshot(const db::SqlRows& rows,
                                                           const StudentCloudScope& scope,
                                                           const QString& slug) const {
    // The order of metrics.rows() decides which rows end up in latestResults, since the loop below
    // takes them from the front.
    const db::StudentResultMetrics metrics(rows, slug);
    const auto& ordered = metrics.rows();
    Json counts = Json::object();
    for (const auto& row : ordered) {
        const QVariant type = row.value(QStringLiteral("type"));
        QString key =
            (type.isValid() && !type.isNull()) ? type.toString() : QStringLiteral("unknown");
        // Trimming and lower case make " Reading" and "reading" share one count.
        key = key.trimmed().toLower();
        const std::string k = json::toStd(key);
        // The right side is evaluated before counts[k] on the left creates its entry, so contains
        // still tells a new type from one already counted.
        counts[k] = counts.contains(k) ? counts[k].get<qint64>() + 1 : qint64(1);
    }
    Json latest = Json::array();
    for (int i = 0; i < ordered.size() && i < kLatestResults; ++i)
        latest.push_back(db::jsonFromVariant(ordered.at(i)));
    // Read once, so the ISO text and the milliseconds below name the same instant.
    const QDateTime now = options_.clock ? options_.clock() : QDateTime::currentDateTime();
    Json summary = Json::object();
    // Counts all rows, not just the listed ones: 35 rows give a total of 35 with 20 entries in
    // latestResults.
    summary["totalResults"] = qint64(ordered.size());
    summary["readingWpm"] = metricJson(metrics.reading().current);
    summary["comprehensionScore"] = metricJson(metrics.comprehension().current);
    summary["spellingScore"] = metricJson(metrics.spelling().current);
    summary["perceptReadingLpm"] = metricJson(metrics.perceptReading().current);
    summary["perceptSpellingScore"] = metricJson(metrics.perceptualSpelling().current);

    // The allowed key generatedAt is left out here; refreshSnapshotFromRows adds it to the cloud
    // data alone.
    Json snapshot = Json::object();
    snapshot["schemaVersion"] = 1;
    snapshot["studentSlug"] = json::toStd(slug);
    snapshot["scopeType"] = json::toStd(scope.scopeType());
    snapshot["tenantId"] = optionalJson(scope.tenantId());
    snapshot["centreId"] = optionalJson(scope.centreId());
    snapshot["ownerUid"] = optionalJson(scope.ownerUid());
    snapshot["updatedBy"] = json::toStd(scope.updatedBy());
    snapshot["generatedAtIso"] = json::toStd(now.toLocalTime().toString(Qt::ISODateWithMs));
    snapshot["generatedAtMs"] = now.toMSecsSinceEpoch();
    snapshot["summary"] = std::move(summary);
    snapshot["countsByType"] = std::move(counts);
    snapshot["latestResults"] = std::move(latest);
    return snapshot;
}

QCoro::Task<bool> writeEducationalSummary(std::shared_ptr<DocumentStore> documents,
                                          DocumentRef document, FieldMap data) {
    for (const QString& key : data.keys())
        if (!StudentReportCardSyncRepository::allowedKeys().contains(key))
            throw TessalyException(QStringLiteral("Unexpected educational summary fields."));
    // Captured before the transaction starts, so a scope change at any later suspension shows up
    // as a different revision.
    const int captured = SessionScopeChanges::revision();
    // Shared between this frame and the transaction body. The body may run more than once when the
    // document is contended, so it resets the flag at the start of each run.
    auto written = std::make_shared<bool>(false);
    auto run = documents->runTransaction(
        [document, data, captured, written](DocumentTransaction& tx) -> QCoro::Task<void> {
            *written = false;
            auto read = tx.get(document);
            const auto stored = co_await std::move(read);
            // Stands after the awaited read and before the set, because the session can change
            // while the read is suspended. The throw leaves the transaction without a write.
            if (!scopeCurrent(captured))
                throw TessalyException(QStringLiteral("Account changed during summary refresh."));
            // A stored key outside the set ends the body before the set, so the flag stays false
            // and the document keeps its content.
            if (stored.exists)
                for (const QString& key : stored.data.keys())
                    if (!StudentReportCardSyncRepository::allowedKeys().contains(key))
                        co_return;
            tx.set(document, data, SetMode::Merge);
            *written = true;
        });
    co_await std::move(run);
    const bool out = *written;
    co_return out;
}

// The rows and the slug are taken by value because the coroutine uses them after it has suspended,
// when a caller's objects may be gone.
QCoro::Task<void> StudentReportCardSyncRepository::refreshSnapshotFromRows(db::SqlRows rows,
                                                                           QString studentSlug,
                                                                           bool rethrowErrors) {
    const auto scope = options_.scopes->resolve(studentSlug);
    if (!scope) {
        if (rethrowErrors)
            throw TessalyException(QStringLiteral("Student scope unavailable"));
        co_return;
    }
    try {
        const Json snapshot = buildCurrentSnapshot(rows, *scope, studentSlug);
        FieldMap data = app::cloud::fieldMapFromJson(snapshot);
        // The server fills this in on writing. It goes into the field map only, so the device copy
        // carries just the device clock's times.
        data.set(QStringLiteral("generatedAt"), FieldValue::serverTimestamp());
        auto write = writeEducationalSummary(scope->documents(), scope->reportCardCurrentDoc(),
                                             std::move(data));
        co_await std::move(write);
        // Reached only when the cloud write did not throw; a failed write leaves the previous
        // device copy in place.
        auto store = options_.preferences().setString(kDeviceCopyPrefix + studentSlug,
                                                      QString::fromUtf8(json::dump(snapshot)));
        co_await std::move(store);
    } catch (...) {
        if (rethrowErrors)
            throw;
        debugLog(QStringLiteral("[student.cloud.reportCard] save snapshot failed slug=") +
                 studentSlug + QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> StudentReportCardSyncRepository::refreshSnapshotFromRemote(QString studentSlug,
                                                                             bool rethrowErrors) {
    // Tested here for an early exit only; the load and the row refresh each resolve the scope
    // again.
    const auto scope = options_.scopes->resolve(studentSlug);
    if (!scope) {
        if (rethrowErrors)
            throw TessalyException(QStringLiteral("Student scope unavailable"));
        co_return;
    }
    try {
        // Asking for errors matters even when this call swallows them: a failed load would
        // otherwise come back as an empty list, and a snapshot with zero results would replace the
        // good one.
        auto load = options_.results->loadRemoteResults(studentSlug, true);
        db::SqlRows rows = co_await std::move(load);
        // The refresh reads the documents' own rows: no cloud bookkeeping keys in the snapshot.
        for (auto& row : rows) {
            row.remove(QStringLiteral("cloud_result_id"));
            row.remove(QStringLiteral("source"));
        }
        auto refresh = refreshSnapshotFromRows(std::move(rows), studentSlug, rethrowErrors);
        co_await std::move(refresh);
    } catch (...) {
        // With rethrowErrors set, failures of the row refresh pass through here as well. Without
        // it they were already logged there, so this log covers the load.
        if (rethrowErrors)
            throw;
        debugLog(QStringLiteral("[student.cloud.reportCard] refresh from remote failed slug=") +
                 studentSlug + QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

} // namespace tessaly::student_sync
