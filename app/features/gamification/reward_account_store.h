#pragma once

#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_errors.h"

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
class RewardScopeError : public RewardFormatError {
public:
    using RewardFormatError::RewardFormatError;
};

// The service path of a reward player: "/home-players-v1/" for a family's home player,
// "/students/" for a centre learner, then the id encoded as a URI component (letters, digits and
// - _ . ! ~ * ' ( ) stay as they are).
QString rewardPlayerPath(const QString& id);

// The device's record of which learners have moved to the server-confirmed rewards scheme, by
// rewards scope key (the JSON text ["user","tenant","centre"|null]), and the hold of the legacy
// XP and arcade operations of those learners.
class RewardAccountStore {
public:
    struct Dependencies {
        db::DBHelper* database = nullptr;
        // Told of a learner whose stored account entry changed (the progress broadcast).
        std::function<void(const QString& learner)> accountChanged;
        // The current sync scope (resolveCurrentSyncScope); without it there is no current key.
        std::function<QCoro::Task<std::optional<QString>>()> currentScope;
    };

    // The process-wide store over DBHelper::instance(), announcing on ProgressChanges.
    static RewardAccountStore& instance();

    // The database is required: without one the constructor throws.
    explicit RewardAccountStore(Dependencies dependencies);

    static inline const QString kScopeRequired =
        QStringLiteral("A signed-in learner scope is required.");
    static inline const QString kOtherLearner =
        QStringLiteral("The rewards account belongs to another learner.");
    static inline const QString kIdentityChanged =
        QStringLiteral("The rewards account changed identity. Reconciliation is required.");
    static inline const QString kChangedWithoutRevision =
        QStringLiteral("The rewards account changed without a new revision.");

    // The key of a user, tenant and centre; a blank or missing centre is written as null.
    static QString scopeKeyFor(const QString& userId, const QString& tenantId,
                               const std::optional<QString>& centreId);
    // The key of a sync scope text: a JSON array whose first two members are non-blank texts and
    // whose third, when present, is a text or null. None for anything else; never fails.
    static std::optional<QString> scopeKeyFromSyncScope(const std::optional<QString>& scope);

    // The key of the current sync scope; none when nobody is signed in.
    QCoro::Task<std::optional<QString>> currentScopeKey();

    // Creates the account cache and the legacy outbox hold when missing.
    static QCoro::Task<void> ensureTables(db::DBHelper& db);

    // The learner's state under the scope key (the current one when none is given): none when
    // the learner is not under the scheme on this device; the verified account of the scope;
    // no snapshot and no mismatch when the learner is under the scheme here but no usable
    // account is cached; no snapshot with a mismatch when what is stored belongs to another
    // scope, nobody is signed in, or the scope moved during the read. The arcade guest and
    // arcade-only players have none, without a look at the database. Verifies on every read.
    QCoro::Task<std::optional<RewardAccountState>>
    read(QString learner, std::optional<QString> scopeKey = std::nullopt);
    // read gives any state.
    QCoro::Task<bool> isBlocked(QString learner);

    // Writes the verified account (or keeps the marker row when none is given), moves the
    // learner's arcade outbox rows of the key's tenant into the hold and holds the waiting XP
    // rows of the key's user and tenant, in one write: all or nothing. False, with nothing
    // written, when the account is older than the cached one. Fails with kScopeRequired,
    // kOtherLearner, kIdentityChanged or kChangedWithoutRevision. A changed entry is announced
    // after the commit.
    QCoro::Task<bool> _save(QString learner, QString scopeKey,
                            std::optional<RewardAccountSnapshot> snapshot);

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
    db::DBHelper& db_;
    std::function<void(const QString&)> accountChanged_;
    std::function<QCoro::Task<std::optional<QString>>()> currentScope_;
    QHash<QString, QSet<QString>> markers_;
};

} // namespace tessaly::gamification
