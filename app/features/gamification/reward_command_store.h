#pragma once

#include "app/core/json.h"
#include "app/db_helper/sql.h"
#include "app/features/gamification/reward_account_snapshot.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::gamification {

// One journalled store command, as read from its row.
struct PendingRewardCommand {
    QString ownerKey;
    QString eventId;
    QString studentSlug;
    Json command; // {"kind","eventId","itemId",["expectedPriceUnits"],"policyFingerprint"}
    std::optional<Json> response; // the verified answer, once received

    static PendingRewardCommand fromRow(const db::SqlRow& row);
    QString kind() const { return json::toQString(command.value("kind", Json())); }
    QString itemId() const { return json::toQString(command.value("itemId", Json())); }
};

// The verified answer of the store service to one command.
class RewardCommandResult {
public:
    static inline const QString kUnverified =
        QStringLiteral("The store receipt could not be verified.");

    // Checks the receipt against the journalled command and the account it was issued for.
    // Fails with RewardFormatError(kUnverified), or with the new account's own failure.
    static RewardCommandResult fromJson(const Json& answer, const PendingRewardCommand& command,
                                        const RewardAccountSnapshot& snapshot);

    const Json& receipt() const { return receipt_; }
    const RewardAccountSnapshot& rewardAccount() const { return account_; }
    bool replayed() const { return replayed_; }
    QString reason() const;
    // The chosen look is now owned or worn.
    bool selected() const;
    // The answer's own shape: {"receipt","replayed","rewardAccount"}.
    Json toJson() const;

private:
    RewardCommandResult(Json receipt, RewardAccountSnapshot account, bool replayed)
        : receipt_(std::move(receipt)), account_(std::move(account)), replayed_(replayed) {}
    Json receipt_;
    RewardAccountSnapshot account_;
    bool replayed_;
};

// The journal that makes a store command survive a lost answer or a restart: written before it
// is sent, its answer stored before it is applied, closed only after the account was saved. At
// most one open (pending or received) command per owner, kept by a unique index. Rows are never
// deleted.
class RewardCommandStore {
public:
    explicit RewardCommandStore(db::DBHelper& db) : db_(db) {}

    // The owner's open command, whatever its kind and item, or a new pending one.
    QCoro::Task<PendingRewardCommand> prepare(std::optional<qint64> expectedPriceUnits,
                                              QString itemId, QString kind, QString ownerKey,
                                              QString policyFingerprint, QString learnerId);
    // Each changes nothing when the row is not in the state it needs.
    QCoro::Task<void> received(PendingRewardCommand command, Json response);
    QCoro::Task<void> acknowledge(PendingRewardCommand command);
    QCoro::Task<void> reject(PendingRewardCommand command, QString errorCode);

    // [scope key, canonical student, account, scheme, migration, requested student] as JSON.
    static QString ownerKey(const QString& scopeKey, const RewardAccountSnapshot& snapshot);

private:
    db::DBHelper& db_;
};

} // namespace tessaly::gamification
