#include "app/sync/node_sync_service.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"

#include <QUrl>
#include <chrono>

namespace tessaly::sync {

namespace {

qint64 systemClockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A stored payload as an object, or none when it does not decode to one. Missing text reads as {}.
std::optional<Json> decodePayload(const QVariant& text) {
    if (text.isNull())
        return Json::object();
    auto value = json::parse(text.toString().toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

bool stampMissingOrNull(const Json& payload) {
    const auto it = payload.find(kSyncScopeKey);
    return it == payload.end() || it->is_null();
}

// Two missing stamps (or nulls) are equal; a text stamp equals the same text only.
bool stampEquals(const Json& payload, const std::optional<QString>& scope) {
    if (!scope)
        return stampMissingOrNull(payload);
    const auto it = payload.find(kSyncScopeKey);
    return it != payload.end() && it->is_string() && json::toQString(*it) == *scope;
}

// The scope shape the reward account store keys by: a JSON array whose first two members are
// non-blank texts and whose third, when present, is a text or null.
bool isRewardScope(const QString& scope) {
    const auto value = json::parse(scope.toUtf8());
    if (!value || !value->is_array() || value->size() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const Json& member = (*value)[i];
        if (!member.is_string() || json::toQString(member).trimmed().isEmpty())
            return false;
    }
    return value->size() < 3 || (*value)[2].is_null() || (*value)[2].is_string();
}

QString encodeUriComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

bool hasOlderFileSelection(const db::ReadTx& tx, const QString& scope, const QString& entityId) {
    const db::SqlRows rows =
        tx.select(QStringLiteral("SELECT entity_id, payload_json FROM sync_queue WHERE op = ? AND "
                                 "status IN ('pending', 'failed')"),
                  {ops::kSaveSelectedFile});
    for (const db::SqlRow& row : rows) {
        const auto payload = decodePayload(row.value(QStringLiteral("payload_json")));
        if (!payload || !stampEquals(*payload, scope))
            continue;
        const auto slug = json::readNonBlank(*payload, {"studentSlug"});
        const QString learner = slug ? *slug : row.value(QStringLiteral("entity_id")).toString();
        if (learner == entityId)
            return true;
    }
    return false;
}

bool hasHeldXp(const db::ReadTx& tx, const std::optional<QString>& scope, const QString& learner) {
    if (!scope || learner.isEmpty())
        return false;
    const db::SqlRows rows =
        tx.select(QStringLiteral(
                      "SELECT entity_id, payload_json FROM sync_queue WHERE op = ? AND status = ?"),
                  {ops::kXpAdd, rowStatus::kRewardsHeld});
    for (const db::SqlRow& row : rows) {
        const auto payload = decodePayload(row.value(QStringLiteral("payload_json")));
        if (!payload || !stampEquals(*payload, scope))
            continue;
        if (rewardStudent(*payload, row.value(QStringLiteral("entity_id")).toString()) == learner)
            return true;
    }
    return false;
}

} // namespace

QString rewardStudent(const Json& payload, const QString& entityId) {
    if (auto slug = json::readNonBlank(payload, {"studentSlug"}))
        return *slug;
    return entityId.trimmed();
}

NodeSyncService& NodeSyncService::instance() {
    static NodeSyncService* service = [] {
        Dependencies deps;
        deps.database = &db::DBHelper::instance();
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            throw TessalyException(
                QStringLiteral("The outbox has no sync scope source yet; the session layer "
                               "connects it at start-up."));
        };
        return new NodeSyncService(std::move(deps));
    }();
    return *service;
}

NodeSyncService::NodeSyncService(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      db_(dependencies.database
              ? *dependencies.database
              : throw TessalyException(QStringLiteral("The outbox needs a database."))),
      syncScope_(std::move(dependencies.syncScope)),
      recordRewardsUpgrade_(std::move(dependencies.recordRewardsUpgrade)),
      clockMicros_(dependencies.clockMicros ? std::move(dependencies.clockMicros)
                                            : systemClockMicros) {
    if (!recordRewardsUpgrade_) {
        recordRewardsUpgrade_ = [](QString, QString) -> QCoro::Task<void> {
            throw TessalyException(QStringLiteral("The reward account store is not built yet."));
        };
    }
}

void NodeSyncService::setSyncScopeSource(SyncScopeSource source) {
    syncScope_ = std::move(source);
}

void NodeSyncService::setRewardsUpgradeRecorder(RewardsUpgradeRecorder recorder) {
    recordRewardsUpgrade_ = std::move(recorder);
}

QCoro::Task<void> NodeSyncService::ensureTables() {
    co_await db_.open();
    if (db_.openCount() != preparedOpenCount_) {
        co_await db_.ensureTablesExist();
        preparedOpenCount_ = db_.openCount();
    }
}

QCoro::Task<bool> NodeSyncService::sendOrQueue(QString entityId, QString entityType, QString op,
                                               Json payload, bool waitForSync) {
    const EnqueueRecord record = co_await queueRow(entityId, entityType, op, std::move(payload));
    StagedRow staged;
    staged.record = record;
    staged.op = op;
    co_await raiseLessonRevision(std::move(staged));
    // Sending to the gateway is not built yet. The row stays "pending" for a later drain, and
    // the answer is false because nothing reached the back-end.
    Q_UNUSED(waitForSync);
    co_return false;
}

Json NodeSyncService::checkedPayload(const Json& payload) {
    if (!payload.is_object())
        throw TessalyException(QStringLiteral("An outbox payload must be a JSON object."));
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

QCoro::Task<EnqueueRecord> NodeSyncService::queueRow(QString entityId, QString entityType,
                                                     QString op, Json payload) {
    if (op == ops::kScheduleSyncDay)
        ++scheduleRevision_;
    Json copy = checkedPayload(payload);
    if (!syncScope_)
        throw TessalyException(QStringLiteral("The outbox has no sync scope source."));
    // Resolving starts now; the row waits for it in its turn.
    auto scopeTask = syncScope_();
    // The job is made outside the co_await: g++ 12 destroys temporaries of a co_await twice.
    auto written = enqueueChain_.run([this, scopeTask = std::move(scopeTask), entityId, entityType,
                                      op, copy = std::move(copy)]() mutable {
        return writeRow(std::move(scopeTask), entityId, entityType, op, std::move(copy));
    });
    co_return co_await std::move(written);
}

QCoro::Task<EnqueueRecord> NodeSyncService::writeRow(QCoro::Task<std::optional<QString>> scopeTask,
                                                     QString entityId, QString entityType,
                                                     QString op, Json payload) {
    OutboxRow row;
    row.scope = co_await std::move(scopeTask);
    co_await ensureTables();
    row.entityId = entityId;
    row.entityType = entityType;
    row.op = op;
    payload[kSyncScopeKey] = row.scope ? Json(json::toStd(*row.scope)) : Json(nullptr);
    row.stampedPayload = std::move(payload);

    auto write = db_.write([this, &row](db::WriteTx& tx) { return stage(tx, row); });
    const StagedRow staged = co_await std::move(write);
    if (staged.heldLearner)
        co_await recordRewardsUpgrade(*staged.heldLearner, staged.record.scope);
    EnqueueRecord record = staged.record;
    co_return record;
}

QCoro::Task<OutboxRow> NodeSyncService::prepareRow(QString entityId, QString entityType, QString op,
                                                   Json payload) {
    if (op == ops::kScheduleSyncDay)
        ++scheduleRevision_;
    OutboxRow row;
    row.stampedPayload = checkedPayload(payload);
    if (!syncScope_)
        throw TessalyException(QStringLiteral("The outbox has no sync scope source."));
    auto scopeTask = syncScope_();
    row.scope = co_await std::move(scopeTask);
    co_await ensureTables();
    row.entityId = entityId;
    row.entityType = entityType;
    row.op = op;
    row.stampedPayload[kSyncScopeKey] = row.scope ? Json(json::toStd(*row.scope)) : Json(nullptr);
    co_return row;
}

QCoro::Task<void> NodeSyncService::announce(StagedRow staged) {
    if (staged.heldLearner)
        co_await recordRewardsUpgrade(*staged.heldLearner, staged.record.scope);
    co_await raiseLessonRevision(std::move(staged));
}

QCoro::Task<void> NodeSyncService::raiseLessonRevision(StagedRow staged) {
    if (staged.op != ops::kCatchupComplete || !staged.record.scope)
        co_return;
    const auto current = co_await currentScopeOrNone();
    if (current == staged.record.scope) {
        ++lessonRevision_;
        Q_EMIT lessonRevisionChanged(lessonRevision_);
    }
}

StagedRow NodeSyncService::stage(db::WriteTx& tx, const OutboxRow& row) {
    const QString& op = row.op;
    const QString& entityId = row.entityId;
    const std::optional<QString>& scope = row.scope;

    StagedRow staged;
    staged.op = op;
    staged.record.scope = scope;
    if (op == ops::kSaveStudentSettings && scope)
        staged.record.hasOlderFileSelection = hasOlderFileSelection(tx, *scope, entityId);
    if (op == ops::kXpAdd) {
        const QString learner = rewardStudent(row.stampedPayload, entityId);
        if (hasHeldXp(tx, scope, learner))
            staged.heldLearner = learner;
    }
    const bool held = staged.heldLearner.has_value();

    const qint64 createdMs = floorDiv(clockMicros_(), 1000);
    // Monotonic within the run, so two rows of one microsecond never share an id.
    const qint64 idMicros = std::max(clockMicros_(), lastIdMicros_ + 1);
    lastIdMicros_ = idMicros;
    const QString id = QString::number(idMicros) + QLatin1Char('_') +
                       (scope ? encodeUriComponent(*scope) : QStringLiteral("unscoped")) +
                       QLatin1Char('_') + op + QLatin1Char('_') + entityId;

    if (op == ops::kScheduleSyncDay || op == ops::kSaveStudentSettings) {
        const db::SqlRows older =
            tx.select(QStringLiteral("SELECT id, payload_json FROM sync_queue WHERE op = ? AND "
                                     "entity_id = ? AND status IN ('pending', 'failed')"),
                      {op, entityId});
        for (const db::SqlRow& old : older) {
            const auto oldPayload = decodePayload(old.value(QStringLiteral("payload_json")));
            if (!oldPayload)
                continue;
            const QVariant oldId = old.value(QStringLiteral("id"));
            try {
                if (op == ops::kScheduleSyncDay && stampMissingOrNull(*oldPayload))
                    tx.exec(
                        QStringLiteral("UPDATE sync_queue SET status = 'superseded' WHERE id = ?"),
                        {oldId});
                else if (stampEquals(*oldPayload, scope))
                    tx.exec(QStringLiteral("DELETE FROM sync_queue WHERE id = ?"), {oldId});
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
    tx.insert(QStringLiteral("sync_queue"), values);
    staged.record.id = id;
    return staged;
}

QCoro::Task<void> NodeSyncService::recordRewardsUpgrade(QString learner,
                                                        std::optional<QString> scope) {
    if (!scope || !isRewardScope(*scope))
        co_return;
    bool failed = false;
    try {
        co_await recordRewardsUpgrade_(learner, *scope);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed)
        debugLog(QStringLiteral(
            "[cloud-sync] reward upgrade retained in the XP queue; cache update unavailable"));
}

QCoro::Task<std::optional<QString>> NodeSyncService::currentScopeOrNone() {
    std::optional<QString> scope;
    try {
        scope = co_await syncScope_();
    } catch (const std::exception&) {
        scope.reset();
    }
    co_return scope;
}

} // namespace tessaly::sync
