// What the outbox holds for a screen or service, always within the current scope.

#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"

#include <QDate>

namespace tessaly::sync {

namespace {

std::optional<Json> payloadObject(const QVariant& text) {
    if (text.isNull())
        return Json::object();
    auto value = json::parse(text.toString().toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// No stamp (missing or null: the row belongs to every scope), or one that names another scope
// or this one.
enum class Stamp { Missing, Other, Matches };
Stamp stampOf(const Json& payload, const std::optional<QString>& scope) {
    const auto it = payload.find(kSyncScopeKey);
    if (it == payload.end() || it->is_null())
        return Stamp::Missing;
    if (scope && it->is_string() && json::toQString(*it) == *scope)
        return Stamp::Matches;
    return Stamp::Other;
}

// Maps by their entries whatever their order, lists element by element, numbers by value
// (1 equals 1.0; the text "1" does not).
bool sameValue(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameValue(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

bool textEquals(const Json& payload, const char* member, const QString& text) {
    const auto it = payload.find(member);
    return it != payload.end() && it->is_string() && json::toQString(*it) == text;
}

} // namespace

QCoro::Task<std::optional<QString>> NodeSyncService::homeLessonSubmission(QString assignmentId) {
    const auto scope = co_await currentScopeOrNone();
    if (!scope || assignmentId.isEmpty())
        co_return std::nullopt;
    co_await ensureTables();
    auto read = db_.read([&](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT payload_json, status FROM sync_queue WHERE op = ? "
                                        "AND entity_id = ? AND status IN ('pending', 'failed', "
                                        "'done')"),
                         {ops::kCatchupComplete, assignmentId});
    });
    const db::SqlRows rows = co_await std::move(read);
    std::optional<QString> answer;
    for (const db::SqlRow& row : rows) {
        const auto payload = payloadObject(row.value(QStringLiteral("payload_json")));
        if (!payload || stampOf(*payload, scope) != Stamp::Matches)
            continue;
        if (row.value(QStringLiteral("status")).toString() == rowStatus::kDone) {
            answer = QStringLiteral("submitted");
            break;
        }
        answer = QStringLiteral("pending");
    }
    const auto after = co_await currentScopeOrNone();
    if (after != scope)
        co_return std::nullopt;
    co_return answer;
}

QCoro::Task<QHash<QString, QString>>
NodeSyncService::homeLessonSubmissions(QSet<QString> assignmentIds) {
    QHash<QString, QString> answer;
    const auto scope = co_await currentScopeOrNone();
    if (!scope || assignmentIds.isEmpty())
        co_return answer;
    co_await ensureTables();
    auto read = db_.read([](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT entity_id, payload_json, status FROM sync_queue "
                                        "WHERE op = ? AND status IN ('pending', 'failed', "
                                        "'done')"),
                         {ops::kCatchupComplete});
    });
    const db::SqlRows rows = co_await std::move(read);
    for (const db::SqlRow& row : rows) {
        const QString id = row.value(QStringLiteral("entity_id")).toString();
        if (!assignmentIds.contains(id))
            continue;
        const auto payload = payloadObject(row.value(QStringLiteral("payload_json")));
        if (!payload || stampOf(*payload, scope) != Stamp::Matches)
            continue;
        if (row.value(QStringLiteral("status")).toString() == rowStatus::kDone)
            answer.insert(id, QStringLiteral("submitted"));
        else if (!answer.contains(id))
            answer.insert(id, QStringLiteral("pending"));
    }
    const auto after = co_await currentScopeOrNone();
    if (after != scope)
        answer.clear();
    co_return answer;
}

QCoro::Task<bool> NodeSyncService::hasPendingSchedule(QString day, QString centreId) {
    const auto scope = co_await currentScopeOrNone();
    co_await ensureTables();
    auto read = db_.read([](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT payload_json FROM sync_queue WHERE op = ? AND "
                                        "status IN ('pending', 'failed')"),
                         {ops::kScheduleSyncDay});
    });
    const db::SqlRows rows = co_await std::move(read);
    const QDate asked = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    for (const db::SqlRow& row : rows) {
        const auto payload = payloadObject(row.value(QStringLiteral("payload_json")));
        if (!payload || stampOf(*payload, scope) == Stamp::Other)
            continue;
        if (!textEquals(*payload, "franchiseId", centreId))
            continue;
        if (textEquals(*payload, "day", day))
            co_return true;
        const auto rowDay = payload->find("day");
        if (rowDay == payload->end() || !rowDay->is_string())
            continue;
        // Later days of a weekday are copied from an earlier one, so its unsent change counts.
        const QDate queued =
            QDate::fromString(json::toQString(*rowDay), QStringLiteral("yyyy-MM-dd"));
        if (queued.isValid() && asked.isValid() && queued < asked &&
            queued.dayOfWeek() == asked.dayOfWeek())
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> NodeSyncService::hasScopedSettingsRevision(QString scope, Json settings,
                                                             QString learner, qint64 revisionMs) {
    if (learner.isEmpty() || revisionMs <= 0)
        co_return false;
    const auto current = co_await currentScopeOrNone();
    if (current != scope)
        co_return false;
    co_await ensureTables();
    auto read = db_.read([&](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT payload_json FROM sync_queue WHERE op = ? AND "
                                        "entity_id = ? AND status IN ('pending', 'failed', "
                                        "'done')"),
                         {ops::kSaveStudentSettings, learner});
    });
    const db::SqlRows rows = co_await std::move(read);
    for (const db::SqlRow& row : rows) {
        auto payload = payloadObject(row.value(QStringLiteral("payload_json")));
        if (!payload || stampOf(*payload, scope) != Stamp::Matches)
            continue;
        payload->erase(kSyncScopeKey);
        const auto revision = payload->find("_settingsUpdatedAtMs");
        if (revision == payload->end() || !revision->is_number() ||
            !sameValue(*revision, Json(revisionMs)))
            continue;
        payload->erase("_settingsUpdatedAtMs");
        if (!sameValue(*payload, settings))
            continue;
        const auto still = co_await currentScopeOrNone();
        if (still == scope)
            co_return true;
    }
    co_return false;
}

} // namespace tessaly::sync
