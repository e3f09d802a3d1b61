/*
 * Puts arcade operations into an outbox table and takes them out again, both through the caller's
 * write transaction. The binding table links a student slug to an owner key and a remote id, and
 * that owner key decides whether an operation goes to the outbox or to the reward account store's
 * hold. Taking reads and deletes the same rows, so whoever receives the list holds the operations
 * from then on. If the caller's transaction is rolled back, the queued or deleted rows go back
 * with it.
 */
#include "app/features/gamification/arcade/arcade_cloud_queue.h"

#include "app/db_helper/transaction.h"
#include "app/features/gamification/reward_account_store.h"

#include <QUuid>

namespace tessaly::arcade {

void queueArcadeCloud(const db::WriteTx& tx, const QString& studentSlug, const Json& operation) {
    const auto bindings = tx.select(QStringLiteral("SELECT owner_key, remote_id FROM "
                                                   "arcade_cloud_bindings WHERE student_slug = ?"),
                                    {studentSlug});
    if (bindings.isEmpty())
        return;
    // The first binding row is the one used for the owner and the remote id.
    const QString ownerKey = bindings.first().value(QStringLiteral("owner_key")).toString();
    const QString remoteId = bindings.first().value(QStringLiteral("remote_id")).toString();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json payload = Json::object();
    payload["id"] = json::toStd(id);
    // The operation's own "id" is skipped, so the new UUID stays in force and the payload carries
    // the same id as its row: {"id": "x", "kind": "k"} keeps "kind" but not "x". An operation that
    // is not an object yields a payload with the id alone.
    if (operation.is_object())
        for (auto it = operation.begin(); it != operation.end(); ++it)
            if (it.key() != "id")
                payload[it.key()] = it.value();
    const QString text = QString::fromUtf8(json::dump(payload));
    using gamification::RewardAccountStore;
    // A blocked tenant's operation is held with the same id and text it would have had in the
    // outbox.
    if (RewardAccountStore::isTenantBlocked(tx, studentSlug, ownerKey)) {
        RewardAccountStore::holdArcadeOperation(tx, id, ownerKey, text, studentSlug);
        return;
    }
    tx.insert(QStringLiteral("arcade_cloud_outbox"), {{QStringLiteral("id"), id},
                                                      {QStringLiteral("student_slug"), studentSlug},
                                                      {QStringLiteral("owner_key"), ownerKey},
                                                      {QStringLiteral("remote_id"), remoteId},
                                                      {QStringLiteral("payload"), text}});
}

QList<QueuedArcadeOperation> takeArcadeCloudOperations(const db::WriteTx& tx,
                                                       const QString& studentSlug,
                                                       const QString& ownerKey) {
    QList<QueuedArcadeOperation> taken;
    // A SELECT on a table that does not exist would fail, so the schema is asked first.
    if (!tx.selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = 'arcade_cloud_outbox'"))
             .isValid())
        return taken;
    const auto rows = tx.select(QStringLiteral("SELECT id, payload FROM arcade_cloud_outbox WHERE "
                                               "student_slug = ? AND owner_key = ?"),
                                {studentSlug, ownerKey});
    for (const auto& row : rows) {
        QueuedArcadeOperation operation{row.value(QStringLiteral("id")).toString(),
                                        row.value(QStringLiteral("payload")).toString()};
        // Deletes by id and owner, row by row, so exactly the operations being returned leave the
        // table.
        tx.exec(QStringLiteral("DELETE FROM arcade_cloud_outbox WHERE id = ? AND owner_key = ?"),
                {operation.id, ownerKey});
        taken.append(std::move(operation));
    }
    return taken;
}

} // namespace tessaly::arcade
