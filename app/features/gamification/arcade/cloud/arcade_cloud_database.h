#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tessaly::db {
class DBHelper;
class ReadTx;
} // namespace tessaly::db

namespace tessaly::arcade {

// Which cloud player a local player is bound to, under which owner key, and the highest cloud
// revision merged into the device's tables.
struct ArcadeCloudBinding {
    QString ownerKey;
    QString remoteId;
    qint64 remoteRevision = 0;
};

// One queued operation of the arcade outbox, oldest sequence first.
struct ArcadeCloudPendingRow {
    qint64 sequence = 0;
    QString id;
    QString payload;
};

// The arcade cloud's side of the local database: bindings, the outbox of a bound player, the
// merge of the cloud's record into the progress tables, retiring a player and a family player's
// profile edit. Every change and the operation it queues commit together.
class ArcadeCloudDatabase {
public:
    static inline const QString kBoundElsewhere =
        QStringLiteral("This saved player belongs to a different account or tenant.");
    static inline const QString kPlayerNotFound =
        QStringLiteral("Player not found for this parent.");
    // A batch carries at most this many operations.
    static constexpr int kBatchRows = 30;

    explicit ArcadeCloudDatabase(db::DBHelper& db) : db_(db) {}

    // The rewards tables and both arcade cloud tables (with the revision column).
    QCoro::Task<void> ensureArcadeCloudTables();
    QCoro::Task<std::optional<ArcadeCloudBinding>> arcadeCloudBinding(QString slug);
    // Creates the binding and queues the "import" of the player's whole local state; the same
    // binding again does nothing. Fails with kBoundElsewhere when the slug is bound differently.
    QCoro::Task<void> bindArcadeCloud(QString ownerKey, QString remoteId, QString slug);
    // At most kBatchRows rows of the player, oldest first.
    QCoro::Task<QList<ArcadeCloudPendingRow>> arcadeCloudPending(QString slug);
    // Drops the acknowledged operations and, once the player's outbox is empty, merges the
    // record (a lower revision than the merged one changes nothing). True when the outbox is
    // empty and the record was accepted; false with nothing changed for a blocked tenant.
    QCoro::Task<bool> acceptArcadeCloud(QString slug, Json player, QStringList acknowledged);
    // The cloud retired the player: its outbox goes, and a family player's row. The binding
    // stays, so a centre learner keeps addressing the same cloud player.
    QCoro::Task<void> retireArcadeCloud(QString slug);
    // The players with queued operations under either owner key, in sending order.
    QCoro::Task<QStringList> outboxPlayers(QString parentOwner, QString tenantOwner);
    // Changes the named arcade_players columns of the parent's player and queues its "profile"
    // operation in the same write; fails with kPlayerNotFound (nothing changed) unless exactly
    // one row is the parent's. Announces a local change of the player after the commit.
    QCoro::Task<void> updateArcadePlayerProfile(qint64 playerId, qint64 parentId,
                                                QVariantMap values);

    // The whole local state of a player as the "import" operation carries it.
    static Json arcadeSnapshot(const db::ReadTx& tx, const QString& slug);
    // The profile sent for a family player's arcade_players row.
    static Json profileFor(const QVariantMap& row);
    // Read tolerantly: integers as they are, reals rounded, numeric text parsed, else 0.
    static qint64 tolerantInt(const Json& value);
    // The local id of an "arcade_player:<n>" slug; none for any other slug.
    static std::optional<qint64> familyPlayerId(const QString& slug);

private:
    db::DBHelper& db_;
};

} // namespace tessaly::arcade
