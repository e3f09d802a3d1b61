#pragma once

#include "app/db_helper/db_helper.h"
#include "app/features/memory/memory_records.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tessaly::memory {

// Books the local XP of a finished free-play board, with the progress change, in one write.
class MemoryXpBooking {
public:
    virtual ~MemoryXpBooking() = default;

private:
    friend class MemoryProgressStore;
    // True when the award was new.
    virtual QCoro::Task<bool> book(QString eventId, QString playerSlug, Json metrics,
                                   db::DBHelper::GameProgressUpdate update, qint64 xp) = 0;
};

// One player's Daroru Vera progress under one key of the game-progress table ("memory_match"
// for free play, an arcade stage's key otherwise): a checkpoint per card mode, the levels
// unlocked, the fewest moves of each level and the totals. A finished free-play board of a
// signed-in player books one XP a pair; practice, a reward board, another key or the guest
// books none.
class MemoryProgressStore {
public:
    static inline const QString kGameId = QStringLiteral("memory_match");
    static inline const QString kGuest = QStringLiteral("arcade_guest");
    static constexpr int kLevels = 20;

    // Fails with std::invalid_argument for an empty slug or key or a missing booking.
    MemoryProgressStore(db::DBHelper& database, QString playerSlug, bool localPracticeOnly,
                        QString progressKey, std::shared_ptr<MemoryXpBooking> booking);

    const QString& playerSlug() const { return slug_; }
    const QString& progressKey() const { return key_; }
    bool localPracticeOnly() const { return practiceOnly_; }

    QCoro::Task<MemoryProgressSnapshot> read();
    // Keeps the board as its card mode's checkpoint, unless its session is already finished.
    QCoro::Task<void> save(MemoryCheckpoint checkpoint);
    // Records the finished board once per session id and drops its checkpoint.
    QCoro::Task<MemoryProgressSnapshot> complete(MemoryResult result, QString sessionId,
                                                 MemoryCardMode mode);
    // Whether complete() books local XP for a board without a reward session.
    bool booksLocalXp() const;

private:
    db::DBHelper& db_;
    QString slug_;
    bool practiceOnly_;
    QString key_;
    std::shared_ptr<MemoryXpBooking> booking_;
};

} // namespace tessaly::memory
