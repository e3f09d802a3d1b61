/*
 * Caches one rewards account per learner and sync scope in the local database, and answers whether
 * a learner is already under the rewards scheme. A scope is a small JSON array of user, tenant and
 * centre, brought to one canonical text so that it can serve as a table key and be compared as a
 * string. Saving checks a snapshot against the cached one and, in the same transaction, sets aside
 * the learner's waiting arcade operations and XP rows. Reading goes from the cache to held outbox
 * rows to the markers kept in memory, so a learner known to be under the scheme is still reported
 * when no verified document can be given.
 */
#include "app/features/gamification/reward_account_store.h"

#include "app/api/path_segment.h"
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_queue.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_tables.h"
#include "app/session/session_scope.h"
#include "app/sync/node_sync_service.h"

#include <QUrl>

namespace tessaly::gamification {

namespace {

// An absent centre and a null centre both end up as nullopt here, which lets the two spellings of
// a scope share one key.
struct ScopeParts {
    QString user;
    QString tenant;
    std::optional<QString> centre;
};

// Takes a JSON array of at least two strings, neither of them blank. ["u1","t1"] and
// ["u1","t1",null] both give no centre, while ["u1","t1",5] is refused outright instead of being
// read as centreless. Elements past the third are ignored.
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

// A key is canonical when parsing and rebuilding it gives back the same text. ["u1","t1"] fails
// although it is a valid scope, because the rebuilt key has a third element, null. Without this
// check one scope could be stored under several keys, and the string comparison in read would miss
// it.
bool canonicalKey(const QString& key) {
    return RewardAccountStore::scopeKeyFromSyncScope(key) == key;
}

// Guest and local arcade players have no account, so _save and markUpgradeRequired refuse them;
// read answers nullopt for the same two id forms.
bool learnerCanHaveAccount(const QString& learner) {
    return !learner.trimmed().isEmpty() && learner != QLatin1String("arcade_guest") &&
           !learner.startsWith(QLatin1String("arcade_player:"));
}

bool tableExists(const db::ReadTx& tx, const QString& table) {
    return tx.hasTable(table);
}

// The scope of an outbox row's stamp, when it is a valid one.
std::optional<ScopeParts> rowScope(const QVariant& payloadText, const QString& entityId,
                                   QString* learner) {
    // The learner is written to the out parameter before the scope is parsed, so callers must test
    // the returned scope first and look at the learner only when it is set.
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

QString rewardPlayerPath(const QString& id) {
    // Refuses the ids that would name no segment or another route ("", ".", "..").
    api::pathSegment(id);
    // Everything outside the unreserved characters and !*'() is percent-encoded, so "ann lee"
    // becomes /students/ann%20lee and a slash inside an id cannot open a new path segment.
    const QString encoded =
        QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArrayLiteral("!*'()")));
    return (isHomeRewardPlayer(id) ? QStringLiteral("/home-players-v1/")
                                   : QStringLiteral("/students/")) +
           encoded;
}

// Built on the first call and shared from then on. Account changes go out through ProgressChanges,
// and the scope is resolved anew at each request instead of being remembered.
RewardAccountStore& RewardAccountStore::instance() {
    static RewardAccountStore store(Dependencies{
        &db::DBHelper::instance(),
        [](const QString& learner) { ProgressChanges::instance().notify(learner, true); },
        [] { return resolveCurrentSyncScope(); }});
    return store;
}

// The database is held by reference, so it must outlive the store; a null pointer throws before
// any object exists. The two callbacks may be empty, and their users test for that.
RewardAccountStore::RewardAccountStore(Dependencies dependencies)
    : db_(dependencies.database ? *dependencies.database
                                : throw TessalyException(QStringLiteral(
                                      "The reward account store needs a database."))),
      accountChanged_(std::move(dependencies.accountChanged)),
      currentScope_(std::move(dependencies.currentScope)) {}

// The resolved scope is normalised before it is returned, so it can be compared directly with
// stored scope_key values. No resolver, no scope or an unreadable scope all give nullopt.
QCoro::Task<std::optional<QString>> RewardAccountStore::currentScopeKey() {
    if (!currentScope_)
        co_return std::nullopt;
    auto resolve = currentScope_();
    const std::optional<QString> scope = co_await std::move(resolve);
    co_return scopeKeyFromSyncScope(scope);
}

// Writes three elements in every case, with null for a missing or blank centre, so a centre of ""
// and no centre give the same key. User and tenant are not checked here; scopeParts does that for
// text that comes from outside.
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

// _save runs this before each write, so both schema statements must stay harmless when the tables
// already exist.
QCoro::Task<void> RewardAccountStore::ensureTables(db::DBHelper& db) {
    auto write = db.write([](db::WriteTx& tx) {
        tx.exec(QString::fromLatin1(kRewardsAccountCacheSchema));
        tx.exec(QString::fromLatin1(kRewardsLegacyOutboxSchema));
    });
    co_await std::move(write);
}

// Records that the learner is under the scheme in this scope without having a document. Saving
// with no snapshot keeps a payload that is already cached.
QCoro::Task<void> RewardAccountStore::markUpgradeRequired(QString learner, QString scopeKey) {
    if (!canonicalKey(scopeKey) || !learnerCanHaveAccount(learner))
        throw RewardScopeError(kScopeRequired);
    // The marker is set before the write, so read can still report the learner if the save fails.
    markers_[learner].insert(scopeKey);
    auto save = _save(learner, scopeKey, std::nullopt);
    co_await std::move(save);
}

QSet<QString> RewardAccountStore::upgradeMarkers(const QString& learner) const {
    return markers_.value(learner);
}

// Nullopt means there is no sign that the learner is under the scheme. A state without a snapshot
// means there is such a sign but no usable document, and scopeMismatch tells whether the sign
// belongs to another scope. A given key is compared as it stands, so it should be canonical.
QCoro::Task<std::optional<RewardAccountState>>
RewardAccountStore::read(QString learner, std::optional<QString> scopeKey) {
    if (learner == QLatin1String("arcade_guest") ||
        learner.startsWith(QLatin1String("arcade_player:")))
        co_return std::nullopt;
    const bool given = scopeKey.has_value();
    std::optional<QString> key = scopeKey;
    if (!given) {
        auto current = currentScopeKey();
        key = co_await std::move(current);
    }
    struct Found {
        db::SqlRows rows;
        QSet<QString> heldScopes;
    };
    std::optional<Found> found;
    try {
        auto look = db_.read([&](db::ReadTx& tx) {
            Found f;
            if (tableExists(tx, QStringLiteral("rewards_account_cache")))
                f.rows = tx.select(QStringLiteral("SELECT scope_key, payload FROM "
                                                  "rewards_account_cache WHERE student_slug = ?"),
                                   {learner});
            // Held XP rows are consulted only when the cache has no row for the learner in any
            // scope; they show that the scheme was met even though no account was cached.
            if (f.rows.isEmpty() && tableExists(tx, QStringLiteral("sync_queue"))) {
                const db::SqlRows held = tx.select(
                    QStringLiteral("SELECT entity_id, payload_json FROM sync_queue WHERE op = ? "
                                   "AND status = ?"),
                    {sync::ops::kXpAdd, sync::rowStatus::kRewardsHeld});
                for (const db::SqlRow& row : held) {
                    QString rowLearner;
                    const auto scope =
                        rowScope(row.value(QStringLiteral("payload_json")),
                                 row.value(QStringLiteral("entity_id")).toString(), &rowLearner);
                    if (scope && rowLearner == learner)
                        f.heldScopes.insert(scopeKeyFor(scope->user, scope->tenant, scope->centre));
                }
            }
            return f;
        });
        found = co_await std::move(look);
    } catch (...) {
        // The markers of this run still tell that the learner is under the scheme.
        if (markers_.value(learner).isEmpty())
            throw;
    }
    // With no current key, or a key that is not among the markers, the answer is a mismatch, not
    // an absence.
    const auto fromMarkers = [&]() -> std::optional<RewardAccountState> {
        const QSet<QString> markers = markers_.value(learner);
        if (markers.isEmpty())
            return std::nullopt;
        return RewardAccountState{std::nullopt, !key || !markers.contains(*key)};
    };
    if (!found)
        co_return fromMarkers();
    if (found->rows.isEmpty()) {
        // Remembering the scopes found in the outbox lets later reads in this run answer from
        // memory if the database lookup throws.
        if (!found->heldScopes.isEmpty())
            markers_[learner].unite(found->heldScopes);
        co_return fromMarkers();
    }
    const db::SqlRow* row = nullptr;
    if (key)
        for (const db::SqlRow& r : found->rows)
            if (r.value(QStringLiteral("scope_key")).toString() == *key)
                row = &r;
    // The learner has rows, but none for this key: the account belongs to another scope, or no
    // scope could be resolved.
    if (!row)
        co_return RewardAccountState{std::nullopt, true};
    const QVariant payload = row->value(QStringLiteral("payload"));
    // A null payload is what markUpgradeRequired leaves behind when no document was cached before.
    if (payload.isNull())
        co_return RewardAccountState{std::nullopt, false};
    std::optional<RewardAccountSnapshot> snapshot;
    try {
        const auto document = json::parse(payload.toString().toUtf8());
        const auto parts = scopeParts(*key);
        // The cached text goes through the same full check as a fresh document, against the tenant
        // named in the key.
        if (document && parts)
            snapshot = RewardAccountSnapshot::fromJson(*document, learner, parts->tenant);
    } catch (const TessalyException&) {
        // A damaged row still says the learner is under the scheme.
    }
    if (!snapshot)
        co_return RewardAccountState{std::nullopt, false};
    // The scope was resolved before the awaited database read, and the session may have moved on
    // since. The snapshot is handed out only if the scope is still the same. A caller that gave
    // its own key has chosen the scope, so the check is skipped.
    if (!given) {
        auto again = currentScopeKey();
        const std::optional<QString> now = co_await std::move(again);
        if (now != key)
            co_return RewardAccountState{std::nullopt, true};
    }
    co_return RewardAccountState{snapshot, false};
}

// Any state counts, including one without a snapshot or with a scope mismatch; only a learner with
// no sign of the scheme is not blocked.
QCoro::Task<bool> RewardAccountStore::isBlocked(QString learner) {
    auto state = read(learner);
    const auto found = co_await std::move(state);
    co_return found.has_value();
}

// Returns false only when the snapshot is older than the cached one. A wrong key, learner or
// tenant, or a snapshot that contradicts the cached account, throws instead.
QCoro::Task<bool> RewardAccountStore::_save(QString learner, QString scopeKey,
                                            std::optional<RewardAccountSnapshot> snapshot) {
    const auto key = canonicalKey(scopeKey) ? scopeParts(scopeKey) : std::nullopt;
    if (!key || !learnerCanHaveAccount(learner))
        throw RewardScopeError(kScopeRequired);
    const ScopeParts parts = *key;
    if (snapshot &&
        (snapshot->tenantId() != parts.tenant || snapshot->requestedStudentId() != learner))
        throw RewardScopeError(kOtherLearner);
    auto ensure = ensureTables(db_);
    co_await std::move(ensure);

    auto write = db_.write([&](db::WriteTx& tx) {
        const db::SqlRows existing =
            tx.select(QStringLiteral("SELECT payload FROM rewards_account_cache WHERE scope_key = "
                                     "? AND student_slug = ?"),
                      {scopeKey, learner});
        const QVariant stored =
            existing.empty() ? QVariant() : existing.front().value(QStringLiteral("payload"));
        // Starting from the stored value means that a save without a snapshot never wipes a cached
        // document.
        QVariant text = stored;
        if (snapshot) {
            text = QString::fromUtf8(json::dump(snapshot->document()));
            if (!stored.isNull()) {
                std::optional<RewardAccountSnapshot> cached;
                try {
                    if (const auto doc = json::parse(stored.toString().toUtf8()))
                        cached = RewardAccountSnapshot::fromJson(*doc, learner, parts.tenant);
                } catch (const TessalyException&) {
                    // A cached payload that no longer verifies is simply replaced.
                }
                if (cached) {
                    if (cached->schemeId() != snapshot->schemeId() ||
                        cached->migrationId() != snapshot->migrationId() ||
                        cached->accountId() != snapshot->accountId())
                        throw RewardStateError(kIdentityChanged);
                    // With revision 7 cached, 6 returns here before anything is written or held, 7
                    // must match apart from its store items, and 8 replaces the row.
                    if (snapshot->revision() < cached->revision())
                        return false;
                    if (snapshot->revision() == cached->revision()) {
                        // toJson gives copies, so erasing the store items for the comparison
                        // leaves the snapshot that is being saved whole.
                        Json a = cached->toJson();
                        Json b = snapshot->toJson();
                        a.erase("storeItems");
                        b.erase("storeItems");
                        // Store items may change without a new revision; nothing else may.
                        if (json::dump(a) != json::dump(b))
                            throw RewardStateError(kChangedWithoutRevision);
                    }
                }
            }
        }
        // A null payload and an empty text both read as "", so nullness is compared separately. A
        // new row counts as a change even when its payload is null, since the learner has just
        // come under the scheme.
        const bool changed = existing.empty() || text.toString() != stored.toString() ||
                             text.isNull() != stored.isNull();
        tx.exec(QStringLiteral("INSERT OR REPLACE INTO rewards_account_cache (scope_key, "
                               "tenant_id, student_slug, payload) VALUES (?, ?, ?, ?)"),
                {scopeKey, parts.tenant, learner, text});

        // The queued operations are taken and held in the transaction that writes the cache row,
        // so the two cannot come apart. This also runs when the document is unchanged, which picks
        // up operations queued since the last save.
        const QString ownerKey = QStringLiteral("tenant:") + parts.tenant;
        for (const arcade::QueuedArcadeOperation& operation :
             arcade::takeArcadeCloudOperations(tx, learner, ownerKey))
            holdArcadeOperation(tx, operation.id, ownerKey, operation.payload, learner);

        if (tableExists(tx, QStringLiteral("sync_queue"))) {
            // A row whose stamp is missing or unreadable yields no scope and so is not matched.
            sync::holdWaitingXpRows(tx, [&](const QString& entityId, const QVariant& payload) {
                QString rowLearner;
                const auto scope = rowScope(payload, entityId, &rowLearner);
                // The centre may differ: the account belongs to the user in the tenant.
                return scope && scope->user == parts.user && scope->tenant == parts.tenant &&
                       rowLearner == learner;
            });
        }
        // Listeners are told only after the commit, so a read they start finds the new row. The
        // callback is copied, so the deferred call does not reach back into the store.
        if (changed && accountChanged_) {
            auto announce = accountChanged_;
            tx.afterCommit([announce, learner] { announce(learner); });
        }
        return true;
    });
    const bool saved = co_await std::move(write);
    co_return saved;
}

// Without a tenant, a held row of the learner in any tenant is enough. User and centre are not
// compared.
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

// Only owner keys of the form "tenant:t1" can be blocked; the rest after the prefix is the tenant
// id. A cache row counts even with a null payload, and held XP rows are searched only when there
// is no such row.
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

// An operation that collides with one already held is ignored, so the payload held first stays.
void RewardAccountStore::holdArcadeOperation(const db::WriteTx& tx, const QString& operationId,
                                             const QString& ownerKey, const QString& payload,
                                             const QString& learner) {
    tx.exec(QStringLiteral("INSERT OR IGNORE INTO rewards_legacy_outbox (owner_key, student_slug, "
                           "operation_id, payload) VALUES (?, ?, ?, ?)"),
            {ownerKey, learner, operationId, payload});
}

} // namespace tessaly::gamification
