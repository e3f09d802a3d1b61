#include "app/features/gamification/reward_account_store.h"

#include "app/arcade/arcade_cloud_queue.h"
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_account_tables.h"
#include "app/sync/node_sync_service.h"

namespace tessaly::gamification {

namespace {

struct ScopeParts {
    QString user;
    QString tenant;
    std::optional<QString> centre;
};

std::optional<ScopeParts> scopeParts(const QString& text) {
    const auto value = json::parse(text.toUtf8());
    if (!value || !value->is_array() || value->size() < 2)
        return std::nullopt;
    const Json& user = (*value)[0];
    const Json& tenant = (*value)[1];
    if (!user.is_string() || !tenant.is_string())
        return std::nullopt;
    ScopeParts parts{json::toQString(user), json::toQString(tenant), std::nullopt};
    if (parts.user.trimmed().isEmpty() || parts.tenant.trimmed().isEmpty())
        return std::nullopt;
    if (value->size() >= 3) {
        const Json& centre = (*value)[2];
        if (centre.is_string())
            parts.centre = json::toQString(centre);
        else if (!centre.is_null())
            return std::nullopt;
    }
    return parts;
}

bool canonicalKey(const QString& key) {
    return RewardAccountStore::scopeKeyFromSyncScope(key) == key;
}

bool learnerCanHaveAccount(const QString& learner) {
    return !learner.trimmed().isEmpty() && learner != QLatin1String("arcade_guest") &&
           !learner.startsWith(QLatin1String("arcade_player:"));
}

bool tableExists(const db::ReadTx& tx, const QString& table) {
    return tx
        .selectValue(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
            {table})
        .isValid();
}

// The scope of an outbox row's stamp, when it is a valid one.
std::optional<ScopeParts> rowScope(const QVariant& payloadText, const QString& entityId,
                                   QString* learner) {
    const auto payload = json::parse(payloadText.toString().toUtf8());
    if (!payload || !payload->is_object())
        return std::nullopt;
    const auto it = payload->find(sync::kSyncScopeKey);
    if (it == payload->end() || !it->is_string())
        return std::nullopt;
    *learner = sync::rewardStudent(*payload, entityId);
    return scopeParts(json::toQString(*it));
}

} // namespace

RewardAccountStore& RewardAccountStore::instance() {
    // The progress broadcast has no listeners on this device yet, so nothing is told.
    static RewardAccountStore store(Dependencies{&db::DBHelper::instance(), {}});
    return store;
}

RewardAccountStore::RewardAccountStore(Dependencies dependencies)
    : db_(dependencies.database ? *dependencies.database
                                : throw TessalyException(QStringLiteral(
                                      "The reward account store needs a database."))),
      accountChanged_(std::move(dependencies.accountChanged)) {}

QString RewardAccountStore::scopeKeyFor(const QString& userId, const QString& tenantId,
                                        const std::optional<QString>& centreId) {
    Json key = Json::array();
    key.push_back(json::toStd(userId));
    key.push_back(json::toStd(tenantId));
    if (centreId && !centreId->trimmed().isEmpty())
        key.push_back(json::toStd(*centreId));
    else
        key.push_back(nullptr);
    return QString::fromUtf8(json::dump(key));
}

std::optional<QString>
RewardAccountStore::scopeKeyFromSyncScope(const std::optional<QString>& scope) {
    if (!scope)
        return std::nullopt;
    const auto parts = scopeParts(*scope);
    if (!parts)
        return std::nullopt;
    return scopeKeyFor(parts->user, parts->tenant, parts->centre);
}

QCoro::Task<void> RewardAccountStore::ensureTables(db::DBHelper& db) {
    auto write = db.write([](db::WriteTx& tx) {
        tx.exec(QString::fromLatin1(kRewardsAccountCacheSchema));
        tx.exec(QString::fromLatin1(kRewardsLegacyOutboxSchema));
    });
    co_await std::move(write);
}

QCoro::Task<void> RewardAccountStore::markUpgradeRequired(QString learner, QString scopeKey) {
    if (!canonicalKey(scopeKey) || !learnerCanHaveAccount(learner))
        throw RewardScopeError(kScopeRequired);
    markers_[learner].insert(scopeKey);
    auto save = saveMarker(learner, scopeKey);
    co_await std::move(save);
}

QSet<QString> RewardAccountStore::upgradeMarkers(const QString& learner) const {
    return markers_.value(learner);
}

QCoro::Task<void> RewardAccountStore::saveMarker(QString learner, QString scopeKey) {
    const auto key = scopeParts(scopeKey);
    if (!key || !learnerCanHaveAccount(learner))
        throw RewardScopeError(kScopeRequired);
    auto ensure = ensureTables(db_);
    co_await std::move(ensure);

    const ScopeParts parts = *key;
    auto write = db_.write([&](db::WriteTx& tx) {
        const db::SqlRows existing =
            tx.select(QStringLiteral("SELECT payload FROM rewards_account_cache WHERE scope_key = "
                                     "? AND student_slug = ?"),
                      {scopeKey, learner});
        const QVariant payload =
            existing.empty() ? QVariant() : existing.front().value(QStringLiteral("payload"));
        tx.exec(QStringLiteral("INSERT OR REPLACE INTO rewards_account_cache (scope_key, "
                               "tenant_id, student_slug, payload) VALUES (?, ?, ?, ?)"),
                {scopeKey, parts.tenant, learner, payload});

        const QString ownerKey = QStringLiteral("tenant:") + parts.tenant;
        for (const arcade::QueuedArcadeOperation& operation :
             arcade::takeArcadeCloudOperations(tx, learner, ownerKey))
            holdArcadeOperation(tx, operation.id, ownerKey, operation.payload, learner);

        if (tableExists(tx, QStringLiteral("sync_queue"))) {
            sync::holdWaitingXpRows(tx, [&](const QString& entityId, const QVariant& payload) {
                QString rowLearner;
                const auto scope = rowScope(payload, entityId, &rowLearner);
                // The centre may differ: the account belongs to the user in the tenant.
                return scope && scope->user == parts.user && scope->tenant == parts.tenant &&
                       rowLearner == learner;
            });
        }
        if (existing.empty() && accountChanged_) {
            auto changed = accountChanged_;
            tx.afterCommit([changed, learner] { changed(learner); });
        }
    });
    co_await std::move(write);
}

bool RewardAccountStore::hasHeldXpMarker(const db::ReadTx& tx, const QString& learner,
                                         const std::optional<QString>& tenantId) {
    if (!tableExists(tx, QStringLiteral("sync_queue")))
        return false;
    const db::SqlRows held =
        tx.select(QStringLiteral(
                      "SELECT entity_id, payload_json FROM sync_queue WHERE op = ? AND status = ?"),
                  {sync::ops::kXpAdd, sync::rowStatus::kRewardsHeld});
    for (const db::SqlRow& row : held) {
        QString rowLearner;
        const auto scope = rowScope(row.value(QStringLiteral("payload_json")),
                                    row.value(QStringLiteral("entity_id")).toString(), &rowLearner);
        if (scope && rowLearner == learner && (!tenantId || scope->tenant == *tenantId))
            return true;
    }
    return false;
}

bool RewardAccountStore::isTenantBlocked(const db::ReadTx& tx, const QString& learner,
                                         const QString& ownerKey) {
    const QString prefix = QStringLiteral("tenant:");
    if (!ownerKey.startsWith(prefix))
        return false;
    const QString tenant = ownerKey.mid(prefix.size());
    if (tableExists(tx, QStringLiteral("rewards_account_cache")) &&
        tx.selectValue(QStringLiteral("SELECT 1 FROM rewards_account_cache WHERE student_slug = ? "
                                      "AND tenant_id = ? LIMIT 1"),
                       {learner, tenant})
            .isValid())
        return true;
    return hasHeldXpMarker(tx, learner, tenant);
}

void RewardAccountStore::holdArcadeOperation(const db::WriteTx& tx, const QString& operationId,
                                             const QString& ownerKey, const QString& payload,
                                             const QString& learner) {
    tx.exec(QStringLiteral("INSERT OR IGNORE INTO rewards_legacy_outbox (owner_key, student_slug, "
                           "operation_id, payload) VALUES (?, ?, ?, ?)"),
            {ownerKey, learner, operationId, payload});
}

} // namespace tessaly::gamification
