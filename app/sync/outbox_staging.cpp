/*
 * Builds rows for sync_queue and inserts them. stampedRow() checks the payload and writes the
 * scope into it; stage() then works inside the caller's write: it looks up what is already queued,
 * clears older rows that the new one replaces, and inserts. The scope is compared through the
 * stamp in the stored payload, so the SQL narrows by op, status or entity and the payloads are
 * decoded here. The last id number is kept between calls, so rows staged through one object get
 * increasing numbers.
 */
#include "app/sync/outbox_staging.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/outbox_clock.h"

#include <QUrl>
#include <algorithm>

namespace tessaly::sync {

namespace {

bool stampMissingOrNull(const Json& payload) {
    const auto it = payload.find(kSyncScopeKey);
    return it == payload.end() || it->is_null();
}

// Leaves the same characters as JavaScript's encodeURIComponent, so "a/b c" becomes "a%2Fb%20c".
// The result is plain ASCII, which makes the Latin-1 conversion lossless.
QString encodeUriComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

// Reads the waiting selections of every entity, because the learner may be named by studentSlug in
// the payload while entity_id holds something else. Rows that do not decode or carry another scope
// are passed over.
bool hasOlderFileSelection(const db::ReadTx& tx, const QString& scope, const QString& entityId) {
    const db::SqlRows rows = tx.selectRepeated(stagingSql::kWaitingRows, {ops::kSaveSelectedFile});
    for (const db::SqlRow& row : rows) {
        const auto payload = decodeOutboxPayload(row.value(QStringLiteral("payload_json")));
        if (!payload || !stampEquals(*payload, scope))
            continue;
        const auto slug = json::readNonBlank(*payload, {"studentSlug"});
        const QString learner = slug ? *slug : row.value(QStringLiteral("entity_id")).toString();
        if (learner == entityId)
            return true;
    }
    return false;
}

// One lesson completion per learner and session: both must be named and equal.
bool sameLesson(const Json& older, const Json& newer) {
    for (const char* key : {"studentSlug", "sessionId"}) {
        const auto a = json::readNonBlank(older, {key});
        if (!a || a != json::readNonBlank(newer, {key}))
            return false;
    }
    return true;
}

} // namespace

std::optional<Json> decodeOutboxPayload(const QVariant& text) {
    if (text.isNull())
        return Json::object();
    auto value = json::parse(text.toString().toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

bool stampEquals(const Json& payload, const std::optional<QString>& scope) {
    if (!scope)
        return stampMissingOrNull(payload);
    const auto it = payload.find(kSyncScopeKey);
    // A stamp of another type does not match: the number 7 is not the scope "7".
    return it != payload.end() && it->is_string() && json::toQString(*it) == *scope;
}

bool hasHeldXp(const db::ReadTx& tx, const std::optional<QString>& scope, const QString& learner) {
    // Without a scope or a learner nothing counts as held, so stage() writes such an XP row as
    // pending.
    if (!scope || learner.isEmpty())
        return false;
    const db::SqlRows rows =
        tx.selectRepeated(stagingSql::kRowsInStatus, {ops::kXpAdd, rowStatus::kRewardsHeld});
    for (const db::SqlRow& row : rows) {
        const auto payload = decodeOutboxPayload(row.value(QStringLiteral("payload_json")));
        if (!payload || !stampEquals(*payload, scope))
            continue;
        // The same rule names the learner in held rows and in the row being staged, so a
        // studentSlug on one side can meet a plain entity id on the other.
        if (rewardStudent(*payload, row.value(QStringLiteral("entity_id")).toString()) == learner)
            return true;
    }
    return false;
}

QString rewardStudent(const Json& payload, const QString& entityId) {
    if (auto slug = json::readNonBlank(payload, {"studentSlug"}))
        return *slug;
    return entityId.trimmed();
}

int holdWaitingXpRows(db::WriteTx& tx, const XpRowPick& picks) {
    const db::SqlRows waiting = tx.selectRepeated(stagingSql::kWaitingRowIds, {ops::kXpAdd});
    int held = 0;
    for (const db::SqlRow& row : waiting) {
        if (!picks(row.value(QStringLiteral("entity_id")).toString(),
                   row.value(QStringLiteral("payload_json"))))
            continue;
        // The attempts and updated_at of the row stay as they were; the status test keeps the
        // update to rows still waiting.
        tx.execRepeated(
            QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ? WHERE id = ? AND "
                           "status IN ('pending', 'failed')"),
            {rowStatus::kRewardsHeld, kRewardsUpgradeRequired, row.value(QStringLiteral("id"))});
        ++held;
    }
    return held;
}

OutboxStaging::OutboxStaging(std::function<qint64()> clockMicros)
    : clockMicros_(clockMicros ? std::move(clockMicros) : systemClockMicros) {}

Json OutboxStaging::checkedPayload(const Json& payload) {
    if (!payload.is_object())
        throw TessalyException(QStringLiteral("An outbox payload must be a JSON object."));
    // The copy is read back from the encoded text, so it holds what that text can carry: a NaN,
    // which nlohmann writes as null, is already null here.
    try {
        // Strict encoding: text that is not valid UTF-8 fails the call instead of being altered.
        const std::string encoded = payload.dump();
        auto decoded = json::parse(QByteArray(encoded.data(), qsizetype(encoded.size())));
        if (!decoded)
            throw TessalyException(QStringLiteral("The outbox payload cannot be encoded."));
        return std::move(*decoded);
    } catch (const nlohmann::json::exception& e) {
        throw TessalyException(QStringLiteral("The outbox payload cannot be encoded: ") +
                               QString::fromUtf8(e.what()));
    }
}

OutboxRow OutboxStaging::stampedRow(QString entityId, QString entityType, QString op,
                                    const Json& payload, std::optional<QString> scope) {
    OutboxRow row;
    row.stampedPayload = checkedPayload(payload);
    // Set after the copy is made, so a stamp already in the caller's payload is overwritten. It
    // must also come before the scope is moved into the row below.
    row.stampedPayload[kSyncScopeKey] = scope ? Json(json::toStd(*scope)) : Json(nullptr);
    row.entityId = std::move(entityId);
    row.entityType = std::move(entityType);
    row.op = std::move(op);
    row.scope = std::move(scope);
    return row;
}

// Lookups and replacement come before the insert, so the new row cannot find or delete itself.
// Errors from the lookups and the insert reach the caller; a database error while changing an
// older row is logged and passed over.
StagedRow OutboxStaging::stage(db::WriteTx& tx, const OutboxRow& row) {
    const QString& op = row.op;
    const QString& entityId = row.entityId;
    const std::optional<QString>& scope = row.scope;

    StagedRow staged;
    staged.op = op;
    staged.record.scope = scope;
    if (op == ops::kSaveStudentSettings && scope)
        staged.record.hasOlderFileSelection = hasOlderFileSelection(tx, *scope, entityId);
    // One held row makes the learner's later XP rows of that scope enter the table as held too,
    // instead of pending.
    if (op == ops::kXpAdd) {
        const QString learner = rewardStudent(row.stampedPayload, entityId);
        if (hasHeldXp(tx, scope, learner))
            staged.heldLearner = learner;
    }
    const bool held = staged.heldLearner.has_value();

    // Rounds down: 1500 microseconds give 1 ms and -1 gives -1 ms, where plain division would give
    // 0.
    const qint64 createdMs = floorDiv(clockMicros_(), 1000);
    // Monotonic within the run, so two rows of one microsecond never share an id.
    const qint64 idMicros = std::max(clockMicros_(), lastIdMicros_ + 1);
    // Two rows at clock 1000 take 1000 and 1001; if the clock then falls back to 900, the next
    // takes 1002.
    lastIdMicros_ = idMicros;
    const QString id = QString::number(idMicros) + QLatin1Char('_') +
                       (scope ? encodeUriComponent(*scope) : QStringLiteral("unscoped")) +
                       QLatin1Char('_') + op + QLatin1Char('_') + entityId;

    // Older rows of the same entity still waiting give way to the newer one; a lesson finished
    // again sends only its newer result.
    if (op == ops::kScheduleSyncDay || op == ops::kSaveStudentSettings ||
        op == ops::kLessonCompleted) {
        const db::SqlRows older = tx.selectRepeated(stagingSql::kOlderRows, {op, entityId});
        for (const db::SqlRow& old : older) {
            const auto oldPayload = decodeOutboxPayload(old.value(QStringLiteral("payload_json")));
            if (!oldPayload ||
                (op == ops::kLessonCompleted && !sameLesson(*oldPayload, row.stampedPayload)))
                continue;
            const QVariant oldId = old.value(QStringLiteral("id"));
            try {
                // For a new schedule row in scope "c1", an older unstamped row is marked
                // superseded, one stamped "c1" is deleted and one stamped "c2" stays. The
                // unstamped test comes first, so it decides even when the new row has no scope.
                if (op == ops::kScheduleSyncDay && stampMissingOrNull(*oldPayload))
                    tx.execRepeated(
                        QStringLiteral("UPDATE sync_queue SET status = 'superseded' WHERE id = ?"),
                        {oldId});
                else if (stampEquals(*oldPayload, scope))
                    tx.execRepeated(QStringLiteral("DELETE FROM sync_queue WHERE id = ?"), {oldId});
            } catch (const db::DatabaseException& e) {
                debugLog(QStringLiteral("[cloud-sync] older row left as it is: ") + e.message());
            }
        }
    }
    QVariantMap values;
    values.insert(QStringLiteral("id"), id);
    values.insert(QStringLiteral("op"), op);
    values.insert(QStringLiteral("entity_type"), row.entityType);
    values.insert(QStringLiteral("entity_id"), entityId);
    values.insert(QStringLiteral("payload_json"),
                  QString::fromUtf8(json::dump(row.stampedPayload)));
    values.insert(QStringLiteral("status"), held ? rowStatus::kRewardsHeld : rowStatus::kPending);
    values.insert(QStringLiteral("attempts"), 0);
    values.insert(QStringLiteral("last_error"),
                  held ? QVariant(kRewardsUpgradeRequired) : QVariant());
    values.insert(QStringLiteral("created_at"), createdMs);
    values.insert(QStringLiteral("updated_at"), createdMs);
    tx.insert(QStringLiteral("sync_queue"), values, db::OnConflict::Abort, db::Prepared::Once);
    staged.record.id = id;
    return staged;
}

} // namespace tessaly::sync
