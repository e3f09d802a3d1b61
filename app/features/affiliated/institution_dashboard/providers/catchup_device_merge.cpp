#include "app/features/affiliated/institution_dashboard/providers/catchup_device_merge.h"

#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/user_errors.h"
#include "app/db_helper/database_error.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_loading.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <string>
#include <vector>

namespace tessaly::screens {

namespace device_merge {

using institution::CatchupRows;

// Rows per read: a page stays a few milliseconds of the GUI thread.
constexpr int kPageRows = 1000;
// A list this small merges in a few milliseconds: at once, without the way to the pool and back.
constexpr qsizetype kMergedHere = 500;

struct LocalPage {
    QByteArray json;
    CatchupRows rows; // when SQLite could not write the page as JSON
    qint64 last = 0;
    int count = 0;
};

QString quotedColumns(const QStringList& columns) {
    QStringList quoted;
    quoted.reserve(columns.size());
    for (QString column : columns)
        quoted.append(u'"' + column.replace(u'"', QStringLiteral("\"\"")) + u'"');
    return quoted.join(QStringLiteral(", "));
}

// The table's rowid order with the centre's rows picked out: a page reads its rows and no more.
// SQLite builds the page's JSON itself, which costs the GUI thread far less than a map per row.
// Each row's array is made in the page's own select and the arrays joined as text, which SQLite
// does in about half the time json_group_array takes over the same rows.
QString pageSql(const QStringList& columns) {
    return QStringLiteral("SELECT CAST('[' || group_concat(row, ',') || ']' AS BLOB) AS page, "
                          "MAX(id) AS last, COUNT(*) AS count FROM (SELECT json_array(") +
           quotedColumns(columns) +
           QStringLiteral(") AS row, id FROM catchup_requests NOT INDEXED WHERE franchise_id = ? "
                          "AND id > ? ORDER BY id LIMIT ?)");
}

const QString kRowsSql = QStringLiteral("SELECT * FROM catchup_requests NOT INDEXED WHERE "
                                        "franchise_id = ? AND id > ? ORDER BY id LIMIT ?");

LocalPage readPage(const db::ReadTx& tx, const QString& sql, const QString& centreId,
                   qint64 after) {
    LocalPage page;
    try {
        const db::SqlRows rows = tx.select(sql, {centreId, after, kPageRows});
        const db::SqlRow& row = rows.first();
        page.json = row.value(QStringLiteral("page")).toByteArray();
        page.last = row.value(QStringLiteral("last")).toLongLong();
        page.count = row.value(QStringLiteral("count")).toInt();
        return page;
    } catch (const db::DatabaseException&) {
        // A value JSON cannot hold (a blob); these rows are read as maps.
    }
    const db::SqlRows rows = tx.select(kRowsSql, {centreId, after, kPageRows});
    page.rows.reserve(rows.size());
    for (const db::SqlRow& row : rows) {
        page.rows.append(db::rowToJson(row));
        page.last = std::max(page.last, row.value(QStringLiteral("id")).toLongLong());
    }
    page.count = int(rows.size());
    return page;
}

CatchupRows savedRows(const report_cards::PackedRows& packed) {
    const QList<QByteArray> texts = report_cards::unpackedRows(packed);
    CatchupRows out;
    out.reserve(texts.size());
    for (const QByteArray& text : texts) {
        std::optional<Json> row = json::parse(text);
        // As a list that does not read: nothing saved.
        if (!row)
            return {};
        if (row->is_object())
            out.append(std::move(*row));
    }
    return out;
}

// SQLite's order of values: null, then numbers, then text by its bytes.
int rankOf(const Json& v) {
    if (v.is_null())
        return 0;
    if (v.is_number())
        return 1;
    if (v.is_string())
        return 2;
    return 3;
}

int compareValues(const Json& a, const Json& b) {
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        if (const auto x = json::asWhole<qint64>(a), y = json::asWhole<qint64>(b); x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ra == 2)
        return a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    return 0;
}

// The local rows as getInstitutionCatchupAssignments gives them: every column, keys in name
// order, ordered by day, slot and id.
CatchupRows localRows(CatchupMergeSources& sources) {
    std::vector<std::string> names;
    names.reserve(size_t(sources.columns.size()));
    for (const QString& column : sources.columns)
        names.push_back(column.toStdString());
    CatchupRows rows = std::move(sources.localRows);
    for (const QByteArray& page : sources.localPages) {
        // Text the database holds as it was given may not be UTF-8; read it as Qt would.
        std::optional<Json> values = json::parse(QString::fromUtf8(page).toUtf8());
        if (!values || !values->is_array())
            continue;
        for (Json& value : *values) {
            Json row = Json::object();
            for (size_t i = 0; i < names.size() && i < value.size(); ++i)
                row[names[i]] = std::move(value[i]);
            rows.append(std::move(row));
        }
    }
    static const Json none;
    const auto field = [](const Json& row, const char* name) -> const Json& {
        const auto it = row.find(name);
        return it == row.end() ? none : *it;
    };
    std::vector<qsizetype> order(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (const char* key : {"day", "slot", "id"}) {
            const int c = compareValues(field(rows[a], key), field(rows[b], key));
            if (c)
                return c < 0;
        }
        return false;
    });
    CatchupRows sorted;
    sorted.reserve(rows.size());
    for (const qsizetype at : order)
        sorted.append(std::move(rows[at]));
    return sorted;
}

QList<CatchupLocalFix> fixesOf(const CatchupRows& local, const CatchupRows& rows) {
    using institution::catchup::fieldText;
    QHash<qint64, qsizetype> localAt;
    for (qsizetype i = 0; i < local.size(); ++i) {
        if (const std::optional<qint64> id = json::asInt(local[i].value("id", Json())))
            localAt.insert(*id, i);
    }
    static const Json nothing = Json::object();
    QList<CatchupLocalFix> fixes;
    for (const Json& row : rows) {
        const Json localId = row.value("local_id", Json());
        const std::optional<qint64> id = json::asWhole<qint64>(localId);
        if (!id)
            continue;
        CatchupLocalFix fix;
        fix.id = *id;
        const auto at = localAt.constFind(fix.id);
        const Json& before = at == localAt.constEnd() ? nothing : local[*at];
        if (fieldText(row, "status") == u"completed" &&
            fieldText(before, "status") != u"completed") {
            fix.complete = true;
            fix.completedAt = fieldText(row, "completed_at");
        }
        const QString remoteId = fieldText(row, "remote_id");
        if (!remoteId.isEmpty() && remoteId != fieldText(before, "remote_assignment_id")) {
            fix.remoteId = remoteId;
            fix.day = fieldText(row, "day");
            fix.slot = fieldText(row, "slot");
            fix.studentSlug = fieldText(row, "student_slug");
            fix.target = fieldText(row, "target");
        }
        if (fix.complete || !fix.remoteId.isEmpty())
            fixes.append(std::move(fix));
    }
    return fixes;
}

} // namespace device_merge

QCoro::Task<CatchupMergeSources> readCatchupMergeSources(report_cards::ReportCardCache cache,
                                                         db::DBHelper* database, QString centreId) {
    CatchupMergeSources sources;
    sources.centreId = centreId;
    auto savedRead = cache.packedRows(institution::catchup::kWorkflowSection);
    sources.saved = co_await std::move(savedRead);
    try {
        QString sql;
        qint64 after = 0;
        for (bool first = true;; first = false) {
            // Each further page on a turn of its own, so a frame can be painted between them.
            if (!first)
                co_await async::NextTurn{};
            auto reading = database->read([&](db::ReadTx& tx) {
                if (sql.isEmpty()) {
                    if (!tx.hasTable(QStringLiteral("catchup_requests")))
                        return device_merge::LocalPage{};
                    sources.columns = tx.tableColumns(QStringLiteral("catchup_requests"));
                    std::sort(sources.columns.begin(), sources.columns.end());
                    sql = device_merge::pageSql(sources.columns);
                }
                return device_merge::readPage(tx, sql, centreId, after);
            });
            device_merge::LocalPage page = co_await std::move(reading);
            if (!page.json.isEmpty()) {
                sources.localPages.append(std::move(page.json));
                sources.localCount += page.count;
            }
            sources.localRows.append(std::move(page.rows));
            after = page.last;
            if (page.count < device_merge::kPageRows)
                break;
        }
    } catch (...) {
        debugLog(QStringLiteral("[institution.catchup] local rows unavailable: ") +
                 logErrorText(std::current_exception()));
        sources.localFailed = true;
        sources.columns.clear();
        sources.localPages.clear();
        sources.localRows.clear();
        sources.localCount = 0;
    }
    co_return sources;
}

void takeLocalRows(CatchupMergeSources& into, const CatchupMergeSources& from) {
    into.columns = from.columns;
    into.localPages = from.localPages;
    into.localCount = from.localCount;
    into.localRows = from.localRows;
    into.localFailed = from.localFailed;
}

CatchupMerge mergeCatchupSources(CatchupMergeSources sources) {
    CatchupMerge merge;
    const institution::CatchupRows saved = device_merge::savedRows(sources.saved);
    const institution::CatchupRows local = device_merge::localRows(sources);
    institution::CatchupRows remote;
    for (Json& row : sources.remote) {
        if (institution::catchupBelongsToCentre(row, sources.centreId))
            remote.append(std::move(row));
    }
    merge.rows = institution::reconcileCatchupWorkflow(local, saved, remote);
    if (sources.joined)
        merge.fixes = device_merge::fixesOf(local, merge.rows);
    return merge;
}

QCoro::Task<CatchupMerge> mergeCatchupSourcesAway(CatchupMergeSources sources) {
    // The packed list's text runs a few hundred bytes a row.
    if (sources.saved.bytes() / 256 + sources.localCount + sources.localRows.size() +
            sources.remote.size() <=
        device_merge::kMergedHere) {
        CatchupMerge merge = mergeCatchupSources(std::move(sources));
        co_return merge;
    }
    QFuture<CatchupMerge> merging = QtConcurrent::run([sources = std::move(sources)]() mutable {
        return mergeCatchupSources(std::move(sources));
    });
    QFuture<void> finished(merging);
    co_await finished;
    CatchupMerge merge = merging.result();
    co_return merge;
}

} // namespace tessaly::screens
