#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
class ReadTx;
class WriteTx;
} // namespace tessaly::db

namespace tessaly::gamification {

// A learner id or scope key the reward account store cannot key an account by.
class RewardScopeError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The device's record of which learners have moved to the server-confirmed rewards scheme, by
// rewards scope key (the JSON text ["user","tenant","centre"|null]), and the hold of the legacy
// XP and arcade operations of those learners.
class RewardAccountStore {
public:
    struct Dependencies {
        db::DBHelper* database = nullptr;
        // Told of a learner whose stored account entry changed (the progress broadcast).
        std::function<void(const QString& learner)> accountChanged;
    };

    // The process-wide store over DBHelper::instance().
    static RewardAccountStore& instance();

    // The database is required: without one the constructor throws.
    explicit RewardAccountStore(Dependencies dependencies);

    static inline const QString kScopeRequired =
        QStringLiteral("A signed-in learner scope is required.");

    // The key of a user, tenant and centre; a blank or missing centre is written as null.
    static QString scopeKeyFor(const QString& userId, const QString& tenantId,
                               const std::optional<QString>& centreId);
    // The key of a sync scope text: a JSON array whose first two members are non-blank texts and
    // whose third, when present, is a text or null. None for anything else; never fails.
    static std::optional<QString> scopeKeyFromSyncScope(const std::optional<QString>& scope);

    // Creates the account cache and the legacy outbox hold when missing.
    static QCoro::Task<void> ensureTables(db::DBHelper& db);

    // Records that the learner needs the new scheme in the scope, keeps (or writes) the marker
    // row, and holds the learner's legacy rows: the arcade operations of the key's tenant and
    // the waiting XP rows of the key's user and tenant, in one transaction. Fails with
    // kScopeRequired unless the key is canonical and the learner can have an account.
    QCoro::Task<void> markUpgradeRequired(QString learner, QString scopeKey);

    // The scope keys the learner was marked in during this run.
    QSet<QString> upgradeMarkers(const QString& learner) const;

    // Inside the caller's transaction. A held XP row of the learner with a valid scope (of the
    // tenant, when one is given).
    static bool hasHeldXpMarker(const db::ReadTx& tx, const QString& learner,
                                const std::optional<QString>& tenantId = std::nullopt);
    // The learner is under the scheme in the tenant an owner key "tenant:<id>" names.
    static bool isTenantBlocked(const db::ReadTx& tx, const QString& learner,
                                const QString& ownerKey);
    // Keeps an arcade operation on the device instead of sending it; a repeat is ignored.
    static void holdArcadeOperation(const db::WriteTx& tx, const QString& operationId,
                                    const QString& ownerKey, const QString& payload,
                                    const QString& learner);

private:
    // The marker-only save: the account entry is kept as it is (or written empty) and the
    // learner's legacy rows are held.
    QCoro::Task<void> saveMarker(QString learner, QString scopeKey);

    db::DBHelper& db_;
    std::function<void(const QString&)> accountChanged_;
    QHash<QString, QSet<QString>> markers_;
};

} // namespace tessaly::gamification
