#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/spelling_bee/bee_models.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::arcade {
class ArcadeXpStore;
}

namespace tessaly::spelling_bee {

// A round handed over before it was finished.
class BeeStateError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// One player's spelling-bee progress document (`arcade_game_progress`, the pair owner and game
// id): the checkpoint of the unfinished round, the completed sessions, the best accuracy of each
// selection and the running totals. Keys other code put there are kept.
class BeeProgressStore {
public:
    static inline const QString kGameId = QStringLiteral("spelling_bee");
    static inline const QString kGuest = QStringLiteral("arcade_guest");
    static inline const QString kRewardPolicy = QStringLiteral("bee-v1-2-per-correct");
    static inline const QString kUnfinished =
        QStringLiteral("Finish the round before saving rewards");

    virtual ~BeeProgressStore() = default;
    // An empty object when there is none.
    virtual QCoro::Task<Json> read() = 0;
    // Stores the round as the checkpoint, unless that session is already completed.
    virtual QCoro::Task<void> save(const BeeRound& round) = 0;
    // Records a finished round once per session id; an unfinished one fails with kUnfinished.
    virtual QCoro::Task<void> complete(const BeeRound& round) = 0;

    // What the XP award of a finished round carries.
    static Json xpEvent(const BeeRound& round);
};

// The document in the local database. A finished round of a free-play game books its local XP
// (2 a correct word) in the same transaction as the update, unless the reward server confirms
// it, the game runs as practice, the document is an arcade stage's or the player is the guest.
class DatabaseBeeProgressStore : public BeeProgressStore {
public:
    DatabaseBeeProgressStore(db::DBHelper& database, QString owner, QString gameId,
                             bool localPracticeOnly, std::shared_ptr<arcade::ArcadeXpStore> xp);

    QCoro::Task<Json> read() override;
    QCoro::Task<void> save(const BeeRound& round) override;
    QCoro::Task<void> complete(const BeeRound& round) override;

private:
    db::DBHelper& database_;
    QString owner_;
    QString gameId_;
    bool localPracticeOnly_;
    std::shared_ptr<arcade::ArcadeXpStore> xp_;
};

} // namespace tessaly::spelling_bee
