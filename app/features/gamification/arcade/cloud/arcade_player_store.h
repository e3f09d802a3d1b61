#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::gamification {
class RewardAccountStore;
}

namespace tessaly::arcade {

class ArcadeCloudService;
class DodarAderur;

// The columns of a family player's arcade_players row the explorer editor changes.
struct ArcadePlayerProfileChange {
    QString screenName;
    QString avatar;
    QString language;
    std::optional<QString> schoolGrade; // none: cleared
    QString updatedAt;
};

// What the explorer editor reads and writes on the device, and nothing else: a family player's
// row (its profile change queued for the cloud, or the row and its statistics deleted) and the
// looks of its wallet. Over the database, the rewards account cache and the arcade cloud service,
// all three required and kept by the caller.
class ArcadePlayerStore {
public:
    // Throws when one is missing.
    ArcadePlayerStore(db::DBHelper* database, gamification::RewardAccountStore* accounts,
                      ArcadeCloudService* cloud);

    // The player's wallet with the looks it owns and wears.
    QCoro::Task<DodarAderur> readLooks(QString slug) const;
    // Wears an owned look (or the profile's own picture).
    QCoro::Task<void> wear(QString slug, QString itemId) const;
    // Fails with kPlayerNotFound, nothing changed, unless the row is the parent's.
    QCoro::Task<void> updateProfile(qint64 playerId, qint64 parentId,
                                    ArcadePlayerProfileChange change) const;
    // The parent's row and the player's statistics, in one write.
    QCoro::Task<void> deletePlayer(qint64 playerId, qint64 parentId) const;

private:
    db::DBHelper* database_;
    gamification::RewardAccountStore* accounts_;
    ArcadeCloudService* cloud_;
};

} // namespace tessaly::arcade
