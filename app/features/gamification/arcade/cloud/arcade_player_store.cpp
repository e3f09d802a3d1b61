/*
 * Carries out the explorer editor's reads and writes on the device. Looks go through a RazurStore
 * built anew for each call from the slug and the three shared links, while changes to the player's
 * row run inside the database's write lock. The object holds only pointers, so its methods are
 * const and keep no state between calls.
 */
#include "app/features/gamification/arcade/cloud/arcade_player_store.h"

#include "app/core/errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"

#include <QVariantMap>

namespace tessaly::arcade {

ArcadePlayerStore::ArcadePlayerStore(db::DBHelper* database,
                                     gamification::RewardAccountStore* accounts,
                                     ArcadeCloudService* cloud)
    : database_(database), accounts_(accounts), cloud_(cloud) {
    if (!database_ || !accounts_ || !cloud_)
        throw TessalyException(QStringLiteral("The explorer store needs all its links."));
}

// The RazurStore is a local of the coroutine, so it stays alive while its read is suspended. The
// read must finish before this method returns.
QCoro::Task<DodarAderur> ArcadePlayerStore::readLooks(QString slug) const {
    RazurStore store(std::move(slug), RazurStoreLinks{database_, accounts_, cloud_});
    auto read = store.readAppearance();
    DodarAderur wallet = co_await std::move(read);
    co_return wallet;
}

// Any failure of equip reaches the awaiting caller; nothing is caught here.
QCoro::Task<void> ArcadePlayerStore::wear(QString slug, QString itemId) const {
    RazurStore store(std::move(slug), RazurStoreLinks{database_, accounts_, cloud_});
    auto equip = store.equip(std::move(itemId));
    co_await std::move(equip);
}

QCoro::Task<void> ArcadePlayerStore::updateProfile(qint64 playerId, qint64 parentId,
                                                   ArcadePlayerProfileChange change) const {
    // The keys are column names. A grade that is not set becomes a null QVariant, so it clears
    // school_grade instead of leaving the old value.
    const QVariantMap values{
        {QStringLiteral("screen_name"), change.screenName},
        {QStringLiteral("avatar"), change.avatar},
        {QStringLiteral("language"), change.language},
        {QStringLiteral("school_grade"),
         change.schoolGrade ? QVariant(*change.schoolGrade) : QVariant()},
        {QStringLiteral("updated_at"), change.updatedAt},
    };
    // Copied to a local so that the lambda holds the pointer itself and not this object. The ids
    // and the values are captured by copy for the same reason: the lambda may run after this
    // coroutine has suspended.
    ArcadeCloudService* cloud = cloud_;
    auto locked =
        database_->withDbWriteLock([cloud, playerId, parentId, values](const db::DbLockToken&) {
            return cloud->cloudDatabase().updateArcadePlayerProfile(playerId, parentId, values);
        });
    co_await std::move(locked);
}

QCoro::Task<void> ArcadePlayerStore::deletePlayer(qint64 playerId, qint64 parentId) const {
    db::DBHelper* database = database_;
    auto locked = database->withDbWriteLock([database, playerId, parentId](const db::DbLockToken&) {
        // The lock is taken first and the write opened inside it. Both deletions belong to that
        // single write, so an error in the second does not leave the statistics gone and the row
        // still there.
        return database->write([playerId, parentId](db::WriteTx& tx) {
            tx.exec(QStringLiteral("DELETE FROM arcade_stats WHERE arcade_player_id = ?"),
                    {playerId});
            tx.exec(QStringLiteral("DELETE FROM arcade_players WHERE id = ? AND parent_id = ?"),
                    {playerId, parentId});
        });
    });
    co_await std::move(locked);
}

} // namespace tessaly::arcade
