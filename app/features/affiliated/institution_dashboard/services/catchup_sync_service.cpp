/*
 * Works out which target learners with an open catch-up have on one day. loadCatchups reads the
 * day's local rows through the facade, then asks for the remote active assignments within the time
 * limit; a remote failure leaves the local rows to answer alone, while a local one fails the call.
 * Rows from both sides pass through toCatchupRow, so that slug, target and status can be compared,
 * and are joined by learner and target with the remote row kept over the local one.
 */
#include "app/features/affiliated/institution_dashboard/services/catchup_sync_service.h"

#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"

#include <QHash>
#include <stdexcept>

namespace tessaly::institution {

using catchup::catchupText;

namespace {

QString syncTextAt(const Json& row, json::Keys keys) {
    const Json* v = json::find(row, keys);
    return v ? catchupText(*v) : QString();
}

QString normalizedTarget(const Json& row) {
    const Json* v = json::find(row, {"target"});
    return v ? catchupText(*v).toLower() : QStringLiteral("center");
}

// Other words pass through in lower case: Started becomes in_progress, an empty status becomes
// assigned, and Completed becomes completed, which openStatus then refuses.
QString normalizedStatus(const Json& row) {
    const QString status = syncTextAt(row, {"status"}).toLower();
    if (status == u"started")
        return QStringLiteral("in_progress");
    return status.isEmpty() ? QStringLiteral("assigned") : status;
}

bool openStatus(const QString& status) {
    return status == u"assigned" || status == u"in_progress";
}

// The slug S-12 without a target gives s-12|center. Only student_slug is read, so rows need
// toCatchupRow first; the day is not in the key, so callers put in one day's rows.
QString learnerKey(const Json& row) {
    return syncTextAt(row, {"student_slug"}).toLower() + u'|' + normalizedTarget(row);
}

// Rows by learner and target, in the order their keys first appeared.
struct OrderedRows {
    QList<Json> rows;
    QHash<QString, qsizetype> at;
    // Either way the key keeps its first position; replace decides whether the newer or the older
    // row stays.
    void put(const Json& row, bool replace) {
        const QString key = learnerKey(row);
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, rows.size());
            rows.append(row);
        } else if (replace) {
            rows[*it] = row;
        }
    }
};

QCoro::Task<QList<Json>> callActive(CatchupSyncService::ActiveLoader loader) {
    auto task = loader();
    co_return co_await std::move(task);
}

} // namespace

CatchupSyncService::CatchupSyncService(std::unique_ptr<InstitutionDashboardFacade> facade,
                                       std::chrono::milliseconds remoteLimit)
    : facade_(std::move(facade)), remoteLimit_(remoteLimit) {
    if (!facade_)
        throw std::invalid_argument("CatchupSyncService needs its facade");
}

CatchupSyncService::~CatchupSyncService() = default;

Json CatchupSyncService::toCatchupRow(const Json& source) {
    return Json{{"id", json::str(syncTextAt(source, {"id"}))},
                {"student_slug", json::str(syncTextAt(source, {"student_slug", "studentSlug"}))},
                {"day", json::str(syncTextAt(source, {"day"}))},
                {"slot", json::str(syncTextAt(source, {"slot"}))},
                {"target", json::str(normalizedTarget(source))},
                {"title", json::str(syncTextAt(source, {"title"}))},
                {"status", json::str(normalizedStatus(source))}};
}

// nullopt means the fetch failed or ran out of time; an empty list means it answered with nothing
// open for the day.
QCoro::Task<std::optional<QList<Json>>>
CatchupSyncService::loadRemoteActiveAssignments(QString day, ActiveLoader active) {
    QList<Json> rows;
    try {
        auto load = async::withTimeout(callActive(std::move(active)), remoteLimit_,
                                       QStringLiteral("active assignments"));
        rows = co_await std::move(load);
    } catch (...) {
        debugLog(QStringLiteral("[institution.catchup] remote active assignment fetch failed: ") +
                 logErrorText(std::current_exception()));
        co_return std::nullopt;
    }
    OrderedRows kept;
    for (const Json& source : rows) {
        const Json row = toCatchupRow(source);
        const QString rowDay = syncTextAt(row, {"day"});
        // A row without a day is taken as the asked day's. Unfit rows are dropped before put, so a
        // closed assignment can't displace an open one with the same key.
        if (!openStatus(syncTextAt(row, {"status"})) ||
            syncTextAt(row, {"student_slug"}).isEmpty() || (!rowDay.isEmpty() && rowDay != day))
            continue;
        kept.put(row, true);
    }
    co_return kept.rows;
}

QCoro::Task<CatchupSyncResult> CatchupSyncService::loadCatchups(db::SqlRows /*students*/,
                                                                QString day, QString franchiseId,
                                                                ActiveLoader active) {
    auto readLocal = facade_->getCatchupsForDay(franchiseId, day);
    const db::SqlRows local = co_await std::move(readLocal);
    auto readRemote = loadRemoteActiveAssignments(day, std::move(active));
    const std::optional<QList<Json>> remote = co_await std::move(readRemote);

    OrderedRows rows;
    for (const Json& row : remote.value_or(QList<Json>())) {
        if (!syncTextAt(row, {"student_slug", "studentSlug"}).isEmpty())
            rows.put(row, true);
    }
    for (const db::SqlRow& source : local) {
        const Json row = toCatchupRow(db::rowToJson(source));
        if (syncTextAt(row, {"student_slug"}).isEmpty() || !openStatus(syncTextAt(row, {"status"})))
            continue;
        // Adds only keys the remote rows did not bring: a remote S-12 row for center hides the
        // local one for center, but a local row for another target still joins the list.
        rows.put(row, false);
    }
    CatchupSyncResult result;
    for (const Json& row : rows.rows) {
        // The slug goes into the result as the row spells it, not lower-cased as in the key.
        const QString slug = syncTextAt(row, {"student_slug"});
        if (!slug.isEmpty())
            result.targetBySlug.insert(slug, normalizedTarget(row));
    }
    co_return result;
}

} // namespace tessaly::institution
