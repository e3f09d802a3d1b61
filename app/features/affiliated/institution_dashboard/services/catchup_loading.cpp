/*
 * Joins a centre's catch-up rows from the report-card cache, a local loader and a remote loader,
 * and hands them on as sections. loadSavedCatchups puts its inputs into one shared run and gives
 * the section loader two steps: one reads the cache and joins the local rows to it, the other
 * fetches the remote rows and writes them to the same cache section. Active lessons are paired by
 * row key and filtered to open ones, others are paired by id. loadCentreCatchupSources stands
 * apart: it awaits two loaders and touches no cache.
 */
#include "app/features/affiliated/institution_dashboard/services/catchup_loading.h"

#include "app/api/api_errors.h"
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"

#include <QHash>

namespace tessaly::institution {

using catchup::catchupText;

namespace {

// A value's text as it stands: strings untouched, other values as their JSON text.
QString rawText(const Json* value) {
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return json::toQString(*value);
    return QString::fromUtf8(json::dump(*value));
}

// Takes the loader by value so that it lives in the coroutine frame until its task ends; a
// capturing lambda coroutine would otherwise lose its captures.
QCoro::Task<QList<Json>> callRows(RowsLoader loader) {
    auto task = loader();
    co_return co_await std::move(task);
}

// Top's fields replace base's, null ones included: {a:1, b:2} under {b:null} gives {a:1, b:null}.
// A value that is not an object counts as empty.
Json overlay(const Json& base, const Json& top) {
    Json out = base.is_object() ? base : Json::object();
    if (top.is_object()) {
        for (auto it = top.begin(); it != top.end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

bool open(const Json& row) {
    const Json* status = json::find(row, {"status"});
    const QString s = status ? rawText(status).toLower() : QStringLiteral("assigned");
    return s.isEmpty() || s == u"assigned" || s == u"in_progress";
}

// Local rows over their saved twins by id; saved rows without a local twin go.
QList<Json> overSavedTwins(const QList<Json>& saved, const QList<Json>& local) {
    // With duplicate saved ids the last one wins. The result keeps the order and number of the
    // local rows; a twin only adds fields the local row lacks.
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const Json* id = json::find(saved[i], {"id"});
        if (id)
            byId.insert(catchupText(*id), i);
    }
    QList<Json> out;
    out.reserve(local.size());
    for (const Json& row : local) {
        const Json* id = json::find(row, {"id"});
        const auto twin = id ? byId.constFind(catchupText(*id)) : byId.constEnd();
        out.append(twin == byId.constEnd() ? row : overlay(saved[*twin], row));
    }
    return out;
}

struct SavedRun {
    report_cards::ReportCardCache cache;
    RowsLoader local;
    RowsLoader remote;
    QString section;
    bool active = false;
};

QCoro::Task<QList<Json>> readSavedAndLocal(std::shared_ptr<SavedRun> run) {
    auto reading = run->cache.rows(run->section);
    const QList<Json> saved = co_await std::move(reading);
    std::exception_ptr failure;
    QList<Json> joined;
    try {
        auto local = run->local();
        const QList<Json> rows = co_await std::move(local);
        joined = run->active ? mergeSavedCatchups(saved, rows) : overSavedTwins(saved, rows);
    } catch (...) {
        failure = std::current_exception();
    }
    // Once something is saved, a local failure is only logged and the saved rows go out unjoined.
    // With nothing saved it is passed on, as an empty list would read as no lessons.
    if (failure) {
        debugLog(QStringLiteral("[institution.catchup] local rows unavailable: ") +
                 logErrorText(failure));
        if (saved.isEmpty())
            std::rethrow_exception(failure);
        co_return saved;
    }
    co_return joined;
}

QCoro::Task<QList<Json>> fetchAndSave(std::shared_ptr<SavedRun> run,
                                      std::chrono::milliseconds limit) {
    auto fetch = async::withTimeout(callRows(run->remote), limit, run->section);
    const QList<Json> rows = co_await std::move(fetch);
    Json list = Json::array();
    for (const Json& row : rows)
        list.push_back(row);
    auto save = run->cache.write(run->section, std::move(list));
    co_await std::move(save);
    co_return rows;
}

} // namespace

// Missing values leave their parts empty, so rows with no slug, day or target share the key
// "||center" and merge into one.
QString catchupRowKey(const Json& row) {
    const Json* slug = json::find(row, {"student_slug", "studentSlug"});
    const Json* day = json::find(row, {"day"});
    const Json* target = json::find(row, {"target"});
    return rawText(slug) + u'|' + rawText(day) + u'|' +
           (target ? rawText(target) : QStringLiteral("center"));
}

bool catchupBelongsToCentre(const Json& row, const QString& centreId) {
    const Json* centre = json::find(row, {"franchiseId", "franchise_id", "centreId", "centre_id"});
    const QString text = centre ? catchupText(*centre) : QString();
    return text.isEmpty() || text == centreId;
}

QList<Json> mergeSavedCatchups(const QList<Json>& first, const QList<Json>& local) {
    QList<Json> rows;
    QHash<QString, qsizetype> at;
    // A repeated key overwrites the row in its place, so the list keeps the order in which keys
    // first appeared.
    const auto put = [&](Json row) {
        const QString key = catchupRowKey(row);
        const auto it = at.constFind(key);
        if (it != at.constEnd()) {
            rows[*it] = std::move(row);
        } else {
            at.insert(key, rows.size());
            rows.append(std::move(row));
        }
    };
    // Kept apart from rows because put overwrites those: a second local row with the same key must
    // be joined to the first list's row, not to the result of the earlier local one.
    QHash<QString, Json> firstByKey;
    for (const Json& row : first) {
        firstByKey.insert(catchupRowKey(row), row);
        put(row);
    }
    for (const Json& row : local) {
        const auto twin = firstByKey.constFind(catchupRowKey(row));
        // A saved title A with status completed and a local title B with status assigned give
        // title A, assigned, and the row stays open.
        Json joined = twin == firstByKey.constEnd() ? row : overlay(row, *twin);
        const Json* status = json::find(row, {"status"});
        joined["status"] = status ? *status : Json("assigned");
        put(std::move(joined));
    }
    QList<Json> out;
    out.reserve(rows.size());
    // Filtered last: a closed local row must first replace its open twin, which would otherwise
    // stay in the list.
    for (Json& row : rows) {
        if (open(row))
            out.append(std::move(row));
    }
    return out;
}

QCoro::Task<report_cards::RowsSection> loadCentreCatchupSources(RowsLoader assignments,
                                                                RowsLoader homeResults,
                                                                std::chrono::milliseconds limit) {
    // Both tasks are started before either is awaited, so the limits run side by side: with 15
    // seconds each the wait is about 15, not 30.
    auto first = async::withTimeout(callRows(std::move(assignments)), limit,
                                    QStringLiteral("catch-up assignments"));
    auto second = async::withTimeout(callRows(std::move(homeResults)), limit,
                                     QStringLiteral("home-lesson results"));
    int failures = 0;
    QList<Json> rows;
    QList<Json> results;
    try {
        rows = co_await std::move(first);
    } catch (...) {
        ++failures;
        debugLog(QStringLiteral("[institution.catchup] assignments failed: ") +
                 logErrorText(std::current_exception()));
    }
    try {
        results = co_await std::move(second);
    } catch (...) {
        ++failures;
        debugLog(QStringLiteral("[institution.catchup] home-lesson results failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (failures == 2)
        throw api::StateError(QStringLiteral("Centre lessons unavailable"));
    rows.append(results);
    report_cards::RowsSection section;
    section.value = std::move(rows);
    section.remoteFailed = failures == 1;
    co_return section;
}

report_cards::SectionWatch loadSavedCatchups(QObject* owner, report_cards::ReportCardCache cache,
                                             RowsLoader local, RowsLoader remote, QString section,
                                             bool active, report_cards::SectionHandler onSection,
                                             std::function<void()> onEnd,
                                             report_cards::SectionLimits limits) {
    // The loaders hold the run by shared pointer and the coroutines take their own copy, so it
    // outlives this call and lasts as long as either needs it.
    auto run = std::make_shared<SavedRun>(SavedRun{std::move(cache), std::move(local),
                                                   std::move(remote), std::move(section), active});
    const std::chrono::milliseconds onlineLimit = limits.online;
    report_cards::SectionLoader saved = [run] { return readSavedAndLocal(run); };
    report_cards::SectionLoader online = [run, onlineLimit] {
        return fetchAndSave(run, onlineLimit);
    };
    return report_cards::loadReportCardSection(owner, {}, std::move(saved), std::move(online),
                                               std::move(onSection), std::move(onEnd), limits);
}

} // namespace tessaly::institution
